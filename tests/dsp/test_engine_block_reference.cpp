// The engine's block path against the reference model (the former per-frame path): after
// every block the whole state must be the same bits, under every instruction-set build, over
// rates, channel configurations, gates (with scripted and with detected speech), peak modes,
// window lengths whose hops do not divide the blocks, block lengths from 1 frame up, blocks
// while not measuring, history-tick clears and resets, signals from silence to hard-clipped
// full scale, NaN, infinities, 1e300 and denormals; and in measurement-only form, every
// result that form keeps.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

#include "dsp/ChannelRouting.h"
#include "dsp/LoudnessEngine.h"
#include "dsp/WeightingFilter.h"
#include "tests/support/reference/EngineState.h"
#include "tests/support/reference/IsaParam.h"
#include "tests/support/reference/RefEngine.h"
#include "tests/support/reference/TestSignals.h"

namespace {

enum class Feed { kBlocks, kFrames };  // the block call, or the per-frame calls

struct Case {
  double rate;
  int row;  // ChannelConfigTable row; -1: every row in turn, switching every block
  int truePeak;
  int gate;
  double momentaryMs;
  double shortTermMs;
  ref::Signal signal;
  double seconds;
  bool measurementOnly = false;
  bool scriptedSpeech = true;
  Feed feed = Feed::kBlocks;
  int weighting = -1;  // a "WFilter Mode" the engine runs itself; -1: the test's own weighted samples
  int routing = 0;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.rate << " Hz, row " << c.row << ", true peak " << c.truePeak << ", gate " << c.gate << ", windows "
      << c.momentaryMs << "/" << c.shortTermMs << " ms, " << ref::SignalName(c.signal)
      << (c.measurementOnly ? ", measurement only" : "") << (c.scriptedSpeech ? "" : ", detected speech")
      << (c.feed == Feed::kFrames ? ", per-frame calls" : "") << ", weighting " << c.weighting << ", routing "
      << c.routing;
}

// Speech on two of every three blocks, in the order the gate asks.
int ScriptedSpeech(void* context, const float*, int) {
  int& calls = *static_cast<int*>(context);
  return calls++ % 3 != 2 ? 1 : 0;
}

class EngineBlockReference : public ::testing::TestWithParam<std::tuple<kvsimd::Isa, Case>> {};

TEST_P(EngineBlockReference, MatchesThePerFramePath) {
  const auto& [isa, c] = GetParam();
  KV_FORCE_ISA_OR_SKIP(isa);
  auto a = std::make_unique<LoudnessEngine>();
  auto b = std::make_unique<LoudnessEngine>();
  a->SetMeasurementOnly(c.measurementOnly);
  a->Init(c.rate, c.shortTermMs, c.momentaryMs, c.gate);
  b->Init(c.rate, c.shortTermMs, c.momentaryMs, c.gate);
  int callsA = 0, callsB = 0;
  if (c.scriptedSpeech) {
    a->mDialogGate.SetDecisionSource(&ScriptedSpeech, &callsA);
    b->mDialogGate.SetDecisionSource(&ScriptedSpeech, &callsB);
  }
  ref::RefEngine r(*b);
  WeightingFilter filtersA[kMaxChannels], filtersB[kMaxChannels];
  const double* routing = c.weighting >= 0 ? RoutingWeightsRow(c.weighting, c.routing) : nullptr;
  for (int ch = 0; ch < kMaxChannels && c.weighting >= 0; ++ch) {
    filtersA[ch].Init(static_cast<uint32_t>(c.weighting), c.rate, 300.0, 1, 16000.0, 0);
    filtersB[ch].Init(static_cast<uint32_t>(c.weighting), c.rate, 300.0, 1, 16000.0, 0);
  }
  double squaresA[kMaxChannels] = {}, squaresB[kMaxChannels] = {};

  std::vector<ref::SignalSource> sources;
  for (int ch = 0; ch < kMaxChannels; ++ch) sources.emplace_back(c.signal, c.rate, ch);
  // Lengths from 1 frame up, none a divisor of the hops.
  const int lengths[] = {512, 1, 77, 4096, 333, 2, 1000, 257, 3, 2048};
  std::vector<double> s(static_cast<size_t>(kMaxChannels) * 4096), w(s.size());
  const long total = static_cast<long>(c.rate * c.seconds);
  long frame = 0;
  for (int blockIndex = 0; frame < total; ++blockIndex) {
    const int n = lengths[blockIndex % std::size(lengths)];
    const int rowIndex = c.row >= 0 ? c.row : blockIndex % kNumChannelConfigs;
    const ChannelConfigRow* row = &ChannelConfigTable[rowIndex];
    const ChannelList list = ChannelList::Of(row);
    // Not measuring for one block in eleven.
    const bool measuring = blockIndex % 11 != 10;
    for (int ch = 0; ch < kMaxChannels; ++ch) {
      for (int i = 0; i < n; ++i) {
        const double x = sources[static_cast<size_t>(ch)].Next();
        s[static_cast<size_t>(ch) * 4096 + i] = x;
        w[static_cast<size_t>(ch) * 4096 + i] = 0.9 * x;  // stands for the weighted sample
      }
    }
    EngineBlock block;
    for (int ch = 0; ch < kMaxChannels; ++ch) {
      block.peak[ch] = s.data() + ch * 4096;
      block.weighted[ch] = w.data() + ch * 4096;
      if (c.weighting >= 0) {
        block.weighting[ch] = &filtersA[ch];
        if (ch % 3 == 0) block.squares[ch] = &squaresA[ch];
      }
    }
    block.routing = routing;
    double frameS[kMaxChannels], frameW[kMaxChannels];
    for (int i = 0; i < n; ++i) {
      double d = 0.0;
      for (int ch = 0; ch < kMaxChannels; ++ch) {
        frameS[ch] = s[static_cast<size_t>(ch) * 4096 + i];
        frameW[ch] = w[static_cast<size_t>(ch) * 4096 + i];
        if (c.weighting >= 0 && row->channelEnabled[ch]) {
          // The block processing's weighting and routing, sample by sample.
          const double weighted = filtersB[ch].ProcessSample(frameS[ch]);
          if (ch % 3 == 0) squaresB[ch] += weighted * weighted;
          frameW[ch] = routing ? weighted * routing[ch] : weighted;
        }
        if (row->channelEnabled[ch]) d += frameS[ch];
      }
      if (list.count > 0) d /= list.count;
      r.Frame(frameS, frameW, row, c.truePeak, measuring, c.gate == kGateDialog ? d : 0.0);
      if (c.feed == Feed::kFrames) {
        a->ProcessPeaks(frameS, list, c.truePeak);
        a->ProcessFrame(frameW, list, c.truePeak, measuring, c.gate == kGateDialog ? d : 0.0);
      }
    }
    if (c.feed == Feed::kBlocks) a->ProcessBlock(block, list, n, c.truePeak, measuring);
    frame += n;

    ASSERT_TRUE(ref::SameEngineState(*a, r, c.measurementOnly)) << "after the block ending at frame " << frame;
    for (int ch = 0; ch < kMaxChannels; ++ch) {
      ASSERT_TRUE(ref::SameBits(squaresA[ch], squaresB[ch])) << "squares of channel " << ch;
      ASSERT_TRUE(ref::SameBits(filtersA[ch].KSection(0).y1, filtersB[ch].KSection(0).y1) &&
                  ref::SameBits(filtersA[ch].KSection(1).y1, filtersB[ch].KSection(1).y1) &&
                  ref::SameBits(filtersA[ch].Biquad(6).y1, filtersB[ch].Biquad(6).y1))
          << "filter state of channel " << ch;
    }
    // A history record clears the since-tick maxima; now and then the measurement restarts.
    if (blockIndex % 5 == 4) {
      a->mFramePeakMaxOut = 0.0;
      for (TruePeakDetector& d : a->mTruePeak) d.mPeakHoldOut = 0.0;
      r.ClearSinceTick();
    }
    if (blockIndex % 97 == 96) {
      a->Reset();
      r.Reset();
    }
  }
  // The readings must also have moved: the case measured something.
  if (c.signal != ref::Signal::kSilence) {
    EXPECT_GT(a->mFramePeakMax, 0.0);
  }
}

using ref::Signal;
const Case kCases[] = {
    // rate, row, true peak, gate, momentary ms, short-term ms, signal, seconds
    {48000.0, 0, 1, kGateG10, 400.0, 3000.0, Signal::kLevels, 4.0},
    {48000.0, 0, 1, kGateG10, 400.0, 3000.0, Signal::kLevels, 4.0, true},
    {48000.0, 0, 0, kGateG8, 400.0, 3000.0, Signal::kNoise, 2.0},
    {48000.0, 0, 0, kGateG8, 400.0, 3000.0, Signal::kNoise, 2.0, true},
    {48000.0, -1, 1, kGateDialog, 400.0, 3000.0, Signal::kLevels, 4.0},
    {48000.0, -1, 0, kGateDialog, 400.0, 3000.0, Signal::kNonFinite, 3.0},
    {48000.0, 11, 1, kGateDialog, 400.0, 3000.0, Signal::kClipped, 3.0, true},
    {48000.0, 0, 1, kGateDialog, 400.0, 3000.0, Signal::kNoise, 3.0, false, false},  // the speech detector
    {44100.0, 9, 1, kGateOff, 130.0, 2900.0, Signal::kImpulses, 2.0},
    {44100.0, 2, 1, kGateG10, 130.0, 2900.0, Signal::kDenormals, 2.0, true},
    {44100.0, -1, 1, kGateG10, 10.0, 60000.0, Signal::kLevels, 2.0},
    {32000.0, 5, 0, kGateDialog, 199.0, 450.0, Signal::kNoise, 3.0},
    {8000.0, -1, 1, kGateG10, 400.0, 3000.0, Signal::kLevels, 3.0},
    {48001.0, -1, 1, kGateG10, 400.0, 3000.0, Signal::kClipped, 2.0},
    {48001.0, 7, 1, kGateDialog, 400.0, 3000.0, Signal::kNonFinite, 2.0, true},
    {96000.0, 9, 1, kGateG10, 100.0, 3000.0, Signal::kLevels, 1.5},
    {96000.0, -1, 0, kGateG8, 400.0, 1000.0, Signal::kDenormals, 1.0},
    {96001.0, -1, 1, kGateG10, 400.0, 3000.0, Signal::kImpulses, 1.0},
    {192000.0, 9, 1, kGateDialog, 400.0, 3000.0, Signal::kLevels, 1.0},
    {192000.0, 11, 0, kGateG10, 400.0, 3000.0, Signal::kNonFinite, 1.0, true},
    {192000.0, -1, 1, 7, 400.0, 3000.0, Signal::kNoise, 0.5},  // a gate mode beyond the list
    {48000.0, -1, 1, kGateDialog, 400.0, 3000.0, Signal::kLevels, 1.5, false, true, Feed::kFrames},
    {96000.0, 9, 0, kGateG10, 130.0, 3000.0, Signal::kNonFinite, 1.0, false, true, Feed::kFrames},
    // The engine weights: K (in one pass with the powers up to the widest vector's channels),
    // other types, routing weights, every row in turn.
    {48000.0, 0, 1, kGateG10, 400.0, 3000.0, Signal::kLevels, 3.0, true, true, Feed::kBlocks, 1, 1},
    {48000.0, -1, 1, kGateDialog, 400.0, 3000.0, Signal::kNonFinite, 2.0, false, true, Feed::kBlocks, 1, 5},
    {44100.0, -1, 0, kGateG8, 130.0, 2900.0, Signal::kClipped, 2.0, true, true, Feed::kBlocks, 1, 0},
    {96000.0, -1, 1, kGateG10, 400.0, 3000.0, Signal::kDenormals, 1.0, false, true, Feed::kBlocks, 5, 5},
    {192000.0, -1, 1, kGateG10, 400.0, 3000.0, Signal::kImpulses, 0.6, false, true, Feed::kBlocks, 2, 3},
    {48001.0, 11, 1, kGateG10, 100.0, 3000.0, Signal::kLevels, 1.0, true, true, Feed::kBlocks, 7, 0},
};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<kvsimd::Isa, Case>>& info) {
  return std::string(kvsimd::IsaName(std::get<0>(info.param))) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, EngineBlockReference,
                         ::testing::Combine(::testing::ValuesIn(kvsimd::kAllIsas), ::testing::ValuesIn(kCases)),
                         CaseName);

}  // namespace
