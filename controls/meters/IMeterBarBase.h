#pragma once
// IMeterBarBase: what the bar meters and the dynamics bar share: the bands of the bar (caption
// at the top, over lamp below it, the body, the value band at the bottom), the caption and the
// "no value" text, and the three text styles (caption centred, value right-aligned, peak text
// white and right-aligned) at the control's vertical GUI scale. The bands and the scaled text
// sizes follow every rescale; the strings and colours stay.
#include <string>

#include "framework/graphics/IControl.h"

class IMeterBarBase : public IControl {
 public:
  IMeterBarBase(IPlugBase* plug, IRECT rect, int blendMethod);

  // The GUI-scale factors, the rectangle from the resize rule, then the bands and the text
  // styles again. Does not mark the control dirty: the editor's rescale does.
  void Rescale(double scaleX, double scaleY) override;

  // The caption and the text shown while there is no level (either may be null: empty), the
  // colour of caption and value and the two unscaled text sizes; then MarkDirty(true).
  void SetLabelStyle(const IColor& textColor, int captionSize, const std::string* caption,
                     int valueSize, const std::string* emptyText);

  IRECT mCaptionRect;
  IRECT mLedRect;
  IRECT mBodyRect;
  IRECT mValueRect;
  std::string mCaption;
  std::string mEmptyText;
  int mCaptionSizeScaled = 0;
  int mValueSizeScaled = 0;
  int mCaptionSize = 0;
  int mValueSize = 0;
  IColor mTextColor = ColorBlack;
  IText mCaptionText;
  IColor mValueColor = ColorBlack;
  IColor mPeakTextColor = ColorWhite;
  IText mValueText;
  IText mPeakText;

 private:
  // Bands and text styles from mRECT, the unscaled sizes and mScaleY.
  void Layout();
};
