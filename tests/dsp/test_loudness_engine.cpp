#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "dsp/LoudnessEngine.h"
#include "dsp/LoudnessLevels.h"

namespace {

const ChannelConfigRow* Stereo() { return &ChannelConfigTable[0]; }

double PowerOfShown(double shown) { return std::pow(10.0, shown / 10.0); }

// Feeds frames whose left channel carries the power p (right silent) and whose peak-metered
// samples are `peak` on both channels.
void Feed(LoudnessEngine& e, long frames, double p, double peak = 0.0, int truePeakMode = 0,
          bool measuring = true) {
  const double w[kMaxChannels] = {std::sqrt(p)};
  const double s[kMaxChannels] = {peak, peak};
  for (long i = 0; i < frames; ++i) {
    e.ProcessPeaks(s, Stereo(), truePeakMode);
    e.ProcessFrame(w, Stereo(), truePeakMode, measuring, 0.0);
  }
}

std::unique_ptr<LoudnessEngine> Make(double rate, double stMs, double mlMs, int gate) {
  auto e = std::make_unique<LoudnessEngine>();
  e->Init(rate, stMs, mlMs, gate);
  return e;
}

}  // namespace

TEST(LoudnessEngine, WindowLengthsAndHops) {
  struct Case {
    double ms;
    int length, hop;
  };
  const Case cases[] = {{100.0, 4800, 2400}, {400.0, 19200, 4800}, {3000.0, 144000, 4800},
                        {5.0, 480, 120},     {199.0, 9552, 4776},  {90000.0, 2880000, 4800}};
  for (const Case& c : cases) {
    auto e = Make(48000.0, c.ms, c.ms, kGateG10);
    EXPECT_EQ(e->mMomentary.Length(), c.length) << c.ms;
    EXPECT_EQ(e->mMomentary.HopLength(), c.hop) << c.ms;
    EXPECT_EQ(e->mShortTerm.Length(), c.length) << c.ms;
  }
}

TEST(LoudnessEngine, MomentaryHopsAndPartialWindowMeans) {
  auto e = Make(48000.0, 3000.0, 100.0, kGateG10);
  const double p = 0.01;
  Feed(*e, 2399, p);
  EXPECT_EQ(e->mMomentary.mValid, 0u);
  Feed(*e, 1, p);  // first hop after 50 ms: half the window filled
  EXPECT_EQ(e->mMomentary.mHopDone, 1u);
  EXPECT_NEAR(e->mMomentary.mMeanPower, p / 2.0, 1e-15);
  EXPECT_NEAR(e->mMomentary.mMaxPower, p / 2.0, 1e-15);
  EXPECT_FALSE(e->mIntegrator.HoldsBlock());  // a partial window is no gating block
  Feed(*e, 2400, p);
  EXPECT_NEAR(e->mMomentary.mMeanPower, p, 1e-15);
  EXPECT_TRUE(e->mIntegrator.HoldsBlock());
  Feed(*e, 2400, 0.0);
  EXPECT_NEAR(e->mMomentary.mMeanPower, p / 2.0, 1e-15);
  EXPECT_NEAR(e->mMomentary.mMaxPower, p, 1e-15);  // full now: the maximum holds
}

TEST(LoudnessEngine, ShortItemIntegratesOnlyCompleteWindows) {
  // A 2 s constant item: every complete 400 ms window has the same power, so the
  // integrated loudness is exactly its loudness (partial windows would pull it down).
  for (int gate : {kGateOff, kGateG8, kGateG10}) {
    auto e = Make(48000.0, 3000.0, 400.0, gate);
    const double p = PowerOfShown(-23.0);
    Feed(*e, 96000, p);
    EXPECT_NEAR(e->mIntegrator.mIntegrated + 0.691, -23.0, 1e-9) << gate;
    EXPECT_EQ(e->mIntegrator.mBlockCount, 17) << gate;  // hops at 0.4 s ... 2.0 s
  }
}

TEST(LoudnessEngine, SilenceAndNotMeasuring) {
  for (int gate : {kGateOff, kGateG8, kGateG10, kGateDialog}) {
    auto e = Make(48000.0, 3000.0, 400.0, gate);
    Feed(*e, 48000, 0.0);
    EXPECT_EQ(e->mIntegrator.mIntegrated, -144.0) << gate;
    EXPECT_EQ(e->mPLR, gate == kGateDialog ? -144.0 : 0.0) << gate;
  }
  auto e = Make(48000.0, 3000.0, 400.0, kGateG10);
  Feed(*e, 48000, 0.5, 0.5, 0, /*measuring=*/false);
  EXPECT_EQ(e->mMomentary.mValid, 0u);
  EXPECT_FALSE(e->mIntegrator.HoldsBlock());
  EXPECT_EQ(e->mFramePeakMax, 0.5);  // the peaks run regardless
}

TEST(LoudnessEngine, WholeMeasurementOverTwoHours) {
  // At 1000 Hz two hours take 7.2 million frames: one hour at -25.95 then one at -19.95
  // (shown). Both hours count in the integrated loudness and in the range.
  auto e = Make(1000.0, 3000.0, 400.0, kGateG10);
  const double p1 = PowerOfShown(-25.95), p2 = PowerOfShown(-19.95);
  Feed(*e, 3600000, p1);
  Feed(*e, 3600000, p2);
  const double expected = 10.0 * std::log10((p1 + p2) / 2.0);
  EXPECT_NEAR(e->mIntegrator.mIntegrated + 0.691, expected, 0.01);
  EXPECT_GT(e->mIntegrator.mBlockCount, 71000);
  EXPECT_NEAR(e->mRange.mLowLevel, -26.0, 1e-9);
  EXPECT_NEAR(e->mRange.mHighLevel, -20.0, 1e-9);
  EXPECT_EQ(e->mRange.mRangeLU, 6.0);
}

TEST(LoudnessEngine, PlrFromSamplePeakAndIntegratedToOneDecimal) {
  auto e = Make(48000.0, 3000.0, 400.0, kGateG10);
  EXPECT_EQ(e->mPLR, -144.0);
  const double p = std::exp((-23.04 + 0.691) / 4.342944819);  // IL -23.04 LUFS (engine)
  Feed(*e, 48000, p, 0.5);
  EXPECT_NEAR(e->mIntegrator.mIntegrated, -23.04, 1e-9);
  EXPECT_DOUBLE_EQ(e->mPLR, -6.0 - -23.0);  // -6.02 -> -6.0, -23.04 -> -23.0

  // True-peak mode takes the detectors' running maxima (a constant 0.5 settles at
  // 0.5 * 1.014466, +0.1 dB).
  auto t = Make(48000.0, 3000.0, 400.0, kGateG10);
  Feed(*t, 48000, p, 0.5, 1);
  const double tpLevel = std::floor(20.0 * std::log10(t->LargestTruePeakHold()) * 10 + 0.5) / 10;
  EXPECT_NEAR(t->mPLR, tpLevel + 23.0, 1e-9);
  EXPECT_GT(t->LargestTruePeakHold(), 0.5);
}

TEST(LoudnessEngine, PsrIsPeakOverShortTermLoudness) {
  auto e = Make(48000.0, 3000.0, 400.0, kGateG10);
  Feed(*e, 48000 * 6, PowerOfShown(-20.0), 1.0);  // peak 0 dBFS, short-term -20 as shown
  EXPECT_NEAR(e->mPSR, 20.0, 0.11);
  // The minimum starts when the window is full, while the peak follower still rises.
  EXPECT_LE(e->mPSRMin, e->mPSR);
  EXPECT_GT(e->mPSRMin, 19.0);
}

TEST(LoudnessEngine, NonFiniteSamplesNeverCorruptTheStatistics) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (int gate : {kGateOff, kGateG8, kGateG10, kGateDialog}) {
    for (int tp : {0, 1}) {
      auto e = Make(48000.0, 3000.0, 400.0, gate);
      const double bad[kMaxChannels] = {nan, inf, -inf, nan, inf};
      for (int i = 0; i < 24000; ++i) {
        e->ProcessPeaks(bad, &ChannelConfigTable[11], tp);
        e->ProcessFrame(bad, &ChannelConfigTable[11], tp, true, i % 2 ? nan : inf);
      }
      e->Reset();
      Feed(*e, 48000 * 4, PowerOfShown(-23.0), 0.1, tp);
      EXPECT_NEAR(e->mIntegrator.mIntegrated + 0.691, -23.0, 1e-6) << gate << tp;
      EXPECT_TRUE(std::isfinite(e->mPSR));
    }
  }
}

// A non-finite sample is left out of the sample peak as it is out of true peak and loudness:
// the peak of finite samples around infinities and NaNs is theirs alone, in both peak modes and
// through the block path's stretches.
TEST(LoudnessEngine, TheSamplePeakLeavesNonFiniteSamplesOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double left[] = {0.25, inf, -0.5, nan, -inf, 0.125, 0.0, -inf};
  const double right[] = {-inf, 0.75, nan, inf, 0.0, -0.25, inf, nan};
  constexpr int n = static_cast<int>(std::size(left));
  for (int tp : {0, 1}) {
    auto e = Make(48000.0, 3000.0, 400.0, kGateG10);
    e->SetMeasurementOnly(false);
    EngineBlock block;
    block.peak[0] = left;
    block.peak[1] = right;
    const ChannelList stereo = ChannelList::Of(&ChannelConfigTable[0]);
    e->ProcessBlock(block, stereo, n, tp, false);
    const LoudnessReadings r = e->Readings();
    EXPECT_EQ(r.samplePeakMax, 0.75) << tp;
    EXPECT_EQ(r.samplePeakSinceTick, 0.75) << tp;
    EXPECT_EQ(e->mFramePeak, 0.0) << tp;  // the last frame holds only non-finite samples
    EXPECT_TRUE(std::isfinite(e->mPeakMeters[0].mLevel) && std::isfinite(e->mPeakMeters[1].mLevel))
        << tp;
  }
}

TEST(LoudnessEngine, InitRestartsAndDialogueGateNeedsASupportedRate) {
  auto e = Make(48000.0, 3000.0, 400.0, kGateG10);
  Feed(*e, 48000, 0.01);
  EXPECT_TRUE(e->mIntegrator.HoldsBlock());
  e->Init(48000.0, 3000.0, 400.0, kGateG8);
  EXPECT_FALSE(e->mIntegrator.HoldsBlock());
  EXPECT_EQ(e->mMomentary.mValid, 0u);
  EXPECT_EQ(e->mIntegrator.mRelativeGate, -8.0);

  auto d = Make(96000.0, 3000.0, 400.0, kGateDialog);
  EXPECT_FALSE(d->mDialogGate.IsEnabled());
  Feed(*d, 96000 * 3, 0.01);
  EXPECT_EQ(d->mDialogPresent, 0u);
  EXPECT_EQ(d->mDialogGate.mBlocksSeen, 0);
  EXPECT_FALSE(d->mDialogRange.HoldsBlock());
}
