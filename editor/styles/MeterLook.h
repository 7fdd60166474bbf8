#pragma once
// The meters' fixed look: the colours and text sizes of the meter scales, the bars and the
// history graph that no setting changes. The meter view's set-up and the display refresh give
// them to the controls. Colours are (alpha, red, green, blue).
#include "framework/graphics/IGraphicsStructs.h"

namespace kveditor {

// The history graph's single colours, one per line, band or mark it draws; the two ratio
// colours are the dynamics bar's too.
struct GraphColors {
  IColor mIL = IColor(160, 255, 255, 255);          // integrated-loudness line
  IColor mMemory = IColor(255, 127, 127, 127);      // memory, second and overview curves
  IColor mRange = IColor(255, 127, 127, 127);       // loudness-range band
  IColor mLimitLine = IColor(255, 127, 64, 32);     // PLR and PSR limit lines
  IColor mRatioHigh = IColor(128, 128, 255, 64);    // PLR/PSR band well above its limit
  IColor mRatioLow = IColor(128, 255, 128, 64);     // PLR/PSR band well below its limit
  IColor mSpareAmber = IColor(255, 228, 179, 27);   // drawn by no control
  IColor mTarget = IColor(255, 0, 255, 0);          // loudness-target line
  IColor mSpareYellow = IColor(255, 255, 255, 0);   // drawn by no control
  IColor mDialog = IColor(192, 255, 128, 255);      // dialogue-presence band
  IColor mMarker = IColor(255, 0, 255, 0);          // markers
  IColor mAlertLow = IColor(255, 35, 35, 222);      // ticks of a fired Min alert (#2323DE)
  IColor mAlertHigh = IColor(255, 222, 35, 35);     // ticks of a fired Max alert (#DE2323)
};

struct MeterLook {
  // Loudness side: the scale's text size and its text, zero-line, major-tick and minor-tick
  // colours; the bars' caption colour and sizes; the peak line.
  int mLmScaleTextSize = 10;
  IColor mLmScaleColors[4] = {IColor(255, 126, 129, 132), IColor(128, 126, 129, 132),
                              IColor(64, 126, 129, 132), IColor(32, 126, 129, 132)};
  IColor mLmCaptionColor = IColor(255, 126, 129, 132);
  int mLmCaptionSize = 15;
  int mLmValueSize = 13;
  IColor mLmPeakLineColor = IColor(255, 255, 255, 255);
  // Peak side, the same entries.
  int mPkScaleTextSize = 10;
  IColor mPkScaleColors[4] = {IColor(255, 126, 129, 132), IColor(128, 126, 129, 132),
                              IColor(64, 126, 129, 132), IColor(32, 126, 129, 132)};
  IColor mPkCaptionColor = IColor(255, 126, 129, 132);
  int mPkCaptionSize = 12;
  int mPkValueSize = 9;
  IColor mPkPeakLineColor = IColor(255, 255, 255, 255);
  GraphColors mGraphColors;
};

inline const MeterLook kMeterLook{};

}  // namespace kveditor
