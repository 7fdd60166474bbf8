/*
 * Drives the true-peak detector with signals whose peaks are known beforehand and checks the
 * values it leaves in its public fields. Init picks the oversampling factor from the rate;
 * ProcessSample then sets mPeak for its own frame and raises two running maxima, mPeakHold and
 * mPeakHoldOut, which the owner may clear separately. Some tests call Init again on the same
 * detector to move to another rate. The raw sample takes part in the peak beside the filter
 * outputs, and several expectations rest on that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "dsp/TruePeakDetector.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
double Db(double a) { return 20.0 * std::log10(a); }
}  // namespace

TEST(TruePeakDetector, FactorFollowsTheWholeNumberRate)
{
  // The fraction of the rate is dropped before the limits apply: 48000.9 counts as 48000 and keeps
  // factor 4, while 48001 gets 2.
  const std::pair<double, uint32_t> cases[] = {{32000.0, 4},  {44100.0, 4}, {48000.0, 4}, {48000.9, 4},
                                               {48001.0, 2},  {88200.0, 2}, {96000.0, 2}, {96000.5, 2},
                                               {96001.0, 1},  {192000.0, 1}};
  for (auto [rate, factor] : cases) {
    TruePeakDetector d;
    d.Init(rate);
    EXPECT_EQ(d.Factor(), factor) << rate;
  }
}

TEST(TruePeakDetector, TablesHaveTheirStatedSumsAndSymmetry)
{
  double sum4 = 0.0, sum2 = 0.0, even2 = 0.0;
  for (int n = 0; n < kTruePeakTaps; ++n) {
    EXPECT_EQ(kTruePeakTable4x[n], kTruePeakTable4x[47 - n]);
    EXPECT_EQ(kTruePeakTable2x[n], kTruePeakTable2x[47 - n]);
    sum4 += kTruePeakTable4x[n];
    sum2 += kTruePeakTable2x[n];
    // Tap n mirrors tap 47 - n, which pairs each even tap with an odd one. The even taps therefore
    // carry half of the whole sum, and both phases of the twofold filter have the same gain.
    if (n % 2 == 0) even2 += kTruePeakTable2x[n];
  }
  EXPECT_DOUBLE_EQ(sum4, 3.94921875);
  EXPECT_NEAR(sum2, 3.958600850717981, 1e-13);
  EXPECT_NEAR(even2, 1.9793004253589905, 1e-13);
  EXPECT_EQ(kTruePeakTable4x[0], 0.001708984375);
  EXPECT_EQ(kTruePeakTable4x[23], 0.97216796875);
  TruePeakDetector d;
  d.Init(48000.0);
  EXPECT_DOUBLE_EQ(d.TapSum(), 3.94921875);
  d.Init(96000.0);
  EXPECT_NEAR(d.TapSum(), 3.958600850717981, 1e-13);
  d.Init(192000.0);
  EXPECT_EQ(d.TapSum(), 1.0);
}

TEST(TruePeakDetector, SinesBetweenSamplesReadTheirTruePeak)
{
  // Amplitude 0.5 (-6.02 dB) sines whose peaks fall between samples.
  for (double divisor : {4.0, 6.0, 8.0}) {
    // With divisor 4 and 45 degrees, each sample has magnitude 0.354, or -9.03 dB, while the sine
    // itself peaks at -6.02 dB; only the interpolated phases can find the difference.
    for (double phaseDeg : {0.0, 45.0, 60.0, 67.5}) {
      TruePeakDetector d;
      d.Init(48000.0);
      double samplePeak = 0.0;
      for (int n = 0; n < 4800; ++n) {
        const double x = 0.5 * std::sin(2.0 * kPi * n / divisor + phaseDeg * kPi / 180.0);
        samplePeak = std::max(samplePeak, std::fabs(x));
        d.ProcessSample(x);
        if (n == 100) d.mPeakHold = 0.0;  // past the ringing of the tone's abrupt start
      }
      const double tp = Db(d.mPeakHold);
      EXPECT_LE(tp, -6.0 + 0.2) << divisor << " " << phaseDeg;
      EXPECT_GE(tp, -6.0 - 0.4) << divisor << " " << phaseDeg;
      EXPECT_GE(d.mPeakHold, samplePeak);
    }
  }
}

TEST(TruePeakDetector, TwofoldOversamplingFindsInterSamplePeaksAt96kHz)
{
  TruePeakDetector d;
  d.Init(96000.0);
  for (int n = 0; n < 9600; ++n) {
    d.ProcessSample(0.5 * std::sin(2.0 * kPi * n / 8.0 + kPi / 8.0));
    if (n == 100) d.mPeakHold = 0.0;
  }
  // A 12 kHz tone whose peaks fall half-way between samples: the sample peak reads
  // -6.71 dB, the true peak is -6.02 dB.
  EXPECT_NEAR(Db(d.mPeakHold), -6.02, 0.2);
}

TEST(TruePeakDetector, ConstantInputSettlesOnThePhaseGain)
{
  TruePeakDetector d;
  d.Init(48000.0);
  // Twelve frames fill the 48 / 4 taps of each phase. By symmetry phases 1 and 2 share what phases
  // 0 and 3 leave of the 3.94921875 sum, about 0.973 each, so they do not set the peak.
  for (int n = 0; n < 12; ++n) d.ProcessSample(1.0);
  EXPECT_NEAR(d.mPeak, 1.0015869140625, 1e-12);  // the gain of phases 0 and 3
  d.Init(96000.0);
  for (int n = 0; n < 48; ++n) d.ProcessSample(1.0);
  EXPECT_NEAR(d.mPeak, 1.0, 1e-12);
}

TEST(TruePeakDetector, LoneSampleNeverReadsBelowItsSamplePeak)
{
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
    TruePeakDetector d;
    d.Init(rate);
    for (int n = 0; n < 100; ++n) d.ProcessSample(0.0);
    d.ProcessSample(-1.0);
    EXPECT_EQ(d.mPeak, 1.0) << rate;  // on its own frame the raw sample wins
    // The sample now passes through the filter history. At factor 4 no tap exceeds 0.97216796875,
    // so the hold stays at 1.0 only because the raw sample was counted.
    for (int n = 0; n < 60; ++n) d.ProcessSample(0.0);
    EXPECT_GE(d.mPeakHold, 1.0) << rate;
  }
}

TEST(TruePeakDetector, ImpulseMeetsTheMiddleTapsAfterTheDetectionDelay)
{
  TruePeakDetector d;
  d.Init(48000.0);
  EXPECT_EQ(d.DetectionDelay(), 6u);
  d.ProcessSample(1.0);
  double peaks[12];
  for (double& p : peaks) {
    d.ProcessSample(0.0);
    p = d.mPeak;
  }
  // A sample k frames old meets taps 4k to 4k + 3, so age 5 covers taps 20 to 23 and age 6 covers
  // 24 to 27. Taps 23 and 24 are the equal middle pair.
  const double middle = 0.97216796875;
  EXPECT_NEAR(peaks[4], middle, 1e-12);  // five frames after the impulse
  EXPECT_NEAR(peaks[5], middle, 1e-12);  // and six
  for (int i = 0; i < 12; ++i) {
    if (i != 4 && i != 5) {
      EXPECT_LT(peaks[i], middle);
    }
  }

  // The delay is half the taps per phase: 48 / 2 / 2 = 12 here and 48 / 4 / 2 = 6 above.
  d.Init(96000.0);
  EXPECT_EQ(d.DetectionDelay(), 12u);
  d.Init(192000.0);
  EXPECT_EQ(d.DetectionDelay(), 0u);
}

TEST(TruePeakDetector, SamplePeakAbove96kHzIsExact)
{
  TruePeakDetector d;
  d.Init(192000.0);
  for (double x : {0.3, -0.7, 0.1, -0.9999}) {
    d.ProcessSample(x);
    // mPeak belongs to the current frame and may fall, as from 0.7 to 0.1; only the hold keeps the
    // largest.
    EXPECT_EQ(d.mPeak, std::fabs(x));
  }
  EXPECT_EQ(d.mPeakHold, 0.9999);
}

TEST(TruePeakDetector, NeverBelowSamplePeakOnNoise)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  for (double rate : {44100.0, 96000.0}) {
    TruePeakDetector d;
    d.Init(rate);
    for (int n = 0; n < 20000; ++n) {
      const double x = dist(rng);
      d.ProcessSample(x);
      // Compared on the same frame, with no allowance for the filter delay, which works because
      // the raw sample counts at once.
      ASSERT_GE(d.mPeak, std::fabs(x));
    }
  }
}

TEST(TruePeakDetector, ClearAndHoldOutAreIndependent)
{
  TruePeakDetector d;
  d.Init(48000.0);
  for (int n = 0; n < 100; ++n) d.ProcessSample(0.5 * std::sin(0.3 * n));
  const double hold = d.mPeakHold;
  d.mPeakHoldOut = 0.0;
  // After the clear, mPeakHoldOut sees only this frame, whose peak comes from the filter history,
  // while mPeakHold keeps the older maximum.
  d.ProcessSample(0.0);
  EXPECT_EQ(d.mPeakHold, hold);
  EXPECT_LT(d.mPeakHoldOut, hold);
  d.Reset();
  EXPECT_EQ(d.mPeak, 0.0);
  EXPECT_EQ(d.mPeakHold, 0.0);
  EXPECT_EQ(d.mPeakHoldOut, 0.0);
  // Reset clears the signal state but keeps the factor chosen by Init.
  EXPECT_EQ(d.Factor(), 4u);
  d.ProcessSample(0.0);
  EXPECT_EQ(d.mPeak, 0.0);  // the history was cleared too
}

TEST(TruePeakDetector, NonFiniteInputCountsAsSilence)
{
  TruePeakDetector d;
  d.Init(48000.0);
  d.ProcessSample(std::numeric_limits<double>::quiet_NaN());
  d.ProcessSample(std::numeric_limits<double>::infinity());
  EXPECT_EQ(d.mPeakHold, 0.0);
  // Enough frames to push the first two samples out of the history, so the peak settles on 0.25
  // times the largest phase gain.
  for (int n = 0; n < 100; ++n) d.ProcessSample(0.25);
  EXPECT_TRUE(std::isfinite(d.mPeakHold));
  EXPECT_NEAR(d.mPeak, 0.25 * 1.0015869140625, 1e-12);
}
