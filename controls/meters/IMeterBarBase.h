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
  // Levels below this are no level: they print the empty text and light nothing.
  static constexpr double kNoLevelBelow = -143.9;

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

 protected:
  // True for a level that can be shown: a number not below kNoLevelBelow.
  static bool IsLevel(double level);
  // The fraction of a shown level x on a scale of range from minLevel (both after the offset),
  // clamped to [0, 1]; 0 for a scale without height or a value that is not a number.
  static double Fraction(double x, double minLevel, double range);
  // The body row of a fraction in [0, 1]: bottom - (int)(f * height). A full fraction is the
  // top row, an empty one the row just below the body (where a one-pixel line of no level
  // lies, and where a band of no height starts and ends).
  int BodyRow(double fraction) const;
  // The caption in its band.
  void DrawCaption(IGraphics* g);
  // Adds what every bar draws from to *look: the rectangle and its bands, the caption, the three
  // text styles and the blend.
  void AddBarLook(ControlLook* look) const;
  // The control's rectangle with the ink of the caption and of the given texts in their boxes
  // (texts may be wider than a narrow bar).
  IRECT BoundsWithTexts(IGraphics* g, const char* value, const char* peak, const IRECT& peakBox);

 private:
  // Bands and text styles from mRECT, the unscaled sizes and mScaleY.
  void Layout();
};
