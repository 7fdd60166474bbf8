#include "controls/meters/IDynaMeterControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/kit/LevelScale.h"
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
  mLow = mHigh = mTarget = mCenter = 0.0;
  mMode = kModeRange;
  MarkDirty(true);
}

void IDynaMeterControl::SetValues(double low, double high, double alertLevel, double reference,
                                  int mode, bool show) {
  mLow = low;
  mHigh = high;
  mTarget = alertLevel;
  mCenter = reference;
  mMode = mode;
  mValid = show;
  MarkDirty(true);
}

double IDynaMeterControl::RatioWeight(double ratio, double target) {
  if (!(target > 0.0)) return 1.0;
  if (std::isnan(ratio)) return 0.0;
  const double half = 0.5 * target;
  return (std::max(half, std::min(ratio, 1.5 * target)) - half) / target;
}

double IDynaMeterControl::LevelFraction(double level) const {
  return Fraction(level - mRefOffset, mMinLevel, mRange);
}

IDynaMeterControl::Texts IDynaMeterControl::ShownTexts() const {
  Texts t{};
  const int vs = mValueSizeScaled;
  const int left = mBodyRect.left, right = mBodyRect.right;
  auto number = [](double v, char* out, bool plus) {
    if (!std::isfinite(v)) return false;
    if (plus) {
      kvctl::FormatSigned(v, out, kTextSize);
    } else {
      std::snprintf(out, kTextSize, "%.1f", v);
    }
    return true;
  };
  auto emptyValue = [&] { std::snprintf(t.value, sizeof t.value, "%s", mEmptyText.c_str()); };
  if (RatioMode()) {
    if (!number(mLow, t.value, true)) emptyValue();
    const int yUpper = BodyRow(LevelFraction(mCenter + 0.5 * mTarget));
    const int yLower = BodyRow(LevelFraction(mCenter - 0.5 * mTarget));
    number(0.5 * mTarget, t.upper, false);
    number(-0.5 * mTarget, t.lower, false);
    t.upperBox = IRECT(left, yUpper, right, yUpper + vs);
    t.lowerBox = IRECT(left, yLower + 1 - vs, right, yLower + 1);
  } else if (mMode == kModeRange) {
    const double width = mHigh - mLow;
    if (width > 0.0) {
      const int top = BodyRow(LevelFraction(mHigh));
      const int bottom = BodyRow(LevelFraction(mLow));
      number(mHigh - mRefOffset, t.upper, true);
      number(mLow - mRefOffset, t.lower, true);
      t.upperBox = IRECT(left, top, right, top + vs);
      t.lowerBox = IRECT(left, bottom - vs, right, bottom);
      if (!number(width, t.value, true)) emptyValue();
    } else if (!std::isnan(width)) {
      std::snprintf(t.value, sizeof t.value, "%.1f", 0.0);
    } else {
      emptyValue();
    }
  }
  return t;
}

IRECT IDynaMeterControl::PaintBounds(IGraphics* g) {
  if (!mValid) return BoundsWithTexts(g, nullptr, nullptr, IRECT());
  const Texts t = ShownTexts();
  IRECT bounds = BoundsWithTexts(g, t.value, t.upper, t.upperBox);
  return bounds.Union(BoundsWithTexts(g, nullptr, t.lower, t.lowerBox));
}

bool IDynaMeterControl::Draw(IGraphics* g) {
  if (!g) return true;
  const IRECT& body = mBodyRect;
  DrawCaption(g);
  if (body.H() > 0 && body.W() > 0) g->FillRectArea(&mBackgroundColor, &body, &mBlend);
  if (!mValid || !(RatioMode() || mMode == kModeRange)) return true;

  // A scale that rounds to no range (or a body without height) shows its value but no band
  // and no markers.
  const bool hasBody = body.H() > 0 && body.W() > 0 && mRange > 0.0;
  const Texts t = ShownTexts();
  auto marker = [&](double level) {
    const int ym = BodyRow(LevelFraction(level));
    const IRECT line(body.left, ym, body.right, ym + 1);
    g->FillRectArea(&mMarkerColor, &line, &mBlend);
  };
  if (hasBody && RatioMode()) {
    const IRECT band(body.left, BodyRow(LevelFraction(mCenter + 0.5 * mLow)), body.right,
                     BodyRow(LevelFraction(mCenter - 0.5 * mLow)));
    const double w = RatioWeight(mLow, mTarget);
    auto mix = [w](int high, int low) { return static_cast<int>(high * w + low * (1.0 - w)); };
    const IColor colour(
        mix(mRatioHighColor.A, mRatioLowColor.A), mix(mRatioHighColor.R, mRatioLowColor.R),
        mix(mRatioHighColor.G, mRatioLowColor.G), mix(mRatioHighColor.B, mRatioLowColor.B));
    if (band.H() > 0) g->FillRectArea(&colour, &band, &mBlend);
    marker(mCenter + 0.5 * mTarget);
    IRECT upperBox = t.upperBox;
    g->DrawTextBlock(&mPeakText, t.upper, &upperBox);
    marker(mCenter);
    marker(mCenter - 0.5 * mTarget);
    IRECT lowerBox = t.lowerBox;
    g->DrawTextBlock(&mPeakText, t.lower, &lowerBox);
  } else if (hasBody && mHigh - mLow > 0.0) {
    const IRECT band(body.left, t.upperBox.top, body.right, t.lowerBox.bottom);
    if (band.H() > 0) g->FillRectArea(&mBandColor, &band, &mBlend);
    IRECT upperBox = t.upperBox;
    g->DrawTextBlock(&mPeakText, t.upper, &upperBox);
    IRECT lowerBox = t.lowerBox;
    g->DrawTextBlock(&mPeakText, t.lower, &lowerBox);
  }
  IRECT valueBox = mValueRect;
  g->DrawTextBlock(&mValueText, t.value, &valueBox);
  return true;
}
