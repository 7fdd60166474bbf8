// The block processing against a reference model (tests/support/reference/RefMeterBlock.h):
// the former frame loop (every channel slot visited in every frame, the weighting filters
// sample by sample, the former limiter frame by frame with its per-sample true-peak detectors,
// and the engine's former per-frame path with its per-sample true-peak detectors, peak meters
// and the sliding peak level taken through the logarithm), with an engine, a limiter and
// weighting filters of its own that the meter's set-up code sets up from the meter's settings
// (the limiter's set-up from its settings the model derives itself). Outputs, the whole engine
// state, the limiter's latency, gain alignment and state and the filters' states must agree bit
// for bit, under every instruction-set build, over several channel configurations, rates, modes,
// signals (silence, bursts, NaN, infinities, denormals) and host buffers shared between inputs
// and outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

#include "tests/plugin/MeterTestUtil.h"
#include "tests/support/reference/EngineState.h"
#include "tests/support/reference/IsaParam.h"
#include "tests/support/reference/RefMeterBlock.h"

namespace {

using metertest::Buffers;
using metertest::MakeMeter;

// The connected inputs and outputs of a plug-in, counted from the first.
int ConnectedInputs(const Korvanelle& k) {
  int n = 0;
  for (int c = 0; c < k.NInChannels(); ++c) n += k.IsInputConnected(c) ? 1 : 0;
  return n;
}
int ConnectedOutputs(const Korvanelle& k) {
  int n = 0;
  for (int c = 0; c < k.NOutChannels(); ++c) n += k.IsOutputConnected(c) ? 1 : 0;
  return n;
}

// The meter's engine, limiter and weighting filters against the model's.
void ExpectSameState(const Meter& meter, ref::RefMeterBlock& model, const char* where) {
  const Meter::Measurement& m = meter.Measured();
  ASSERT_TRUE(ref::SameEngineState(*m.engine, model.Engine(), false)) << where;
  const ref::RefLimiter& limiter = model.Limiter();
  ASSERT_EQ(m.limiter.GetLatency(), limiter.GetLatency()) << where;
  ASSERT_EQ(m.limiter.GainAlignment(), limiter.GainAlignment()) << where;
  ASSERT_EQ(0, std::memcmp(m.limiter.mOutput, limiter.mOutput, sizeof limiter.mOutput)) << where;
  for (int c = 0; c < Meter::kNumChannels; ++c) {
    const TruePeakDetector& p = m.limiter.mDetectors[c];
    const ref::RefTruePeakDetector& q = limiter.mDetectors[c];
    ASSERT_TRUE(ref::SameBits(p.mPeak, q.mPeak) && ref::SameBits(p.mPeakHold, q.mPeakHold) &&
                ref::SameBits(p.mPeakHoldOut, q.mPeakHoldOut) && p.WritePos() == q.mWritePos &&
                std::memcmp(p.RawHistory(), q.mHistory, sizeof(double) * kTruePeakTaps) == 0)
        << where << ": limiter detector " << c;
    for (int q2 = 0; q2 < 2; ++q2) {
      const KFilterSection& u = m.weighting[c].KSection(q2);
      const KFilterSection& v = model.Weighting(c).KSection(q2);
      ASSERT_TRUE(ref::SameBits(u.y1, v.y1) && ref::SameBits(u.y2, v.y2) && ref::SameBits(u.x1, v.x1) &&
                  ref::SameBits(u.x2, v.x2))
          << where << ": weighting of channel " << c;
    }
    for (int n = 1; n <= 10; ++n) {
      const BiquadFilter& u = m.weighting[c].Biquad(n);
      const BiquadFilter& v = model.Weighting(c).Biquad(n);
      ASSERT_TRUE(ref::SameBits(u.y1, v.y1) && ref::SameBits(u.y2, v.y2) && ref::SameBits(u.x1, v.x1) &&
                  ref::SameBits(u.x2, v.x2))
          << where << ": weighting section " << n << " of channel " << c;
    }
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
  int shared = 0;        // host buffers: 0 separate, 1 each output its own input, 2 the next input
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.instanceChannels << " channels, " << c.rate << " Hz, config " << c.channelConfig << ", routing "
      << c.routing << ", limiter " << c.limiter << ", true peak " << c.truePeak << ", gate " << c.gate
      << ", weighting " << c.weighting << ", play " << c.play << ", pre-gain " << c.preGainDb << " dB, signal "
      << static_cast<int>(c.signal) << ", block " << c.block << ", later config " << c.laterConfig
      << ", shared buffers " << c.shared;
}

class ProcessReferenceTest : public ::testing::TestWithParam<std::tuple<kvsimd::Isa, Case>> {
protected:
  void SetUp() override { metertest::UseTempSettingsRoot(); }
};

TEST_P(ProcessReferenceTest, MatchesTheFormerFrameLoop) {
  const auto& [isa, c] = GetParam();
  KV_FORCE_ISA_OR_SKIP(isa);
  auto a = MakeMeter(c.instanceChannels, c.rate);
  metertest::SetParam(*a, kChannelConfig, c.channelConfig);
  metertest::SetParam(*a, kChannelRouting, c.routing);
  metertest::SetParam(*a, kEnableLimiter, c.limiter);
  metertest::SetParam(*a, kTruePeak_mode, c.truePeak);
  metertest::SetParam(*a, kGate_mode, c.gate);
  metertest::SetParam(*a, kWFilterMode, c.weighting);
  metertest::SetParam(*a, kPreGain, c.preGainDb);
  metertest::SetParam(*a, kPlay, c.play);
  // Every part of the measurement from a DSP set-up with these settings (a new sample rate and
  // back), so that the model, set up as that start sets up, starts where the meter does.
  a->SetSampleRate(c.rate == 48000.0 ? 44100.0 : 48000.0);
  a->Reset();
  a->SetSampleRate(c.rate);
  a->Reset();
  const Meter& meter = a->GetMeter();
  ASSERT_EQ(meter.SampleRate(), c.rate);
  ref::RefMeterBlock model(meter.Settings(), c.rate);
  Buffers ba(c.instanceChannels, c.block), bb(c.instanceChannels, c.block);
  for (Buffers* buffers : {&ba, &bb}) {
    for (int ch = 0; ch < c.instanceChannels && c.shared != 0; ++ch) {
      const int from = c.shared == 1 ? ch : (ch + 1) % c.instanceChannels;
      buffers->outPtr[static_cast<std::size_t>(ch)] = buffers->inPtr[static_cast<std::size_t>(from)];
    }
  }
  const long frames = static_cast<long>(c.rate * 0.6);
  std::vector<uint32_t> state(static_cast<std::size_t>(c.instanceChannels));
  for (int ch = 0; ch < c.instanceChannels; ++ch) state[static_cast<std::size_t>(ch)] = 0x9E3779B9u * (ch + 1);
  bool switched = false;
  for (long start = 0; start < frames; start += c.block) {
    if (c.laterConfig >= 0 && !switched && start >= frames / 2) {
      metertest::SetParam(*a, kChannelConfig, c.laterConfig);
      switched = true;
      // The new configuration restarted the measurement as the reset command does.
      model.Start(kStartOnResetCommand);
    }
    for (int ch = 0; ch < c.instanceChannels; ++ch) {
      for (int i = 0; i < c.block; ++i) {
        const double v = SampleOf(c.signal, ch, start + i, state[static_cast<std::size_t>(ch)]);
        ba.in[static_cast<std::size_t>(ch)][static_cast<std::size_t>(i)] = v;
        bb.in[static_cast<std::size_t>(ch)][static_cast<std::size_t>(i)] = v;
      }
    }
    const int records = meter.History().Count();
    a->ProcessAudioBlock(ba.inPtr.data(), ba.outPtr.data(), c.block);
    // The model measures as the meter decided for this block.
    model.ProcessBlock(bb.inPtr.data(), bb.outPtr.data(), c.block, ConnectedInputs(*a), ConnectedOutputs(*a),
                       meter.Measured().measuring);
    // A history record after the frames takes the peaks since the last one and clears them.
    if (meter.History().Count() != records) model.ClearSinceTick();
    for (int ch = 0; ch < c.instanceChannels; ++ch) {
      ASSERT_EQ(0, std::memcmp(ba.outPtr[static_cast<std::size_t>(ch)], bb.outPtr[static_cast<std::size_t>(ch)],
                               sizeof(double) * static_cast<std::size_t>(c.block)))
          << "output channel " << ch << " of the block at frame " << start;
    }
    if ((start / c.block) % 16 == 0) ExpectSameState(meter, model, "during");
  }
  ExpectSameState(meter, model, "at the end");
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
    // Blocks longer than a pass of the block processing, host buffers shared.
    {8, 48000.0, 9, 0, 1, 1, 3, 1, 1, 2.0, kBursts, 1500, -1, 2},
    {2, 44100.0, 0, 1, 1, 0, 3, 1, 1, 0.0, kNoise, 1025, -1, 1},
    {8, 96000.0, 5, 5, 1, 1, 1, 1, 1, -3.0, kNonFinite, 700, -1, 2},
    {8, 48000.0, 9, 0, 1, 1, 3, 1, 0, 0.0, kNoise, 512, -1, 2},  // play off
};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<kvsimd::Isa, Case>>& info) {
  return std::string(kvsimd::IsaName(std::get<0>(info.param))) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, ProcessReferenceTest,
                         ::testing::Combine(::testing::ValuesIn(kvsimd::kAllIsas), ::testing::ValuesIn(kCases)),
                         CaseName);

}  // namespace
