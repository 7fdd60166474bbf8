// kv-measure's block path against two models, after every call, under every instruction-set
// build: rates, 1 to 10 file channels, every channel configuration (also ones selecting
// channels the file lacks), routings, weightings, gates, peak modes, windows, signals, and
// calls of any length.
//  - The figures against the model that computes them from their definitions
//    (tests/support/reference/RefMeasure.h): each valid reading within the interval the model
//    allows it, each invalid one invalid in the model too (its value prints as null and means
//    nothing), the per-channel figures alike.
//  - The engine's state against the engine's former per-frame path (RefEngine.h) fed frame by
//    frame with what the tool gives the engine: every field the measurement keeps, the same
//    bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/dsp/speech/SpeechTestUtil.h"
#include "tests/support/reference/EngineState.h"
#include "tests/support/reference/IsaParam.h"
#include "tests/support/reference/RefEngine.h"
#include "tests/support/reference/RefMeasure.h"
#include "tests/support/reference/TestSignals.h"
#include "tools/common/ChannelLayout.h"
#include "tools/measure/Measure.h"

namespace {

// The engine's input as the tool forms it, one frame at a time: the measured slots (silence
// beyond the file's channels), their peaks, the dialogue gate's mono input, and the slots
// weighted by the weighting filters' sample path and routed, into the reference engine.
class EngineFeed {
 public:
  EngineFeed(double rate, int channels, const kvmeasure::Options& o) : mChannels(channels), mOptions(o) {
    mRow = ChannelConfigTable[o.config >= 0 ? o.config : kvtool::ConfigForChannels(channels)];
    mEngine.Init(rate, o.shortTermMs, o.momentaryMs, o.gate);
    mRef = std::make_unique<ref::RefEngine>(mEngine);
    for (WeightingFilter& f : mWeighting) f.Init(static_cast<uint32_t>(o.weighting), rate, 300.0, 0, 16000.0, 0);
  }

  ref::RefEngine& Ref() { return *mRef; }

  void Process(const double* in, long long frames) {
    int selected = 0;
    for (bool e : mRow.channelEnabled) selected += e ? 1 : 0;
    const double* weights = RoutingWeightsRow(mOptions.weighting, mOptions.routing);
    for (long long i = 0; i < frames; ++i) {
      const double* frame = in + i * mChannels;
      double s[kMaxChannels];
      for (int k = 0; k < kMaxChannels; ++k) s[k] = k < mChannels && mRow.channelEnabled[k] ? frame[k] : 0.0;
      mRef->ProcessPeaks(s, &mRow, mOptions.peakMode);
      double d = 0.0;
      if (mOptions.gate == kGateDialog && selected > 0) {
        for (int k = 0; k < kMaxChannels; ++k) d += mRow.channelEnabled[k] ? s[k] : 0.0;
        d /= selected;
      }
      double r[kMaxChannels];
      for (int k = 0; k < kMaxChannels; ++k) {
        const double w = mRow.channelEnabled[k] ? mWeighting[k].ProcessSample(s[k]) : s[k];
        r[k] = weights != nullptr ? w * weights[k] : w;
      }
      mRef->ProcessFrame(r, &mRow, mOptions.peakMode, true, d);
    }
  }

 private:
  int mChannels;
  kvmeasure::Options mOptions;
  ChannelConfigRow mRow{};
  LoudnessEngine mEngine;
  std::unique_ptr<ref::RefEngine> mRef;
  WeightingFilter mWeighting[kMaxChannels];
};

// A reading against the model's figure: the same validity, and when valid a value within the
// figure's interval.
void Reading(ref::StateDiff& d, const char* name, double value, bool valid, const ref::RefFigure& f) {
  using ref::StateDiff;
  if (valid != f.valid) {
    d.Fail(std::string(name) + (valid ? " is valid, the model's is not" : " is not valid, the model's is"));
  } else if (valid && !(value >= f.lo && value <= f.hi)) {
    d.Fail(std::string(name) + ": " + StateDiff::Text(value) + " outside the model's " + StateDiff::Text(f.lo) +
           " to " + StateDiff::Text(f.hi));
  }
}

testing::AssertionResult Agrees(const kvmeasure::Result& r, const ref::RefMeasureFigures& m) {
  ref::StateDiff d;
  d.Int("decisions the model cannot settle", m.undecided, 0);
  const std::tuple<const char*, const kvmeasure::Reading*, const ref::RefFigure*> readings[] = {
      {"integrated", &r.integrated, &m.integrated},        {"momentary max", &r.momentaryMax, &m.momentaryMax},
      {"short-term max", &r.shortTermMax, &m.shortTermMax}, {"range low", &r.rangeLow, &m.rangeLow},
      {"range high", &r.rangeHigh, &m.rangeHigh},          {"LRA", &r.loudnessRange, &m.loudnessRange},
      {"PLR", &r.plr, &m.plr},                             {"sample peak", &r.samplePeakMax, &m.samplePeakMax},
      {"true peak", &r.truePeakMax, &m.truePeakMax},       {"dialogue", &r.dialogIntegrated, &m.dialogIntegrated},
      {"dialogue share", &r.dialogPercentage, &m.dialogPercentage},
  };
  for (const auto& [name, reading, figure] : readings) Reading(d, name, reading->value, reading->valid, *figure);
  d.Int("frames", r.frames, m.frames);
  d.Int("channels", static_cast<long long>(r.perChannel.size()), static_cast<long long>(m.channels.size()));
  for (size_t c = 0; c < r.perChannel.size() && c < m.channels.size(); ++c) {
    Reading(d, "channel sample peak", r.perChannel[c].samplePeak, true, m.channels[c].samplePeak);
    Reading(d, "channel true peak", r.perChannel[c].truePeak, true, m.channels[c].truePeak);
    Reading(d, "channel Leq(K)", r.perChannel[c].leqK, true, m.channels[c].leqK);
  }
  return d.Result();
}

struct Case {
  double rate;
  int channels;
  int config;  // -1: the file's channel count
  int routing;
  int weighting;
  int gate;
  int peakMode;
  double momentaryMs;
  double shortTermMs;
  ref::Signal signal;
  double seconds;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.rate << " Hz, " << c.channels << " channels, config " << c.config << ", routing " << c.routing
      << ", weighting " << c.weighting << ", gate " << c.gate << ", peak mode " << c.peakMode << ", "
      << ref::SignalName(c.signal);
}

// Feeds `seconds` of frames, each channel's samples from next(channel), to the tool and to
// both models in calls of many lengths, and compares after every call.
void RunAndCompare(double rate, int channels, const kvmeasure::Options& o, double seconds,
                   const std::function<double(int)>& next) {
  kvmeasure::Measurer m;
  std::string error;
  ASSERT_TRUE(m.Init(rate, channels, o, error)) << error;
  ref::RefMeasure model(rate, channels, o);
  EngineFeed feed(rate, channels, o);
  const long long lengths[] = {4096, 1, 2047, 2049, 3, 20000, 511, 7};
  const long long total = static_cast<long long>(rate * seconds);
  std::vector<double> buf;
  for (long long frame = 0, call = 0; frame < total; ++call) {
    const long long n = std::min(lengths[call % static_cast<long long>(std::size(lengths))], total - frame);
    buf.resize(static_cast<size_t>(n * channels));
    for (long long i = 0; i < n; ++i) {
      for (int ch = 0; ch < channels; ++ch) buf[static_cast<size_t>(i * channels + ch)] = next(ch);
    }
    m.Process(buf.data(), n);
    model.Process(buf.data(), n);
    feed.Process(buf.data(), n);
    frame += n;
    ASSERT_TRUE(Agrees(m.GetResult(), model.Figures())) << "after frame " << frame;
    ASSERT_TRUE(ref::SameEngineState(m.Engine(), feed.Ref(), true)) << "after frame " << frame;
  }
}

class KvMeasureReference : public ::testing::TestWithParam<std::tuple<kvsimd::Isa, Case>> {};

TEST_P(KvMeasureReference, MatchesTheModels) {
  const auto& [isa, c] = GetParam();
  KV_FORCE_ISA_OR_SKIP(isa);
  kvmeasure::Options o;
  o.weighting = c.weighting;
  o.gate = c.gate;
  o.peakMode = c.peakMode;
  o.momentaryMs = c.momentaryMs;
  o.shortTermMs = c.shortTermMs;
  o.config = c.config;
  o.routing = c.routing;
  std::vector<ref::SignalSource> sources;
  for (int ch = 0; ch < c.channels; ++ch) sources.emplace_back(c.signal, c.rate, ch);
  RunAndCompare(c.rate, c.channels, o, c.seconds, [&](int ch) { return sources[static_cast<size_t>(ch)].Next(); });
}

// Spoken words under dialogue gating: the speech blocks, their delayed powers, the dialogue
// loudness and share, and the ratio to the dialogue loudness.
TEST(KvMeasureReferenceSpeech, SpokenWordsUnderDialogueGating) {
  const double rate = 48000.0;
  const std::vector<float> words = speechtest::SpokenWords(static_cast<int>(rate));
  if (words.empty()) GTEST_SKIP() << "espeak-ng or sox not available";
  kvmeasure::Options o;
  o.gate = kGateDialog;
  size_t i = 0;
  // The words in the left channel, half as loud in the right; one frame after the other.
  RunAndCompare(rate, 2, o, static_cast<double>(words.size()) / rate, [&](int ch) {
    const double v = words[i];
    if (ch == 1) ++i;
    return ch == 0 ? v : 0.5 * v;
  });
}

using ref::Signal;
const Case kCases[] = {
    // rate, channels, config, routing, weighting, gate, peak mode, momentary, short-term, signal, seconds
    {48000.0, 2, -1, 0, kWeightingK, kGateG10, 1, 400.0, 3000.0, Signal::kLevels, 4.0},
    {48000.0, 2, -1, 0, kWeightingK, kGateG10, 1, 400.0, 3000.0, Signal::kClipped, 2.0},
    {48000.0, 2, -1, 1, kWeightingK, kGateDialog, 1, 400.0, 3000.0, Signal::kNoise, 3.0},
    {44100.0, 1, -1, 0, kWeightingK, kGateG8, 0, 130.0, 2900.0, Signal::kNonFinite, 2.0},
    {44100.0, 2, 2, 1, kWeightingA, kGateG10, 1, 400.0, 3000.0, Signal::kImpulses, 2.0},  // "Right" only
    {48000.0, 6, -1, 5, kWeightingK, kGateG10, 1, 400.0, 3000.0, Signal::kLevels, 2.0},
    {48000.0, 6, -1, 5, kWeightingM, kGateOff, 0, 400.0, 3000.0, Signal::kDenormals, 1.0},
    {48000.0, 2, 11, 0, kWeightingK, kGateDialog, 1, 400.0, 3000.0, Signal::kLevels, 2.0},  // ten selected, two in the file
    {96000.0, 8, -1, 0, kWeightingK, kGateG10, 1, 100.0, 3000.0, Signal::kClipped, 1.0},
    {96000.0, 10, -1, 0, kWeightingC, kGateG10, 1, 400.0, 1000.0, Signal::kNonFinite, 1.0},
    {192000.0, 3, -1, 0, kWeightingK, kGateG10, 1, 400.0, 3000.0, Signal::kLevels, 0.7},
    {48001.0, 4, -1, 0, kWeightingOff, kGateG10, 1, 400.0, 3000.0, Signal::kNoise, 1.0},
    {96001.0, 5, -1, 0, kWeightingCustom, kGateG8, 0, 400.0, 3000.0, Signal::kNoise, 0.7},
    {8000.0, 2, -1, 0, kWeightingK, kGateG10, 1, 400.0, 3000.0, Signal::kLevels, 4.0},
    {32000.0, 7, 0, 0, kWeightingB, kGateDialog, 1, 400.0, 3000.0, Signal::kSilence, 3.0},
    {48000.0, 9, -1, 0, kWeightingAPlus3, kGateG10, 1, 400.0, 3000.0, Signal::kImpulses, 1.0},
    {44100.0, 2, -1, 0, kWeightingK, kGateG10, 1, 400.0, 1000.0, Signal::kLevels, 4.0},  // a loudness range
};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<kvsimd::Isa, Case>>& info) {
  return std::string(kvsimd::IsaName(std::get<0>(info.param))) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, KvMeasureReference,
                         ::testing::Combine(::testing::ValuesIn(kvsimd::kAllIsas), ::testing::ValuesIn(kCases)),
                         CaseName);

}  // namespace
