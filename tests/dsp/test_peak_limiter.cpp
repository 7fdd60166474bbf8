/*
 * Drives a look-ahead peak limiter with sines, bursts and single peaks and judges it by its
 * latency and its output samples. Prepare sets the limiter up, RunLimiter passes a signal through
 * it frame by frame, and the result is compared sample by sample or by its largest magnitude.
 * Output frame n belongs to input frame n - 127. Below the ceiling the gain must be one; above it,
 * one gain shared by the channels has to bring the peaks down without overshoot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/PeakLimiter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The limiter as the plug-in sets it up: fixed arguments but the ceiling and the peak mode.
void Prepare(PeakLimiter& l, double rate, double ceilingDb, uint32_t mode)
{
  l.Init(rate, 122, 1, 1);
  PeakLimiterSettings settings;
  settings.ceilingDb = ceilingDb;
  // Output level and ceiling move together; with this pairing a signal below the ceiling is
  // expected at unity gain.
  settings.outputLevelDb = ceilingDb;
  settings.peakMode = mode;
  l.Configure(settings);
  l.Reset();
}

// Runs a stereo signal (the same on both channels unless right is given) and returns channel 0.
std::vector<double> RunLimiter(PeakLimiter& l, const std::vector<double>& left, std::vector<double>* right = nullptr)
{
  std::vector<double> out(left.size());
  for (size_t n = 0; n < left.size(); ++n) {
    double x[PeakLimiter::kMaxChannels] = {left[n], right ? (*right)[n] : left[n]};
    l.ProcessFrame(x, 2);
    out[n] = l.mOutput[0];
    // The right signal is replaced by its own output once the frame has been read, so callers lose
    // the input.
    if (right) (*right)[n] = l.mOutput[1];
  }
  return out;
}

std::vector<double> Sine(double rate, double hz, double amplitude, int frames, double phase = 0.0)
{
  std::vector<double> v(frames);
  for (int n = 0; n < frames; ++n) v[n] = amplitude * std::sin(2.0 * kPi * hz * n / rate + phase);
  return v;
}

double MaxAbs(const std::vector<double>& v, size_t from = 0)
{
  double m = 0.0;
  // Starting later than 0 leaves out frames in which the gain is still settling.
  for (size_t i = from; i < v.size(); ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

// Bursts of random level and length between silences: peaks of every shape and spacing.
std::vector<double> Bursts(unsigned seed, int frames, double rate = 48000.0)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> v(frames, 0.0);
  int n = 0;
  while (n < frames) {
    // Lengths run from 1 to 400 frames, levels up to twice full scale and, below, gaps from 0 to
    // 299 frames, so neighbouring peaks can fall within one look-ahead.
    const int len = 1 + static_cast<int>(u(rng) * 400);
    const double level = 2.0 * u(rng);
    const double hz = 50.0 + u(rng) * 15000.0;
    const double ph = u(rng) * 2.0 * kPi;
    for (int i = 0; i < len && n < frames; ++i, ++n) v[n] = level * std::sin(2.0 * kPi * hz * i / rate + ph);
    n += static_cast<int>(u(rng) * 300);
  }
  return v;
}

}  // namespace

TEST(PeakLimiter, LatencyIs127FramesAtEveryRateAndMode)
{
  // The latency is a count of frames, not a time: 127 frames are 2.88 ms at 44100 Hz and 0.66 ms
  // at 192000 Hz.
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
    for (uint32_t mode : {0u, 1u}) {
      PeakLimiter l;
      Prepare(l, rate, -1.0, mode);
      EXPECT_EQ(l.GetLatency(), 127u) << rate << " " << mode;
    }
  }
}

TEST(PeakLimiter, BelowTheCeilingTheOutputIsTheInputDelayedFromTheFirstFrame)
{
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    for (uint32_t mode : {0u, 1u}) {
      PeakLimiter l;
      Prepare(l, rate, -1.0, mode);
      const std::vector<double> in = Sine(rate, 440.0, 0.5, 20000);
      const std::vector<double> out = RunLimiter(l, in);
      for (size_t n = 0; n < in.size(); ++n) {
        const double expected = n >= 127 ? in[n - 127] : 0.0;
        ASSERT_NEAR(out[n], expected, 1e-12) << "rate " << rate << " mode " << mode << " frame " << n;
      }
    }
  }
}

TEST(PeakLimiter, FullScaleSineSettlesAtTheCeiling)
{
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    PeakLimiter l;
    Prepare(l, rate, -6.0, kLimiterSamplePeak);
    const std::vector<double> out = RunLimiter(l, Sine(rate, 1000.0, 1.0, static_cast<int>(rate)));
    EXPECT_NEAR(20.0 * std::log10(MaxAbs(out, out.size() / 2)), -6.0, 0.01) << rate;
    // The ceiling holds from the first frame on, not just once settled; the factor allows for
    // rounding alone.
    EXPECT_LE(MaxAbs(out), std::pow(10.0, -6.0 / 20.0) * (1.0 + 1e-12)) << rate;
  }
}

TEST(PeakLimiter, SamplePeakModeHoldsTheCeilingOnEveryFrame)
{
  for (double ceilingDb : {-0.1, -1.0, -6.0, -20.0}) {
    for (unsigned seed : {1u, 2u, 3u}) {
      PeakLimiter l;
      Prepare(l, 48000.0, ceilingDb, kLimiterSamplePeak);
      std::vector<double> in = Bursts(seed, 48000);
      // Other seeds on the right put its peaks at other times, so the shared gain must satisfy
      // both channels.
      std::vector<double> right = Bursts(seed + 100, 48000);
      const std::vector<double> out = RunLimiter(l, in, &right);
      const double ceiling = std::pow(10.0, ceilingDb / 20.0);
      EXPECT_LE(MaxAbs(out), ceiling * (1.0 + 1e-12)) << ceilingDb << " seed " << seed;
      EXPECT_LE(MaxAbs(right), ceiling * (1.0 + 1e-12)) << ceilingDb << " seed " << seed;
    }
  }
}

TEST(PeakLimiter, LonePeakIsBroughtExactlyToTheCeiling)
{
  PeakLimiter l;
  Prepare(l, 48000.0, -6.0, kLimiterSamplePeak);
  std::vector<double> in(1000, 0.0);
  in[300] = 1.0;
  const std::vector<double> out = RunLimiter(l, in);
  const double ceiling = std::pow(10.0, -6.0 / 20.0);
  // The peak of frame 300 leaves at 300 + 127 = 427, at 10^-0.3 = 0.501.
  EXPECT_NEAR(out[427], ceiling, 1e-12);
  // The gain ramps down before the peak and back up after it, within the window.
  EXPECT_LT(MaxAbs(out), ceiling * (1.0 + 1e-12));
}

TEST(PeakLimiter, TruePeakModeHoldsTheCeilingOnTheTruePeak)
{
  for (double rate : {48000.0, 96000.0}) {
    for (double ceilingDb : {-1.0, -6.0}) {
      PeakLimiter l;
      Prepare(l, rate, ceilingDb, kLimiterTruePeak);
      std::vector<double> in = Bursts(11, 48000, rate);
      // Add tones whose peaks fall between samples.
      const std::vector<double> tone =
          rate <= 48000.0 ? Sine(rate, rate / 4.0, 1.5, 4000, kPi / 4.0) : Sine(rate, rate / 8.0, 1.5, 4000, kPi / 8.0);
      // At rate / 4 and 45 degrees the samples reach only 1.5 * 0.707 = 1.061, 3 dB below the
      // crest; at rate / 8 and 22.5 degrees they reach 1.386, 0.7 dB below.
      in.insert(in.end(), tone.begin(), tone.end());
      const std::vector<double> out = RunLimiter(l, in);
      // A separate detector measures the finished output, so the limiter's own detectors do not
      // judge themselves.
      TruePeakDetector meter;
      meter.Init(rate);  // the oversampling the meter uses at this rate
      for (double y : out) meter.ProcessSample(y);
      EXPECT_LE(20.0 * std::log10(meter.mPeakHold), ceilingDb + 0.05) << rate << " " << ceilingDb;
      // Limiting is not over-eager: the loud tone ends up close to the ceiling.
      EXPECT_GT(20.0 * std::log10(meter.mPeakHold), ceilingDb - 0.5) << rate << " " << ceilingDb;
    }
  }
}

TEST(PeakLimiter, OneGainForAllChannels)
{
  PeakLimiter l;
  Prepare(l, 48000.0, -6.0, kLimiterSamplePeak);
  std::vector<double> loud = Sine(48000.0, 1000.0, 1.0, 24000);
  std::vector<double> quiet = Sine(48000.0, 1000.0, 0.1, 24000);
  const std::vector<double> out = RunLimiter(l, loud, &quiet);
  // The quiet channel is far below the ceiling by itself, yet takes the loud one's gain of 0.501:
  // 0.1 becomes 0.0501.
  EXPECT_NEAR(MaxAbs(quiet, 12000), 0.1 * std::pow(10.0, -6.0 / 20.0), 1e-4);
  EXPECT_NEAR(MaxAbs(out, 12000), std::pow(10.0, -6.0 / 20.0), 1e-4);
}

TEST(PeakLimiter, GainRecoversAfterThePeakLeaves)
{
  PeakLimiter l;
  Prepare(l, 48000.0, -6.0, kLimiterSamplePeak);
  std::vector<double> in(2000, 0.25);
  in[500] = 1.0;
  const std::vector<double> out = RunLimiter(l, in);
  // Unity gain until the ramp that leads into the peak, then a dip, then unity again.
  EXPECT_NEAR(out[127 + 500 - 122], 0.25, 1e-12);
  // The peak leaves at frame 627; the gain is one at 505 and 751 and below one at 567 and 687.
  EXPECT_LT(out[127 + 500 - 60], 0.25);
  EXPECT_NEAR(out[127 + 500], std::pow(10.0, -6.0 / 20.0), 1e-12);
  EXPECT_LT(out[127 + 500 + 60], 0.25);
  EXPECT_NEAR(out[127 + 500 + 124], 0.25, 1e-12);
}

TEST(PeakLimiter, SilentCeilingGivesSilenceNotNaN)
{
  for (double ceilingDb : {-144.0, -200.0}) {
    PeakLimiter l;
    Prepare(l, 48000.0, ceilingDb, kLimiterSamplePeak);
    const std::vector<double> out = RunLimiter(l, Sine(48000.0, 1000.0, 0.5, 2000));
    // 10^(-144 / 20) is about 6.3e-8, so exact zeros show that these ceilings mute instead of
    // scaling.
    for (double y : out) ASSERT_EQ(y, 0.0);
  }
}

TEST(PeakLimiter, NonFiniteInputDoesNotPoisonTheLimiter)
{
  for (uint32_t mode : {0u, 1u}) {
    PeakLimiter l;
    Prepare(l, 48000.0, -1.0, mode);
    std::vector<double> in = Sine(48000.0, 500.0, 0.5, 4000);
    in[10] = std::numeric_limits<double>::quiet_NaN();
    in[20] = std::numeric_limits<double>::infinity();
    const std::vector<double> out = RunLimiter(l, in);
    for (double y : out) ASSERT_TRUE(std::isfinite(y));
    // Long after the bad samples the gain must be one again; an infinity kept as a peak would hold
    // it down.
    EXPECT_NEAR(out[3999], in[3999 - 127], 1e-12);
  }
}

TEST(PeakLimiter, ProcessesChannelsZeroAndOneAlwaysAndOthersOnRequest)
{
  PeakLimiter l;
  Prepare(l, 48000.0, -1.0, kLimiterSamplePeak);
  for (int n = 0; n < 300; ++n) {
    double x[PeakLimiter::kMaxChannels];
    for (int k = 0; k < PeakLimiter::kMaxChannels; ++k) x[k] = 0.1 * (k + 1);
    // A count of 1 still runs two channels. The 150 frames at six channels outlast the 127-frame
    // delay, so channel 5 has its input through at the end.
    l.ProcessFrame(x, n < 150 ? 1 : 6);
    if (n == 149) {
      EXPECT_EQ(l.mOutput[5], 0.0);
    }
  }
  EXPECT_NEAR(l.mOutput[1], 0.2, 1e-12);
  EXPECT_NEAR(l.mOutput[5], 0.6, 1e-12);
  EXPECT_EQ(l.mOutput[6], 0.0);
}

TEST(PeakLimiter, ResetKeepsTheDelayedAudio)
{
  PeakLimiter l;
  Prepare(l, 48000.0, -1.0, kLimiterSamplePeak);
  std::vector<double> in = Sine(48000.0, 300.0, 0.5, 1000);
  std::vector<double> out(1000);
  for (int n = 0; n < 1000; ++n) {
    if (n == 500) l.Reset();
    double x[PeakLimiter::kMaxChannels] = {in[n], in[n]};
    l.ProcessFrame(x, 2);
    out[n] = l.mOutput[0];
  }
  // Frame 500 returns in[373], fed before the reset; a cleared delay would give zeros up to frame
  // 626.
  for (int n = 500; n < 1000; ++n) ASSERT_NEAR(out[n], in[n - 127], 1e-15);
}
