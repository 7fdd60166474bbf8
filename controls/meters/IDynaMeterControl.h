#pragma once
// IDynaMeterControl: the dynamics bar beside the loudness bars, on their scale. In mode 0 (LRA)
// it shows the loudness range as a band from mLow to mHigh; in modes 1 (PLR) and 2 (PSR) a band
// of mLow dB centred on mCenter, coloured by how the ratio compares with its minimum alert
// level mTarget, with markers at half that level around the centre. Without mValid only the
// caption and the background are drawn. The display refresh sets its caption, colours and scale,
// the idle refresh its values; there is no parameter.
#include "controls/meters/IMeterBarBase.h"

class IDynaMeterControl : public IMeterBarBase {
 public:
  enum { kModeRange = 0, kModePLR = 1, kModePSR = 2 };

  IDynaMeterControl(IPlugBase* plug, IRECT rect, int blendMethod);

  static constexpr std::size_t kTextSize = 32;

  bool Draw(IGraphics* graphics) override;
  // The background, band, markers and texts a paint draws.
  bool DescribeLook(ControlLook* look) override;
  // The rectangle with the ink of the caption, the value text and the band or marker labels.
  IRECT PaintBounds(IGraphics* graphics) override;

  // The ratio band's colour weight: 0 at or below half the target, 1 at or above one and a
  // half times it; a target of 0 or below counts as reached (1).
  static double RatioWeight(double ratio, double target);

  // The range band's colour (its alpha-32 form is the body's background), the two colours the
  // ratio band blends between and the marker colour. Callers set the scale right after.
  void SetColors(const IColor& bandColor, const IColor& ratioHighColor, const IColor& ratioLowColor,
                 const IColor& markerColor);
  // The scale of the loudness bars (whole decibels after the offset); the values start again
  // at 0 in range mode, the shown flag stays. Then MarkDirty(true).
  void SetScale(double refOffset, double maxLevel, double minLevel);
  // Stores the six fields, then MarkDirty(true).
  void SetValues(double low, double high, double alertLevel, double reference, int mode, bool show);

  double mLow = 0.0;     // LRA: the range's low level; PLR/PSR: the ratio
  double mHigh = 0.0;    // LRA: the range's high level
  double mTarget = 0.0;  // PLR/PSR: the level of the Min alert; LRA 0
  double mCenter = 0.0;  // PLR/PSR: the level the band is centred on
  int mMode = kModeRange;
  bool mValid = false;
  IColor mBandColor = IColor(255, 127, 127, 127);
  IColor mBackgroundColor = IColor(32, 127, 127, 127);
  IColor mRatioHighColor = IColor(255, 127, 127, 127);
  IColor mRatioLowColor = IColor(255, 127, 127, 127);
  IColor mMarkerColor = IColor(255, 127, 127, 127);
  double mRefOffset = 0.0;
  double mMinLevel = -60.0;
  double mRange = 66.0;

 private:
  // What a paint shows: the value text and the two labels with their boxes.
  struct Texts {
    char value[kTextSize];
    char upper[kTextSize];
    char lower[kTextSize];
    IRECT upperBox;
    IRECT lowerBox;
  };
  Texts ShownTexts() const;
  // What a paint draws beyond the caption: the body's background, then (with values in a mode
  // it knows) the band, the marker rows of a ratio mode, the labels and the value text.
  struct Plan {
    bool background = false;
    bool values = false;
    bool band = false;  // the band and its labels (and in a ratio mode the markers)
    IRECT bandRect;
    IColor bandColour;
    int markerRows[3] = {0, 0, 0};  // upper, centre, lower
    Texts t{};
  };
  Plan PlanOf() const;
  double LevelFraction(double level) const;
  bool RatioMode() const { return mMode == kModePLR || mMode == kModePSR; }
};
