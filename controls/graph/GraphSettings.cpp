/*
 * Turns the levels and colours handed in by the controller into ready-to-draw values: grid steps,
 * positions as fractions of the plot height, and a bin count. Levels have the reference offset
 * subtracted before they are placed, so everything here is in shown decibels. The zones are placed
 * through a scale's PositionOf and keep the results, not the scale itself. SetScale must therefore
 * come before SetZones, and a changed scale needs SetZones again.
 */
#include "controls/graph/GraphSettings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "controls/kit/LevelScale.h"

namespace {

// The time factor of each time-scale index, whose menu texts say the span it shows (30 s x the
// factor): "10 s", "15 s", "30 s", "1 min", "2 min", "3 min", "4 min", "5 min", "10 min",
// "20 min" (40, so that it spans the 20 minutes it names), "30 min", "1 hr", "2 hr", "3 hr",
// "4 hr", "5 hr", "10 hr", "24 hr".
constexpr double kTimeFactors[kvgraph::kNumTimeScales] = {
    0.333, 0.5, 1, 2, 4, 6, 8, 10, 20, 40, 60, 120, 240, 360, 480, 600, 1200, 2880};

// The look before the editor construction configures the graph.
IColor Grey() { return IColor(255, 127, 127, 127); }
constexpr int kDefaultZones[kvgraph::kNumZones][3] = {
    {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 128}};
// Falls from split to split, like the zones: split k is the edge between colours k and k + 1.
constexpr double kDefaultSplits[kvgraph::kNumSplits] = {0.0, -6.0, -12.0, -24.0};

}  // namespace

GraphLabelStyle::GraphLabelStyle()
    : GraphLabelStyle(ColorBlack, 10, ColorBlack, Grey(), Grey(), "dBFS") {}

GraphLabelStyle::GraphLabelStyle(const IColor& text, int labelSize, const IColor& grid,
                                 const IColor& frame, const IColor& fineGrid, std::string unit)
    : mText(text),
      mLabelSize(labelSize),
      mGrid(grid),
      mFrame(frame),
      mFineGrid(fineGrid),
      mUnit(std::move(unit)) {}

GraphScale::GraphScale() : GraphScale(0.0, 6.0, -60.0, -18.0, 12.0, 12.0, 0) {}

// With the default values the middle is (6 - 60) / 2 = -27 and the target -18 lies at (-18 + 60) /
// 66 = 0.636 of the height.
GraphScale::GraphScale(double refOffset, double maxLevel, double minLevel, double targetLevel,
                       double plrMinLevel, double psrMinLevel, int labelMode)
    : mRefOffset(refOffset),
      mPLRMinLevel(plrMinLevel),
      mPSRMinLevel(psrMinLevel),
      mLabelMode(labelMode) {
  const kvctl::WholeDbScale scale = kvctl::WholeDbScaleOf(maxLevel, minLevel, refOffset);
  mTop = scale.top;
  mBottom = scale.bottom;
  mRange = scale.range;
  mMid = (mTop + mBottom) * 0.5;
  mMajorStep = scale.majorStep;
  mMinorStep = scale.minorStep;
  mTargetLevel = targetLevel - refOffset;
  // PositionOf reads mBottom and mRange, so no position can be worked out before these are set.
  mTargetPos = PositionOf(mTargetLevel);
  // Half the limit goes to each side of the middle, so the band is as high as the limit itself: 12
  // dB around -27 gives -33 and -21.
  mPLRLowPos = PositionOf(mMid - mPLRMinLevel / 2.0);
  mPLRHighPos = PositionOf(mMid + mPLRMinLevel / 2.0);
  mPSRLowPos = PositionOf(mMid - mPSRMinLevel / 2.0);
  mPSRHighPos = PositionOf(mMid + mPSRMinLevel / 2.0);
  // One bin per dB of the unrounded levels; a minimum above the maximum has none.
  const double span = maxLevel - minLevel;
  // The cast drops the fraction, so 66.5 dB gives 66 bins. A NaN span fails the comparison, and
  // isfinite keeps an infinite one from the cast, which would be undefined.
  mBinCount = span >= 1.0 && std::isfinite(span) ? static_cast<int>(span) : 0;
}

GraphZones::GraphZones() {
  IColor colours[kvgraph::kNumZones];
  for (int k = 0; k < kvgraph::kNumZones; ++k)
    colours[k] = IColor(255, kDefaultZones[k][0], kDefaultZones[k][1], kDefaultZones[k][2]);
  *this = GraphZones(colours, kDefaultSplits, GraphScale());
}

GraphZones::GraphZones(const IColor colours[kvgraph::kNumZones],
                       const double splitLevels[kvgraph::kNumSplits], const GraphScale& scale) {
  for (int k = 0; k < kvgraph::kNumZones; ++k) {
    IColor& c = mColours[static_cast<std::size_t>(k)];
    c = colours[k];
    // Replaces whatever alpha the caller gave.
    c.A = 128;
  }
  for (int k = 0; k < kvgraph::kNumSplits; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    mSplitLevels[i] = splitLevels[k] - scale.RefOffset();
    // Not clamped: a split beyond the scale gets a position below 0 or above 1.
    mSplitPos[i] = scale.PositionOf(mSplitLevels[i]);
  }
}

double GraphSettings::TimeFactorOf(int index) {
  return index >= 0 && index < kvgraph::kNumTimeScales ? kTimeFactors[index] : 1.0;
}

void GraphSettings::SetZones(const IColor colours[kvgraph::kNumZones],
                             const double splitLevels[kvgraph::kNumSplits],
                             const GraphLineColours& lines) {
  mZones = GraphZones(colours, splitLevels, mScale);
  mLineColours = lines;
}

GraphLineColours GraphSettings::DefaultLineColours() {
  return {
      .mIL = IColor(160, 255, 255, 255),
      .mMemory = Grey(),
      .mRange = Grey(),
      .mLimitLine = IColor(255, 127, 64, 32),
      .mRatioHigh = IColor(128, 128, 255, 64),
      .mRatioLow = IColor(128, 255, 128, 64),
      .mTarget = IColor(255, 0, 255, 0),
      .mDialog = IColor(192, 255, 128, 255),
      .mMarker = IColor(255, 0, 255, 0),
      .mAlertLow = IColor(255, 0x23, 0x23, 0xDE),
      .mAlertHigh = IColor(255, 0xDE, 0x23, 0x23),
  };
}
