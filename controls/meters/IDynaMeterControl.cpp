/*
 * Turns a loudness range or a peak-to-loudness ratio into a band, labels and a value text on the
 * body of the bar. SetScale and SetValues store the inputs; ShownTexts works out the strings and
 * their boxes, and PlanOf adds the rectangles, marker rows and colours. Draw and DescribeLook both
 * work from that plan, so a description matches what is painted. Levels pass through LevelFraction
 * and BodyRow to become pixel rows, which grow downwards as levels fall.
 */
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
  // The background is the band colour at low alpha, so the band stands out against its own tint.
  // Nothing is marked dirty here; the SetScale call that follows does it.
  mBackgroundColor.A = 32;
  mRatioHighColor = ratioHighColor;
  mRatioLowColor = ratioLowColor;
  mMarkerColor = markerColor;
}

void IDynaMeterControl::SetScale(double refOffset, double maxLevel, double minLevel) {
  mRefOffset = refOffset;
  const kvctl::WholeDbScale scale = kvctl::WholeDbScaleOf(maxLevel, minLevel, refOffset);
  // The bottom is a level after the offset, which is why LevelFraction subtracts mRefOffset before
  // comparing.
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
  // Written as a negation so that a NaN target also counts as reached.
  if (!(target > 0.0)) return 1.0;
  if (std::isnan(ratio)) return 0.0;
  const double half = 0.5 * target;
  // For a target of 8 the ratio is held between 4 and 12, so 4 gives 0, 8 gives 0.5 and 12 gives
  // 1.
  return (std::max(half, std::min(ratio, 1.5 * target)) - half) / target;
}

double IDynaMeterControl::LevelFraction(double level) const {
  // With an offset of -23 a level of -18 is looked up as 5 on the scale.
  return Fraction(level - mRefOffset, mMinLevel, mRange);
}

IDynaMeterControl::Texts IDynaMeterControl::ShownTexts() const {
  // Zeroed, so a text that is not written below is an empty string, and in an unknown mode all
  // three are.
  Texts t{};
  const int vs = mValueSizeScaled;
  const int left = mBodyRect.left, right = mBodyRect.right;
  auto number = [](double v, char* out, bool plus) {
    // A non-finite number leaves the buffer untouched; the value text then falls back to
    // mEmptyText, while a label stays empty.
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
    // The labels name the distance from the centre, not a level: a target of 8 puts "4.0" at
    // mCenter + 4 and "-4.0" at mCenter - 4.
    const int yUpper = BodyRow(LevelFraction(mCenter + 0.5 * mTarget));
    const int yLower = BodyRow(LevelFraction(mCenter - 0.5 * mTarget));
    number(0.5 * mTarget, t.upper, false);
    number(-0.5 * mTarget, t.lower, false);
    t.upperBox = IRECT(left, yUpper, right, yUpper + vs);
    // The box includes the marker's own row, hence the + 1: with row 100 and a text size of 9 it
    // covers rows 92 to 100. The upper box likewise starts on its marker's row.
    t.lowerBox = IRECT(left, yLower + 1 - vs, right, yLower + 1);
  } else if (mMode == kModeRange) {
    const double width = mHigh - mLow;
    // With levels -30 and -18 and an offset of -23, the width is 12 and the labels stand for +5
    // and -7. The width needs no offset, as it cancels out.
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
  // Label boxes count here even when PlanOf draws no band, so the bounds may be larger than the
  // paint needs.
  IRECT bounds = BoundsWithTexts(g, t.value, t.upper, t.upperBox);
  return bounds.Union(BoundsWithTexts(g, nullptr, t.lower, t.lowerBox));
}

IDynaMeterControl::Plan IDynaMeterControl::PlanOf() const {
  Plan p;
  const IRECT& body = mBodyRect;
  p.background = body.H() > 0 && body.W() > 0;
  p.values = mValid && (RatioMode() || mMode == kModeRange);
  if (!p.values) return p;
  p.t = ShownTexts();
  // A scale that rounds to no range (or a body without height) shows its value but no band
  // and no markers.
  const bool hasBody = p.background && mRange > 0.0;
  auto row = [this](double level) { return BodyRow(LevelFraction(level)); };
  if (hasBody && RatioMode()) {
    p.band = true;
    // The ratio is spread evenly around the centre: 8 dB around -23 runs from -19 down to -27. The
    // higher level is the top edge.
    p.bandRect = IRECT(body.left, row(mCenter + 0.5 * mLow), body.right, row(mCenter - 0.5 * mLow));
    const double w = RatioWeight(mLow, mTarget);
    // Blends each channel, alpha included, and cuts the fraction: 255 and 100 at weight 0.5 give
    // 177.
    auto mix = [w](int high, int low) { return static_cast<int>(high * w + low * (1.0 - w)); };
    p.bandColour = IColor(
        mix(mRatioHighColor.A, mRatioLowColor.A), mix(mRatioHighColor.R, mRatioLowColor.R),
        mix(mRatioHighColor.G, mRatioLowColor.G), mix(mRatioHighColor.B, mRatioLowColor.B));
    p.markerRows[0] = row(mCenter + 0.5 * mTarget);
    p.markerRows[1] = row(mCenter);
    p.markerRows[2] = row(mCenter - 0.5 * mTarget);
  } else if (hasBody && mHigh - mLow > 0.0) {
    p.band = true;
    // The label boxes were laid against the band's edges, so their outer edges are the band's.
    // ShownTexts filled them under the same condition, a width above 0.
    p.bandRect = IRECT(body.left, p.t.upperBox.top, body.right, p.t.lowerBox.bottom);
    p.bandColour = mBandColor;
  }
  return p;
}

bool IDynaMeterControl::Draw(IGraphics* g) {
  if (!g) return true;
  const IRECT& body = mBodyRect;
  DrawCaption(g);
  const Plan p = PlanOf();
  if (p.background) g->FillRectArea(&mBackgroundColor, &body, &mBlend);
  if (!p.values) return true;
  // DrawTextBlock takes the boxes as writable, so it gets a copy.
  Texts t = p.t;
  auto marker = [&](int ym) {
    const IRECT line(body.left, ym, body.right, ym + 1);
    g->FillRectArea(&mMarkerColor, &line, &mBlend);
  };
  if (p.band) {
    // A band too thin for one row is not filled, but its markers and labels are still drawn.
    if (p.bandRect.H() > 0) g->FillRectArea(&p.bandColour, &p.bandRect, &mBlend);
    // The order shows where things overlap: each label is drawn after the marker at its own edge,
    // and the centre and lower markers come after the upper label.
    if (RatioMode()) marker(p.markerRows[0]);
    g->DrawTextBlock(&mPeakText, t.upper, &t.upperBox);
    if (RatioMode()) {
      marker(p.markerRows[1]);
      marker(p.markerRows[2]);
    }
    g->DrawTextBlock(&mPeakText, t.lower, &t.lowerBox);
  }
  IRECT valueBox = mValueRect;
  g->DrawTextBlock(&mValueText, t.value, &valueBox);
  return true;
}

bool IDynaMeterControl::DescribeLook(ControlLook* look) {
  AddBarLook(look);
  const Plan p = PlanOf();
  // Each flag goes in ahead of the fields that depend on it, so plans with different parts cannot
  // yield the same sequence. Anything new that Draw uses has to be added here or in AddBarLook, or
  // two different paints would be described alike.
  look->Add(p.background);
  if (p.background) look->Add(mBackgroundColor);
  look->Add(p.values);
  if (!p.values) return true;
  look->Add(p.band);
  if (p.band) {
    look->Add(RatioMode());
    look->Add(p.bandRect);
    look->Add(p.bandColour);
    look->AddText(p.t.upper);
    look->Add(p.t.upperBox);
    look->AddText(p.t.lower);
    look->Add(p.t.lowerBox);
    if (RatioMode()) {
      look->Add(mMarkerColor);
      for (int row : p.markerRows) look->Add(row);
    }
  }
  look->AddText(p.t.value);
  return true;
}
