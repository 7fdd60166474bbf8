// The block processing against a reference model: the straightforward frame loop (every
// channel slot visited in every frame, the peak meters stepped and the sliding peak level
// taken through the logarithm) run on a second instance with the same settings. Outputs and
// every reading must agree bit for bit, over several channel configurations, rates, modes
// and signals (silence, bursts, NaN, infinities, denormals).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/ChannelRouting.h"
#include "dsp/LoudnessLevels.h"
#include "tests/plugin/MeterTestUtil.h"

namespace {

using metertest::Buffers;
using metertest::MakeMeter;

// The peak meter step as a plain copy.
void RefStep(PeakBallistics& m, double x) {
  if (x > m.mPeakMax) m.mPeakMax = x;
  if (x > m.mLevelMax) m.mLevelMax = x;
  m.mLevel = x + (m.mLevel - x) * (x > m.mLevel ? m.mAttack : m.mRelease);
  if (x > m.mHeld) {
    m.mHeld = x + (m.mHeld - x) * m.mHoldAttack;
    m.mHoldCounter = 0;
    m.mHoldState = PeakBallistics::kHolding;
    return;
  }
  if (m.mHoldState == PeakBallistics::kHolding) {
    const int32_t old = m.mHoldCounter;
    if (m.mHoldCounter < 0x7fffffff) m.mHoldCounter += 1;
    if (old >= m.mHoldLength) m.mHoldState = PeakBallistics::kReleasing;
  }
  if (m.mHoldState == PeakBallistics::kReleasing) m.mHeld = x + (m.mHeld - x) * m.mHoldRelease;
}

bool Enabled(const ChannelConfigRow* row, int i) { return row != nullptr && row->channelEnabled[i]; }

void RefProcessPeaks(LoudnessEngine& e, const double s[kMaxChannels], const ChannelConfigRow* row,
                     int truePeakMode) {
  double framePeak = 0.0;
  for (int i = 0; i < kMaxChannels; ++i) {
    if (!Enabled(row, i)) continue;
    const double a = std::fabs(s[i]);
    if (a > framePeak) framePeak = a;
  }
  double frameLevelAmplitude = framePeak;
  if (truePeakMode != 0) {
    for (int i = 0; i < kMaxChannels; ++i) {
      if (Enabled(row, i)) e.mTruePeak[i].ProcessSample(s[i]);
    }
    double tp = 0.0;
    for (const TruePeakDetector& d : e.mTruePeak) {
      if (d.mPeak > tp) tp = d.mPeak;
    }
    frameLevelAmplitude = tp;
  }
  e.mFramePeak = framePeak;
  if (framePeak > e.mFramePeakMax) e.mFramePeakMax = framePeak;
  if (framePeak > e.mFramePeakMaxOut) e.mFramePeakMaxOut = framePeak;
  e.mSlidingPeak.Update(kv::AmplitudeLevel(frameLevelAmplitude));
  for (int i = 0; i < kMaxChannels; ++i) {
    if (!Enabled(row, i)) continue;
    RefStep(e.mPeakMeters[i], truePeakMode != 0 ? e.mTruePeak[i].mPeak : std::fabs(s[i]));
  }
}

// The frame part of the block processing (channels and frames), as a plain copy.
void RefFrames(Korvanelle& k, double** inputs, double** outputs, int nFrames) {
  constexpr int kNumChannels = Korvanelle::kNumChannels;
  int nIn = 0;
  for (int c = 0; c < k.NInChannels(); ++c) nIn += k.IsInputConnected(c) ? 1 : 0;
  int nOut = 0;
  for (int c = 0; c < k.NOutChannels(); ++c) nOut += k.IsOutputConnected(c) ? 1 : 0;
  const ChannelConfigRow* configRow = ChannelConfigRowAt(k.mChannelConfig);
  if (!configRow) configRow = ChannelConfigRowAt(0);
  const ChannelConfigRow row = *configRow;
  double* in[kNumChannels] = {};
  double* out[kNumChannels] = {};
  for (int c = 0; c < std::min(nIn, kNumChannels); ++c) in[c] = inputs ? inputs[c] : nullptr;
  for (int c = 0; c < std::min(nOut, kNumChannels); ++c) out[c] = outputs ? outputs[c] : nullptr;
  int nSelected = 0;
  for (int c = 0; c < kNumChannels; ++c) nSelected += row.channelEnabled[c] ? 1 : 0;

  const bool play = k.mPlay != 0;
  const bool limit = k.mEnableLimiter != 0;
  const bool dial = k.mGateMode == 3;
  const double* weights = RoutingWeightsRow(k.mWFilterMode, k.mChannelRouting);
  const double gain = k.mPreGainLinear;
  LoudnessEngine& e = *k.mLoudnessEngine;
  for (int i = 0; i < nFrames; ++i) {
    double x[kNumChannels];
    double y[kNumChannels];
    for (int c = 0; c < kNumChannels; ++c) x[c] = in[c] ? in[c][i] : 0.0;
    if (!play) {
      std::copy(x, x + kNumChannels, y);
    } else {
      double s[kNumChannels];
      for (int c = 0; c < kNumChannels; ++c) {
        if (row.channelEnabled[c]) {
          s[c] = x[c] * gain;
          y[c] = s[c];
        } else {
          s[c] = 0.0;
          y[c] = x[c];
        }
      }
      if (limit) {
        k.mPeakLimiter.ProcessFrame(s, nSelected);
        for (int c = 0; c < kNumChannels; ++c) {
          s[c] = k.mPeakLimiter.mOutput[c];
          if (row.channelEnabled[c]) y[c] = s[c];
        }
      }
      RefProcessPeaks(e, s, &row, k.mTruePeakMode);
      double d = 0.0;
      if (dial && nSelected > 0) {
        for (int c = 0; c < kNumChannels; ++c) d += row.channelEnabled[c] ? s[c] : 0.0;
        d /= nSelected;
      }
      double r[kNumChannels];
      for (int c = 0; c < kNumChannels; ++c) {
        const double w = row.channelEnabled[c] ? k.mWeightingFilters[c].ProcessSample(s[c]) : s[c];
        r[c] = weights ? w * weights[c] : w;
      }
      e.ProcessFrame(r, &row, k.mTruePeakMode, k.mMeasuring, d);
    }
    for (int c = 0; c < kNumChannels; ++c) {
      if (out[c]) out[c][i] = y[c];
    }
  }
}

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every reading of the engine and the filter and limiter states that feed it.
void ExpectSameReadings(Korvanelle& a, Korvanelle& b, const char* where) {
  LoudnessEngine& x = *a.mLoudnessEngine;
  LoudnessEngine& y = *b.mLoudnessEngine;
  const double ax[] = {x.mFramePeak, x.mFramePeakMax, x.mFramePeakMaxOut, x.mPLR, x.mPSR,
                       x.mPSRMin, x.mPsrFollower, x.mMomentary.mMeanPower, x.mMomentary.mMaxPower,
                       x.mShortTerm.mMeanPower, x.mShortTerm.mMaxPower, x.mIntegrator.mIntegrated,
                       x.mDialogGate.mGatedPower, x.LargestTruePeakHold(), x.mSlidingPeak.Read(),
                       x.LargestTruePeakHoldOut()};
  const double bx[] = {y.mFramePeak, y.mFramePeakMax, y.mFramePeakMaxOut, y.mPLR, y.mPSR,
                       y.mPSRMin, y.mPsrFollower, y.mMomentary.mMeanPower, y.mMomentary.mMaxPower,
                       y.mShortTerm.mMeanPower, y.mShortTerm.mMaxPower, y.mIntegrator.mIntegrated,
                       y.mDialogGate.mGatedPower, y.LargestTruePeakHold(), y.mSlidingPeak.Read(),
                       y.LargestTruePeakHoldOut()};
  for (std::size_t i = 0; i < std::size(ax); ++i)
    EXPECT_TRUE(Same(ax[i], bx[i])) << where << " reading " << i << ": " << ax[i] << " vs " << bx[i];
  EXPECT_EQ(x.mDialogPresent, y.mDialogPresent) << where;
  for (int c = 0; c < kMaxChannels; ++c) {
    const PeakBallistics& p = x.mPeakMeters[c];
    const PeakBallistics& q = y.mPeakMeters[c];
    EXPECT_TRUE(Same(p.mLevel, q.mLevel) && Same(p.mHeld, q.mHeld) && Same(p.mPeakMax, q.mPeakMax) &&
                Same(p.mLevelMax, q.mLevelMax) && p.mHoldCounter == q.mHoldCounter &&
                p.mHoldState == q.mHoldState)
        << where << " meter " << c;
    EXPECT_TRUE(Same(x.mTruePeak[c].mPeak, y.mTruePeak[c].mPeak) &&
                Same(x.mTruePeak[c].mPeakHold, y.mTruePeak[c].mPeakHold))
        << where << " true peak " << c;
  }
}

enum Signal { kNoise, kSilence, kBursts, kNonFinite, kDenormal };

// Sample i of channel c: noise and a tone at about -20 dBFS, with the extras of the signal.
double SampleOf(Signal sig, int c, long i, uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  const double noise = (static_cast<double>(state) / 4294967295.0) * 2.0 - 1.0;
  const double v = 0.1 * std::sin(0.05 * static_cast<double>(i) + c) + 0.12 * noise;
  switch (sig) {
    case kSilence: return (i / 3000) % 2 == 0 ? 0.0 : v;  // stretches of exact silence
    case kBursts: return (i % 4000) < 200 ? 8.0 * v : 0.001 * v;  // over full scale, then quiet
    case kNonFinite:
      if (i % 997 == 5) return std::numeric_limits<double>::quiet_NaN();
      if (i % 1499 == 7) return (c % 2 ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
      return v;
    case kDenormal: return (i / 2000) % 2 == 0 ? 1e-310 * noise : v;
    default: return v;
  }
}

struct Case {
  int instanceChannels;
  double rate;
  int channelConfig;  // row index
  int routing;
  int limiter;
  int truePeak;
  int gate;
  int weighting;
  int play;
  double preGainDb;
  Signal signal;
  int block;
  int laterConfig = -1;  // the row chosen halfway through, if any
};

class ProcessReferenceTest : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override { metertest::UseTempSettingsRoot(); }
};

TEST_P(ProcessReferenceTest, MatchesThePlainFrameLoop) {
  const Case& c = GetParam();
  auto a = MakeMeter(c.instanceChannels, c.rate);
  auto b = MakeMeter(c.instanceChannels, c.rate);
  for (Korvanelle* k : {a.get(), b.get()}) {
    metertest::SetParam(*k, kChannelConfig, c.channelConfig);
    metertest::SetParam(*k, kChannelRouting, c.routing);
    metertest::SetParam(*k, kEnableLimiter, c.limiter);
    metertest::SetParam(*k, kTruePeak_mode, c.truePeak);
    metertest::SetParam(*k, kGate_mode, c.gate);
    metertest::SetParam(*k, kWFilterMode, c.weighting);
    metertest::SetParam(*k, kPreGain, c.preGainDb);
    metertest::SetParam(*k, kPlay, c.play);
  }
  Buffers ba(c.instanceChannels, c.block), bb(c.instanceChannels, c.block);
  const long frames = static_cast<long>(c.rate * 0.6);
  std::vector<uint32_t> state(static_cast<std::size_t>(c.instanceChannels));
  for (int ch = 0; ch < c.instanceChannels; ++ch) state[static_cast<std::size_t>(ch)] = 0x9E3779B9u * (ch + 1);
  bool switched = false;
  for (long start = 0; start < frames; start += c.block) {
    if (c.laterConfig >= 0 && !switched && start >= frames / 2) {
      for (Korvanelle* k : {a.get(), b.get()}) metertest::SetParam(*k, kChannelConfig, c.laterConfig);
      switched = true;
    }
    for (int ch = 0; ch < c.instanceChannels; ++ch) {
      for (int i = 0; i < c.block; ++i) {
        const double v = SampleOf(c.signal, ch, start + i, state[static_cast<std::size_t>(ch)]);
        ba.in[static_cast<std::size_t>(ch)][static_cast<std::size_t>(i)] = v;
        bb.in[static_cast<std::size_t>(ch)][static_cast<std::size_t>(i)] = v;
      }
    }
    const int records = a->mHistory.Count();
    a->ProcessAudioBlock(ba.inPtr.data(), ba.outPtr.data(), c.block);
    // The reference instance measures as the processed one decided for this block.
    b->mMeasuring = a->mMeasuring;
    RefFrames(*b, bb.inPtr.data(), bb.outPtr.data(), c.block);
    // A history record after the frames takes the peaks since the last one and clears them.
    if (a->mHistory.Count() != records) {
      b->mLoudnessEngine->mFramePeakMaxOut = 0.0;
      for (TruePeakDetector& d : b->mLoudnessEngine->mTruePeak) d.mPeakHoldOut = 0.0;
    }
    for (int ch = 0; ch < c.instanceChannels; ++ch) {
      ASSERT_EQ(0, std::memcmp(ba.out[static_cast<std::size_t>(ch)].data(),
                               bb.out[static_cast<std::size_t>(ch)].data(),
                               sizeof(double) * static_cast<std::size_t>(c.block)))
          << "output channel " << ch << " of the block at frame " << start;
    }
    if ((start / c.block) % 16 == 0) ExpectSameReadings(*a, *b, "during");
  }
  ExpectSameReadings(*a, *b, "at the end");
}

// Rows: 0 Stereo, 2 Right only (a gap at channel 0), 5 3.1/4.0, 9 7.1/8.0, 11 all ten.
// Weighting 0 Off, 1 K, 2 A, 5 M; gate 0 none, 1 G8, 3 dialogue.
const Case kCases[] = {
    {8, 192000.0, 9, 0, 1, 1, 3, 1, 1, 0.0, kNoise, 512},
    {8, 192000.0, 9, 0, 0, 1, 3, 1, 1, 0.0, kBursts, 512},
    {8, 48000.0, 9, 0, 1, 1, 3, 1, 1, 0.0, kNoise, 512},
    {8, 48000.0, 9, 0, 0, 0, 1, 2, 1, 3.0, kNonFinite, 480},
    {2, 44100.0, 0, 1, 1, 1, 3, 1, 1, 0.0, kSilence, 256},
    {2, 44100.0, 2, 1, 0, 1, 1, 5, 1, -6.0, kBursts, 100},
    {2, 96000.0, 0, 1, 1, 0, 0, 0, 1, 0.0, kDenormal, 333},
    {6, 96000.0, 5, 5, 0, 1, 3, 1, 1, 0.0, kNonFinite, 512},
    {10, 48000.0, 11, 0, 1, 1, 3, 1, 1, 0.0, kBursts, 64},
    {2, 48000.0, 9, 0, 0, 1, 3, 1, 1, 0.0, kNoise, 512},   // fewer inputs than measured channels
    {8, 192000.0, 0, 1, 1, 1, 1, 1, 1, 0.0, kNoise, 512},  // channels passed through
    {8, 48000.0, 9, 0, 1, 1, 3, 1, 0, 0.0, kNonFinite, 512},  // play off
    // Fewer channels measured halfway through: the others' detectors keep their last peaks.
    {8, 48000.0, 9, 0, 0, 1, 3, 1, 1, 0.0, kBursts, 512, 2},
    {8, 192000.0, 11, 0, 1, 1, 1, 1, 1, 0.0, kNoise, 512, 0},
};

INSTANTIATE_TEST_SUITE_P(Configurations, ProcessReferenceTest, ::testing::ValuesIn(kCases));

}  // namespace
