/*
 * Checks the loudness range statistics on short block sequences whose range can be worked out by
 * hand, and on random levels against a model that keeps and sorts the whole list. Blocks go in as
 * powers, made from dB by PowerAt, and the low, high and range fields are read straight after
 * AddBlock with no further call. Levels are counted in 0.1 dB bins, so many inputs sit mid-bin,
 * where rounding in the power conversion cannot move them to a neighbour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/LoudnessRangeStats.h"

namespace {

// A power whose level (10*log10, no K offset) is the given dB value.
double PowerAt(double db) { return std::pow(10.0, db / 10.0); }

LoudnessRangeStats Programme() {
  LoudnessRangeStats s;
  s.Init(-70.0, -20.0, 10.0, 95.0);
  return s;
}

// Range after EBU Tech 3342 computed from the full sorted list of binned levels.
struct Reference {
  double low, high, range;
};

// Needs at least one level at or above -70, since the percentile index is built from the count
// less one.
Reference SortedReference(const std::vector<double>& levels, double relGate) {
  std::vector<double> binned;
  double sum = 0.0;
  for (double l : levels) {
    if (l < -70.0) continue;
    // Truncation gives the lower edge of the bin: -20.05 becomes 499.5, bin 499, level -20.1.
    // Levels above +30 share bin 1000.
    const int b = static_cast<int>((std::min(std::max(l, -70.0), 30.0) + 70.0) * 10.0);
    const double bl = b / 10.0 - 70.0;
    binned.push_back(bl);
    // 4.342944819 is 10 / ln 10, so this adds the power 10^(bl/10). The binned level is used, not
    // the exact one, so that the gate falls where a histogram would put it.
    sum += std::exp(bl / 4.342944819);
  }
  const double mean = 4.342944819 * std::log(sum / binned.size());
  std::vector<double> gated;
  for (double l : binned) {
    if (relGate < -140.0 || l >= mean + relGate) gated.push_back(l);
  }
  std::sort(gated.begin(), gated.end());
  // Percentiles take the nearest index: with two levels, 0.10 gives index 0 and 0.95 gives index
  // 1, so the range spans both.
  const double m1 = static_cast<double>(gated.size() - 1);
  const double low = gated[static_cast<size_t>(std::floor(m1 * 0.10 + 0.5))];
  const double high = gated[static_cast<size_t>(std::floor(m1 * 0.95 + 0.5))];
  const double d = high - low;
  return {low, high, d > 0 ? std::floor(d * 10 + 0.5) / 10 : 0.0};
}

}  // namespace

TEST(LoudnessRangeStats, SingleBlockAndTwoBlocks) {
  LoudnessRangeStats s = Programme();
  EXPECT_FALSE(s.HoldsBlock());
  EXPECT_EQ(s.mRangeLU, -144.0);
  s.AddBlock(PowerAt(-20.05));
  EXPECT_TRUE(s.HoldsBlock());
  EXPECT_EQ(s.mLowLevel, s.mHighLevel);
  EXPECT_EQ(s.mRangeLU, 0.0);

  LoudnessRangeStats t = Programme();
  t.AddBlock(PowerAt(-20.05));
  t.AddBlock(PowerAt(-25.05));
  EXPECT_DOUBLE_EQ(t.mHighLevel - t.mLowLevel, 5.0);
  EXPECT_EQ(t.mRangeLU, 5.0);
}

TEST(LoudnessRangeStats, AbsoluteGateAndTopBin) {
  LoudnessRangeStats s = Programme();
  s.AddBlock(PowerAt(-70.1));
  EXPECT_FALSE(s.HoldsBlock());
  s.AddBlock(PowerAt(-69.95));  // just above the gate, on the shown scale
  EXPECT_EQ(s.mBlockCount, 1);
  s.AddBlock(PowerAt(45.0));  // counted in the +30 bin
  EXPECT_NEAR(s.mHighLevel, 30.0, 1e-9);
  EXPECT_EQ(s.mHistogram[LoudnessRangeStats::kBins - 1], 1);
}

TEST(LoudnessRangeStats, NonFiniteBlocksNeverReachTheHistogram) {
  LoudnessRangeStats s = Programme();
  s.AddBlock(std::numeric_limits<double>::quiet_NaN());
  s.AddBlock(-1.0);
  EXPECT_EQ(s.mBlockCount, 0);
  // An infinite power is counted, but only as the top bin; added as it is, it would make the
  // running sum infinite for the rest of the measurement.
  s.AddBlock(std::numeric_limits<double>::infinity());
  EXPECT_EQ(s.mHistogram[LoudnessRangeStats::kBins - 1], 1);
  EXPECT_TRUE(std::isfinite(s.mPowerSum));
  EXPECT_TRUE(std::isfinite(s.mRangeLU));
}

TEST(LoudnessRangeStats, DialogueRangeHasNoRelativeGate) {
  LoudnessRangeStats programme = Programme();
  LoudnessRangeStats dialog;
  dialog.Init(-70.0, -144.0, 10.0, 95.0);
  for (int i = 0; i < 50; ++i) {
    programme.AddBlock(PowerAt(-10.0));
    dialog.AddBlock(PowerAt(-10.0));
  }
  for (int i = 0; i < 50; ++i) {
    programme.AddBlock(PowerAt(-60.0));  // 50 dB below: under the programme's relative gate
    dialog.AddBlock(PowerAt(-60.0));
  }
  // The mean power of both halves is about -13 dB, so the programme gate near -33 drops the -60
  // blocks. Without the gate, indices 10 and 94 of the 100 sorted levels fall in different halves.
  EXPECT_EQ(programme.mRangeLU, 0.0);
  EXPECT_EQ(dialog.mRangeLU, 50.0);
}

TEST(LoudnessRangeStats, WholeMeasurementCountsBeyondAnHour) {
  // 36000 blocks (an hour at the 100 ms hop) at -30 then 36000 at -25: the first hour stays.
  LoudnessRangeStats s = Programme();
  for (int i = 0; i < 36000; ++i) s.AddBlock(PowerAt(-29.95));
  for (int i = 0; i < 36000; ++i) s.AddBlock(PowerAt(-24.95));
  EXPECT_EQ(s.mBlockCount, 72000);
  // A window of the last 36000 blocks would hold only the second level and read a range of 0.
  EXPECT_NEAR(s.mLowLevel, -30.0, 1e-9);
  EXPECT_NEAR(s.mHighLevel, -25.0, 1e-9);
  EXPECT_EQ(s.mRangeLU, 5.0);
}

TEST(LoudnessRangeStats, HistogramWalkMatchesTheSortedList) {
  std::mt19937 rng(7);
  std::normal_distribution<double> level(-28.0, 7.0);
  for (double relGate : {-20.0, -144.0}) {
    LoudnessRangeStats s;
    s.Init(-70.0, relGate, 10.0, 95.0);
    std::vector<double> levels;
    for (int i = 0; i < 3000; ++i) {
      double l = level(rng);
      if (i % 97 == 0) l = -80.0;  // some blocks under the absolute gate
      levels.push_back(l);
      s.AddBlock(PowerAt(l));
      if (i % 500 == 499) {
        const Reference r = SortedReference(levels, relGate);
        EXPECT_NEAR(s.mLowLevel, r.low, 1e-9) << i;
        EXPECT_NEAR(s.mHighLevel, r.high, 1e-9) << i;
        EXPECT_NEAR(s.mRangeLU, r.range, 1e-9) << i;
      }
    }
  }
}
