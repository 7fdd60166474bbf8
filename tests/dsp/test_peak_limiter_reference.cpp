// The limiter, frame by frame and in blocks, compared sample for sample with the reference
// model of the former limiter (tests/support/reference/RefPeakLimiter.h), whose set-up the
// model derives from the settings itself. The fast limiter shares the glide between the
// channels that run together, scans with vector maxima and finds the frame peaks of a stretch
// with the block true-peak detectors; its latency and gain alignment must be the model's, its
// output and its detectors the same to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/PeakLimiter.h"
#include "tests/support/reference/IsaParam.h"
#include "tests/support/reference/RefPeakLimiter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Bursts and noise go above full scale, the inter-sample sine hides its crest between samples, and
// kNonFinite mixes NaN, infinities and extreme magnitudes into a sine.
enum class Signal { kBursts, kNoise, kInterSampleSine, kSilence, kNonFinite };

// Sample n of channel k of a signal.
class Generator {
 public:
  explicit Generator(unsigned seed) : mRng(seed) {}

  // All channels draw from one random sequence, so a random sample depends on the draws before it.
  // Samples must be asked for frame by frame, channel by channel, and each just once; the same
  // value then goes to both limiters.
  double Next(Signal s, int k, long n, double rate)
  {
    switch (s) {
      case Signal::kBursts: {
        // Each channel counts down its own burst and draws a new one at zero, so the channels'
        // bursts start and end apart. The count outlives a stretch of another signal.
        if (mBurstLeft[k] <= 0) {
          mBurstLeft[k] = 1 + static_cast<int>(mU(mRng) * 600);
          // About three bursts in ten are silent; the others reach up to twice full scale.
          mLevel[k] = mU(mRng) < 0.3 ? 0.0 : 2.0 * mU(mRng);
          // The highest frequency, 50 + 0.4 * rate, stays below half the rate: 19250 Hz at 48000.
          mHz[k] = 50.0 + mU(mRng) * 0.4 * rate;
        }
        --mBurstLeft[k];
        return mLevel[k] * std::sin(2.0 * kPi * mHz[k] * n / rate + k);
      }
      case Signal::kNoise:
        return 1.5 * (2.0 * mU(mRng) - 1.0);
      case Signal::kInterSampleSine:
        // On channel 0 the samples sit at 45 degrees and reach 1.2 * 0.707 = 0.849, under the -1
        // dB ceiling of 0.891, while the crest of 1.2 is over it. A sample peak therefore misses
        // what a true peak catches.
        return 1.2 * std::sin(2.0 * kPi * (rate / 4.0) * n / rate + kPi / 4.0 + 0.1 * k);
      case Signal::kSilence:
        return 0.0;
      case Signal::kNonFinite: {
        // One draw picks the kind: the first four hundredths give, in turn, a NaN, an infinity, a
        // huge finite value and a subnormal. Odd channels take the infinity and the huge value
        // with a negative sign.
        const double u = mU(mRng);
        if (u < 0.01) return std::numeric_limits<double>::quiet_NaN();
        if (u < 0.02) return (k & 1) ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        if (u < 0.03) return (k & 1) ? -1e300 : 1e300;
        if (u < 0.04) return 1e-310;
        return 0.9 * std::sin(2.0 * kPi * 997.0 * n / rate);
      }
    }
    return 0.0;
  }

 private:
  std::mt19937 mRng;
  std::uniform_real_distribution<double> mU{0.0, 1.0};
  // Zero, so that the first burst sample of a channel draws a burst.
  int mBurstLeft[PeakLimiter::kMaxChannels] = {};
  double mLevel[PeakLimiter::kMaxChannels] = {};
  double mHz[PeakLimiter::kMaxChannels] = {};
};

// What happens at the start of a stretch of frames.
enum class Action { kNone, kCeiling, kPeakMode, kWindow, kReset, kResetDetectors, kInit, kInitOnly };

// The action is applied before the first frame. Its value is a ceiling in dB, a peak mode or a
// look-ahead factor, and is unused by the other actions.
struct Stretch {
  long frames;
  Signal signal;
  int channels;  // passed to ProcessFrame
  Action action = Action::kNone;
  double value = 0.0;
};

struct Setup {
  double rate;
  uint32_t mode;
  std::vector<Stretch> stretches;
};

// The settings in force during a run. An action changes one member and all are then configured
// again, so earlier changes persist.
struct Settings {
  double ceilingDb = -1.0;
  uint32_t mode = kLimiterTruePeak;
  uint32_t factor = 61;
};

template <class L>
void ConfigureAs(L& l, const Settings& s)
{
  PeakLimiterSettings settings;
  settings.ceilingDb = s.ceilingDb;
  settings.outputLevelDb = s.ceilingDb;
  settings.lookaheadFactor = s.factor;
  settings.peakMode = s.mode;
  l.Configure(settings);
}

template <class L>
void Prepare(L& l, double rate, const Settings& s)
{
  l.Init(rate, 122, 1, 1);
  ConfigureAs(l, s);
  l.Reset();
}

// Frames of a stretch for the block form, channel by channel, and each frame's expected
// output.
struct BlockFrames {
  // in and out are indexed by channel, then frame, as ProcessBlock takes them; expected by frame,
  // then channel, as the model produces it.
  std::vector<std::vector<double>> in, out;
  std::vector<std::array<double, PeakLimiter::kMaxChannels>> expected;
};

// frameByFrame: ProcessFrame for every frame; else ProcessBlock over runs of several lengths.
void RunAndCompare(const Setup& setup, bool frameByFrame = true)
{
  ref::RefLimiter expected;
  PeakLimiter actual;
  Settings settings;
  settings.mode = setup.mode;
  Prepare(expected, setup.rate, settings);
  Prepare(actual, setup.rate, settings);
  // Seeded from rate and mode, so a failing case repeats exactly.
  Generator gen(static_cast<unsigned>(setup.rate) + setup.mode);
  // Counts on across stretches, which keeps the tones' phase running through a change of settings.
  long n = 0;
  for (size_t s = 0; s < setup.stretches.size(); ++s) {
    const Stretch& st = setup.stretches[s];
    switch (st.action) {
      case Action::kNone:
        break;
      case Action::kCeiling:
        settings.ceilingDb = st.value;
        ConfigureAs(expected, settings);
        ConfigureAs(actual, settings);
        break;
      case Action::kPeakMode:
        settings.mode = static_cast<uint32_t>(st.value);
        ConfigureAs(expected, settings);
        ConfigureAs(actual, settings);
        break;
      case Action::kWindow:
        settings.factor = static_cast<uint32_t>(st.value);
        ConfigureAs(expected, settings);
        ConfigureAs(actual, settings);
        break;
      case Action::kReset:
        expected.Reset();
        actual.Reset();
        break;
      case Action::kResetDetectors:
        expected.ResetDetectors();
        actual.ResetDetectors();
        break;
      case Action::kInit:
        Prepare(expected, setup.rate, settings);
        Prepare(actual, setup.rate, settings);
        break;
      case Action::kInitOnly:  // set up again, running on without new settings
        expected.Init(setup.rate, 122, 1, 1);
        actual.Init(setup.rate, 122, 1, 1);
        break;
    }
    // Checked before any frame of the stretch: a wrong delay would otherwise show only as
    // differing samples.
    ASSERT_EQ(actual.GetLatency(), expected.GetLatency()) << "stretch " << s;
    ASSERT_EQ(actual.GainAlignment(), expected.GainAlignment()) << "stretch " << s;
    if (!frameByFrame) {
      // Run lengths around 256 and very short ones shift the block borders. A 3000-frame stretch
      // takes all eight (2088 frames), then 300, 1, 17 and a last run cut to 594.
      const long lengths[] = {300, 1, 17, 1000, 2, 255, 256, 257};
      for (long i = 0, run = 0; i < st.frames; ++run) {
        const long len = std::min(lengths[run % 8], st.frames - i);
        BlockFrames b;
        b.in.assign(PeakLimiter::kMaxChannels, std::vector<double>(static_cast<size_t>(len)));
        // The filler -5.0 makes an output sample that was left unwritten stand out.
        b.out.assign(PeakLimiter::kMaxChannels, std::vector<double>(static_cast<size_t>(len), -5.0));
        for (long f = 0; f < len; ++f, ++n) {
          double x[PeakLimiter::kMaxChannels];
          for (int k = 0; k < PeakLimiter::kMaxChannels; ++k) {
            x[k] = gen.Next(st.signal, k, n, setup.rate);
            b.in[static_cast<size_t>(k)][static_cast<size_t>(f)] = x[k];
          }
          // mOutput holds one frame at a time, so the model's frames are copied before the next
          // overwrites them.
          expected.ProcessFrame(x, st.channels);
          std::array<double, PeakLimiter::kMaxChannels> e;
          std::copy(expected.mOutput, expected.mOutput + PeakLimiter::kMaxChannels, e.begin());
          b.expected.push_back(e);
        }
        const double* in[PeakLimiter::kMaxChannels];
        double* out[PeakLimiter::kMaxChannels];
        for (int k = 0; k < PeakLimiter::kMaxChannels; ++k) {
          in[k] = b.in[static_cast<size_t>(k)].data();
          out[k] = b.out[static_cast<size_t>(k)].data();
        }
        actual.ProcessBlock(in, out, st.channels, static_cast<int>(len));
        // Counts below 2 still process two channels, and only the processed channels' buffers are
        // compared.
        const int processed = std::clamp(st.channels, 2, PeakLimiter::kMaxChannels);
        for (long f = 0; f < len; ++f) {
          // Bits are compared, not values, which also tells -0.0 from 0.0.
          for (int k = 0; k < processed; ++k)
            ASSERT_EQ(std::memcmp(&b.out[static_cast<size_t>(k)][static_cast<size_t>(f)],
                                  &b.expected[static_cast<size_t>(f)][static_cast<size_t>(k)], sizeof(double)), 0)
                << "rate " << setup.rate << " mode " << setup.mode << " stretch " << s << " frame " << n - len + f
                << " channel " << k;
        }
        // After a block mOutput must show its last frame, with the channels outside the count
        // included.
        ASSERT_EQ(std::memcmp(expected.mOutput, actual.mOutput, sizeof expected.mOutput), 0);
        for (int k = 0; k < PeakLimiter::kMaxChannels; ++k) {
          ASSERT_EQ(expected.mDetectors[k].mPeak, actual.mDetectors[k].mPeak);
          ASSERT_EQ(expected.mDetectors[k].mPeakHold, actual.mDetectors[k].mPeakHold);
          ASSERT_EQ(expected.mDetectors[k].mPeakHoldOut, actual.mDetectors[k].mPeakHoldOut);
        }
        i += len;
      }
      continue;
    }
    for (long i = 0; i < st.frames; ++i, ++n) {
      double x[PeakLimiter::kMaxChannels];
      for (int k = 0; k < PeakLimiter::kMaxChannels; ++k) x[k] = gen.Next(st.signal, k, n, setup.rate);
      expected.ProcessFrame(x, st.channels);
      actual.ProcessFrame(x, st.channels);
      // One comparison covers the whole frame; the channel loop runs only to name the channel that
      // differs.
      if (std::memcmp(expected.mOutput, actual.mOutput, sizeof expected.mOutput) != 0) {
        for (int k = 0; k < PeakLimiter::kMaxChannels; ++k)
          ASSERT_EQ(std::memcmp(&expected.mOutput[k], &actual.mOutput[k], sizeof(double)), 0)
              << "rate " << setup.rate << " mode " << setup.mode << " stretch " << s << " frame " << n
              << " channel " << k << ": " << expected.mOutput[k] << " vs " << actual.mOutput[k];
      }
      for (int k = 0; k < PeakLimiter::kMaxChannels; ++k) {
        ASSERT_EQ(expected.mDetectors[k].mPeak, actual.mDetectors[k].mPeak);
        ASSERT_EQ(expected.mDetectors[k].mPeakHold, actual.mDetectors[k].mPeakHold);
        ASSERT_EQ(expected.mDetectors[k].mPeakHoldOut, actual.mDetectors[k].mPeakHoldOut);
        // Equal bits alone would accept the same NaN in both, hence this check.
        ASSERT_TRUE(std::isfinite(actual.mOutput[k]));
      }
    }
  }
}

// A stretch of each signal at the given channel count.
std::vector<Stretch> Signals(long frames, int channels)
{
  return {{frames, Signal::kBursts, channels},
          {frames, Signal::kNoise, channels},
          {frames, Signal::kInterSampleSine, channels},
          {frames, Signal::kSilence, channels},
          {frames, Signal::kNonFinite, channels}};
}

std::vector<Stretch> operator+(std::vector<Stretch> a, const std::vector<Stretch>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(PeakLimiterReference, EverySignalRateModeAndChannelCount)
{
  const int counts[] = {2, 3, 8, 10, 1, 6};
  int c = 0;
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
    for (uint32_t mode : {kLimiterSamplePeak, kLimiterTruePeak}) {
      // Eight cases walk through six counts: 2 and 3 at 44100, 8 and 10 at 48000, 1 and 6 at
      // 96000, then 2 and 3 again.
      const int channels = counts[c++ % 6];
      SCOPED_TRACE(::testing::Message() << "rate " << rate << " mode " << mode << " channels " << channels);
      RunAndCompare({rate, mode, Signals(3000, channels)});
    }
  }
}

// The block form, frames channel by channel, against the same model frame by frame, under
// every instruction-set build.
class PeakLimiterBlockReference : public ::testing::TestWithParam<kvsimd::Isa> {};

TEST_P(PeakLimiterBlockReference, EverySignalRateModeAndChannelCount)
{
  KV_FORCE_ISA_OR_SKIP(GetParam());
  // Twelve cases meet each count twice, at two rates.
  const int counts[] = {2, 3, 8, 10, 1, 6};
  int c = 0;
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
    for (uint32_t mode : {0u, 1u, 2u}) {  // sample peak, true peak, none
      const int channels = counts[c++ % 6];
      SCOPED_TRACE(::testing::Message() << "rate " << rate << " mode " << mode << " channels " << channels);
      std::vector<Stretch> s = Signals(3000, channels);
      s.push_back({2000, Signal::kBursts, 8, Action::kCeiling, -6.0});
      s.push_back({1000, Signal::kBursts, 5, Action::kResetDetectors});
      s.push_back({static_cast<long>(0.2 * rate), Signal::kBursts, 8, Action::kWindow, 30.0});
      RunAndCompare({rate, mode, s}, false);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, PeakLimiterBlockReference, ::testing::ValuesIn(kvsimd::kAllIsas),
                         ::ref::IsaParamName);

// New settings while running: the delays glide to their new lengths (peak mode and window
// change them; the ceiling does not) and the channels that missed frames keep their own glide.
TEST(PeakLimiterReference, ConfigurationChangesWhileRunning)
{
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
    for (uint32_t mode : {kLimiterSamplePeak, kLimiterTruePeak}) {
      SCOPED_TRACE(::testing::Message() << "rate " << rate << " mode " << mode);
      // A quarter of a second, 12000 frames at 48000. Several stretches take a half, a third or a
      // quarter of it, so settings change in quick succession.
      const long glide = static_cast<long>(0.25 * rate);
      std::vector<Stretch> s = Signals(1000, 8);
      s.push_back({2000, Signal::kBursts, 8, Action::kCeiling, -6.0});
      s.push_back({glide / 2, Signal::kBursts, 8, Action::kPeakMode, mode == 0 ? 1.0 : 0.0});
      // Mode 2 drops the pre-delay: every stage glides.
      s.push_back({glide / 3, Signal::kNoise, 8, Action::kPeakMode, 2.0});
      // Channels 5 to 7 sit out these 500 frames and return in the next stretch.
      s.push_back({500, Signal::kBursts, 5, Action::kCeiling, -0.5});
      s.push_back({glide / 4, Signal::kInterSampleSine, 8, Action::kWindow, 30.0});
      s.push_back({glide / 4, Signal::kBursts, 3, Action::kPeakMode, static_cast<double>(mode)});
      s.push_back({700, Signal::kNonFinite, 10, Action::kReset});
      s.push_back({glide, Signal::kBursts, 10, Action::kWindow, 61.0});
      s.push_back({600, Signal::kNoise, 2, Action::kResetDetectors});
      s.push_back({600, Signal::kBursts, 9, Action::kCeiling, -3.0});
      // Prepared anew with the settings reached so far, so the ceiling is -3 and not the default
      // -1.
      s.push_back({1000, Signal::kBursts, 8, Action::kInit});
      s.push_back({1000, Signal::kBursts, 4, Action::kWindow, 45.0});
      // Init without Configure or Reset; the next stretch configures again, with factor 45 from
      // before and a new ceiling.
      s.push_back({800, Signal::kBursts, 8, Action::kInitOnly});
      s.push_back({800, Signal::kBursts, 8, Action::kCeiling, -2.0});
      s = s + Signals(500, 10);
      RunAndCompare({rate, mode, s});
    }
  }
}
