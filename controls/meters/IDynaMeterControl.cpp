#include "controls/meters/IDynaMeterControl.h"

#include <algorithm>

#include "controls/kit/LevelScale.h"
#include "controls/kit/PlaceholderDrawing.h"
#include "framework/graphics/IGraphics.h"

IDynaMeterControl::IDynaMeterControl(IPlugBase* plug, IRECT rect, int blendMethod)
    : IMeterBarBase(plug, rect, blendMethod) {}

void IDynaMeterControl::SetColors(const IColor& bandColor, const IColor& ratioHighColor,
                                  const IColor& ratioLowColor, const IColor& markerColor) {
  mBandColor = bandColor;
  mBackgroundColor = bandColor;
  mBackgroundColor.A = 32;
  mRatioHighColor = ratioHighColor;
  mRatioLowColor = ratioLowColor;
  mMarkerColor = markerColor;
}

void IDynaMeterControl::SetScale(double refOffset, double maxLevel, double minLevel) {
  mRefOffset = refOffset;
  const kvctl::WholeDbScale scale = kvctl::WholeDbScaleOf(maxLevel, minLevel, refOffset);
  mMinLevel = scale.bottom;
  mRange = scale.range;
  mLow = mHigh = mAlertLevel = mReference = 0.0;
  mMode = kModeRange;
  MarkDirty(true);
}

void IDynaMeterControl::SetValues(double low, double high, double alertLevel, double reference,
                                  int mode, bool show) {
  mLow = low;
  mHigh = high;
  mAlertLevel = alertLevel;
  mReference = reference;
  mMode = mode;
  mShow = show;
  MarkDirty(true);
}

bool IDynaMeterControl::Draw(IGraphics* g) {
  if (!g || kvctl::NothingToDraw(*this)) return true;
  const IRECT& r = mRECT;
  kvctl::DrawOutline(g, r, &mBlend);
  if (!mShow) return true;
  double lower = 0.0, upper = 0.0, shown = 0.0;
  if (mMode == kModeRange) {
    lower = mLow;
    upper = mHigh;
    shown = mHigh - mLow > 0.0 ? mHigh - mLow : 0.0;
  } else if (mMode == kModePLR || mMode == kModePSR) {
    lower = mReference - 0.5 * mLow;
    upper = mReference + 0.5 * mLow;
    shown = mLow;
  } else {
    return true;
  }
  const int textH = std::clamp(r.H() / 10, 0, 14);
  const IRECT body(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 - textH);
  const double lo = mMinLevel + mRefOffset, hi = mMinLevel + mRange + mRefOffset;
  if (upper > lower && body.H() > 0) {
    const int yTop = kvctl::RowForFraction(kvctl::ScaleFraction(upper, lo, hi), body.top, body.bottom);
    const int yBottom =
        kvctl::RowForFraction(kvctl::ScaleFraction(lower, lo, hi), body.top, body.bottom);
    const IRECT band(body.left, yTop, body.right, yBottom);
    if (band.H() > 0) g->FillRectArea(&kvctl::kOutlineGrey, &band, &mBlend);
  }
  char text[32];
  kvctl::FormatSigned(shown, text, sizeof text);
  kvctl::DrawCentredText(g, mText, text, IRECT(r.left, r.bottom - 1 - textH, r.right, r.bottom));
  return true;
}
