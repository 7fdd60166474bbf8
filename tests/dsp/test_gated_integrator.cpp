/*
 * Checks an integrated-loudness accumulator by feeding it block powers and comparing its public
 * figures with values worked out by hand or by ExactIntegrated, a direct two-pass computation.
 * Each case calls Init with an absolute and a relative gate first, then AddBlock block by block,
 * and reads the running result. Two scales meet here: the absolute gate acts on the shown scale,
 * 10 log10 of the power, while results are on the engine scale, 0.691 lower.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/GatedIntegrator.h"

namespace {

// Power of a block whose engine loudness is the given LUFS value (shown value - 0.691).
double PowerOfLoudness(double lufs) { return std::exp((lufs + 0.691) / 4.342944819); }
double PowerOfShown(double shown) { return std::pow(10.0, shown / 10.0); }
double Loudness(double p) { return 4.342944819 * std::log(p) - 0.691; }

// BS.1770 gating over every block: absolute gate on the shown scale, relative gate below the
// loudness of the absolute-gated mean; engine-scale result.
double ExactIntegrated(const std::vector<double>& powers, double absShown, double rel) {
  double sum = 0.0;
  int n = 0;
  for (double p : powers) {
    if (10.0 * std::log10(p) >= absShown) {
      sum += p;
      ++n;
    }
  }
  if (n == 0) return -144.0;
  // Both sides of the later comparison carry the -0.691 offset, so it cancels in the relative
  // gate.
  const double threshold = Loudness(sum / n) + rel;
  double gsum = 0.0;
  int gn = 0;
  for (double p : powers) {
    if (10.0 * std::log10(p) >= absShown && Loudness(p) >= threshold) {
      gsum += p;
      ++gn;
    }
  }
  // With a negative rel, gn cannot be zero here: the loudest block is at least as loud as the
  // mean.
  return Loudness(gsum / gn);
}

}  // namespace

TEST(GatedIntegrator, TwoBlockRelativeGateExample) {
  GatedIntegrator g;
  g.Init(-70.0, -10.0);
  g.AddBlock(PowerOfLoudness(-20.0));
  g.AddBlock(PowerOfLoudness(-35.0));
  // The mean of -20 and -35 is -20 + 10 log10((1 + 10^-1.5) / 2) = -22.875, so the threshold is
  // -32.875 and the second block drops out.
  EXPECT_NEAR(g.mAbsGatedLoudness, -22.875, 5e-4);
  EXPECT_NEAR(g.mIntegrated, -20.0, 1e-9);
  // mBlockCount still includes the block that the relative gate leaves out.
  EXPECT_EQ(g.mBlockCount, 2);
}

TEST(GatedIntegrator, AbsoluteGateActsAtMinus70AsShown) {
  GatedIntegrator g;
  g.Init(-70.0, -10.0);
  g.AddBlock(PowerOfShown(-70.2));
  EXPECT_FALSE(g.HoldsBlock());
  EXPECT_EQ(g.mIntegrated, -144.0);
  g.AddBlock(PowerOfShown(-69.5));  // below -69.309 shown, where an engine-scale gate would act
  EXPECT_TRUE(g.HoldsBlock());
  EXPECT_NEAR(g.mIntegrated + 0.691, -69.5, 1e-9);
}

TEST(GatedIntegrator, NoGateCountsSilenceAndEveryBlock) {
  GatedIntegrator off;
  off.Init(-144.0, -144.0);
  off.AddBlock(0.0);
  EXPECT_EQ(off.mBlockCount, 1);
  EXPECT_EQ(off.mIntegrated, -144.0);
  off.AddBlock(PowerOfLoudness(-20.0));
  off.AddBlock(PowerOfLoudness(-80.0));
  // The silent block adds no power but counts in the divisor, hence 3.
  const double expected = Loudness((PowerOfLoudness(-20.0) + PowerOfLoudness(-80.0)) / 3.0);
  EXPECT_NEAR(off.mIntegrated, expected, 1e-9);

  GatedIntegrator g10;
  g10.Init(-70.0, -10.0);
  for (int i = 0; i < 10; ++i) g10.AddBlock(0.0);
  EXPECT_EQ(g10.mIntegrated, -144.0);
  EXPECT_FALSE(g10.HoldsBlock());
}

TEST(GatedIntegrator, NonFiniteBlocksAreNotStored) {
  GatedIntegrator g;
  g.Init(-144.0, -144.0);
  g.AddBlock(std::numeric_limits<double>::quiet_NaN());
  g.AddBlock(std::numeric_limits<double>::infinity());
  EXPECT_EQ(g.mBlockCount, 0);
  g.Init(-70.0, -8.0);
  g.AddBlock(std::numeric_limits<double>::infinity());
  g.AddBlock(PowerOfLoudness(-23.0));
  EXPECT_NEAR(g.mIntegrated, -23.0, 1e-9);
}

TEST(GatedIntegrator, WholeMeasurementBeyondAnHour) {
  GatedIntegrator g;
  g.Init(-70.0, -10.0);
  // One hour of blocks at -26, then one hour at -20: both hours count.
  for (int i = 0; i < 36000; ++i) g.AddBlock(PowerOfLoudness(-26.0));
  for (int i = 0; i < 36000; ++i) g.AddBlock(PowerOfLoudness(-20.0));
  // The mean is about -22.04 and its threshold -32.04, so both levels pass. Keeping only the last
  // hour would read -20.
  const double expected = Loudness((PowerOfLoudness(-26.0) + PowerOfLoudness(-20.0)) / 2.0);
  EXPECT_NEAR(g.mIntegrated, expected, 1e-9);
}

TEST(GatedIntegrator, StaysWithinAHundredthOfTheExactComputation) {
  std::mt19937 rng(11);
  struct Mode {
    double abs, rel;
  };
  for (const Mode mode : {Mode{-70.0, -10.0}, Mode{-70.0, -8.0}}) {
    GatedIntegrator g;
    g.Init(mode.abs, mode.rel);
    std::vector<double> powers;
    std::normal_distribution<double> speechLike(-24.0, 6.0);
    std::uniform_real_distribution<double> quiet(-90.0, -30.0);
    for (int i = 0; i < 20000; ++i) {
      // Programme-like: loud passages, pauses, and a few blocks near the absolute gate.
      const double shown = (i / 700) % 3 == 2 ? quiet(rng) : speechLike(rng);
      const double p = PowerOfShown(shown);
      powers.push_back(p);
      g.AddBlock(p);
      // The exact result walks all blocks so far, so it is computed only at every 1999th block and
      // at the last.
      if (i % 1999 == 0 || i == 19999) {
        EXPECT_NEAR(g.mIntegrated, ExactIntegrated(powers, mode.abs, mode.rel), 0.01) << i;
      }
    }
  }
}
