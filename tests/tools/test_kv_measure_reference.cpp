// kv-measure's block path against the reference model: the measurer as first written (every
// frame through the ten channel slots, the per-sample weighting filters, true-peak
// detectors and engine path of the reference model). Every reading of the result must be the
// same bits, and the engine's state the same in everything the measurement keeps, after
// every call, under every instruction-set build: rates, 1 to 10 file channels, every channel
// configuration (also ones selecting channels the file lacks), routings, weightings, gates,
// peak modes, windows, signals, and calls of any length.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

#include "dsp/LoudnessLevels.h"
#include "tests/support/reference/EngineState.h"
#include "tests/support/reference/IsaParam.h"
#include "tests/support/reference/RefEngine.h"
#include "tests/support/reference/TestSignals.h"
#include "tools/common/ChannelLayout.h"
#include "tools/measure/Measure.h"

namespace {

// The former measurer, frame by frame.
class RefMeasurer {
 public:
  RefMeasurer(double rate, int channels, const kvmeasure::Options& o) : mOptions(o), mRate(rate), mChannels(channels) {
    mOptions.config = o.config >= 0 ? o.config : kvtool::ConfigForChannels(channels);
    mRow = ChannelConfigTable[mOptions.config];
    mEngine.Init(rate, o.shortTermMs, o.momentaryMs, o.gate);
    mRef = std::make_unique<ref::RefEngine>(mEngine);
    for (WeightingFilter& f : mWeighting) f.Init(static_cast<uint32_t>(o.weighting), rate, 300.0, 0, 16000.0, 0);
    for (int c = 0; c < kMaxChannels; ++c) {
      mChannelK[c].Init(kWeightingK, rate);
      mChannelTruePeak[c].Init(rate);
    }
  }

  ref::RefEngine& Ref() { return *mRef; }

  void Process(const double* in, long long frames) {
    const ChannelConfigRow& row = mRow;
    int selected = 0;
    for (bool e : row.channelEnabled) selected += e ? 1 : 0;
    const int tpMode = mOptions.peakMode;
    const bool dialog = mOptions.gate == kGateDialog;
    const double* weights = RoutingWeightsRow(mOptions.weighting, mOptions.routing);
    const bool kWeighted = mOptions.weighting == kWeightingK;
    for (long long i = 0; i < frames; ++i) {
      const double* frame = in + i * mChannels;
      double s[kMaxChannels];
      for (int k = 0; k < kMaxChannels; ++k) {
        const double x = k < mChannels ? frame[k] : 0.0;
        s[k] = row.channelEnabled[k] ? x : 0.0;
        if (k < mChannels) {
          const double ax = std::fabs(x);
          if (ax > mChannelPeak[k] && std::isfinite(ax)) mChannelPeak[k] = ax;
          if (!(tpMode != 0 && row.channelEnabled[k])) mChannelTruePeak[k].ProcessSample(x);
        }
      }
      mRef->ProcessPeaks(s, &row, tpMode);
      double d = 0.0;
      if (dialog && selected > 0) {
        for (int k = 0; k < kMaxChannels; ++k) {
          if (row.channelEnabled[k]) d += s[k];
        }
        d /= selected;
      }
      double r[kMaxChannels];
      for (int k = 0; k < kMaxChannels; ++k) {
        const double w = row.channelEnabled[k] ? mWeighting[k].ProcessSample(s[k]) : s[k];
        r[k] = weights != nullptr ? w * weights[k] : w;
        if (k < mChannels) {
          const double kw = kWeighted && row.channelEnabled[k] ? w : mChannelK[k].ProcessSample(frame[k]);
          mChannelSquares[k] += kw * kw;
        }
      }
      mRef->ProcessFrame(r, &row, tpMode, true, d);
    }
    mFrames += frames;
  }

  kvmeasure::Result GetResult() {
    const LoudnessEngine& e = mEngine;
    kvmeasure::Result r;
    r.sampleRate = mRate;
    r.channels = mChannels;
    r.frames = mFrames;
    r.config = mOptions.config;
    r.routing = mOptions.routing;
    r.weighting = mOptions.weighting;
    r.gate = mOptions.gate;
    r.peakMode = mOptions.peakMode;
    r.momentaryMs = e.mMomentaryMs;
    r.shortTermMs = e.mShortTermMs;
    const double off = kv::kLoudnessOffset;
    r.integrated = {e.mIntegrator.mIntegrated + off, e.mIntegrator.HoldsBlock() && e.mIntegrator.mIntegrated > -144.0};
    r.momentaryMax = {kv::PowerLoudness(e.mMomentary.mMaxPower) + off, e.mMomentary.mValid != 0};
    r.shortTermMax = {kv::PowerLoudness(e.mShortTerm.mMaxPower) + off, e.mShortTerm.mValid != 0};
    const bool range = e.mRange.HoldsBlock();
    r.rangeLow = {e.mRange.mLowLevel, range};
    r.rangeHigh = {e.mRange.mHighLevel, range};
    r.loudnessRange = {e.mRange.mRangeLU, range};
    const bool dialog = e.mGateMode == kGateDialog;
    const bool plrValid = dialog ? e.mDialogGate.HoldsBlock() : r.integrated.valid;
    r.plr = {e.mPLR - off, plrValid && e.mPLR > -144.0};
    // Silence has no peak level: below the -144 floor the reading is not valid.
    r.samplePeakMax = {kv::AmplitudeLevel(e.mFramePeakMax), kv::AmplitudeLevel(e.mFramePeakMax) > -144.0};
    double truePeak = 0.0;
    for (int c = 0; c < kMaxChannels; ++c) {
      const double h = mOptions.peakMode != 0 ? mRef->Detector(c).mPeakHold
                                              : (c < mChannels && mRow.channelEnabled[c] ? mChannelTruePeak[c].mPeakHold : 0.0);
      if (h > truePeak) truePeak = h;
    }
    r.truePeakMax = {kv::AmplitudeLevel(truePeak), kv::AmplitudeLevel(truePeak) > -144.0};
    r.dialogIntegrated = {kv::PowerLoudness(e.mDialogGate.mGatedPower) + off, dialog && e.mDialogGate.HoldsBlock()};
    r.dialogPercentage = {e.mDialogGate.DialogPercentage(), dialog && e.mDialogGate.IsEnabled()};
    for (int c = 0; c < mChannels; ++c) {
      kvmeasure::ChannelResult ch;
      ch.samplePeak = kv::AmplitudeLevel(mChannelPeak[c]);
      const bool engineDetector = mOptions.peakMode != 0 && mRow.channelEnabled[c];
      ch.truePeak = kv::AmplitudeLevel(engineDetector ? mRef->Detector(c).mPeakHold : mChannelTruePeak[c].mPeakHold);
      ch.leqK = mFrames > 0 ? kv::PowerLevelDb(mChannelSquares[c] / static_cast<double>(mFrames)) : -144.0;
      r.perChannel.push_back(ch);
    }
    return r;
  }

 private:
  kvmeasure::Options mOptions;
  double mRate;
  int mChannels;
  ChannelConfigRow mRow{};
  LoudnessEngine mEngine;
  std::unique_ptr<ref::RefEngine> mRef;
  WeightingFilter mWeighting[kMaxChannels];
  WeightingFilter mChannelK[kMaxChannels];
  ref::RefTruePeakDetector mChannelTruePeak[kMaxChannels];
  double mChannelPeak[kMaxChannels] = {};
  double mChannelSquares[kMaxChannels] = {};
  long long mFrames = 0;
};

testing::AssertionResult SameResult(const kvmeasure::Result& a, const kvmeasure::Result& b) {
  ref::StateDiff d;
  const std::pair<const char*, std::pair<const kvmeasure::Reading*, const kvmeasure::Reading*>> readings[] = {
      {"integrated", {&a.integrated, &b.integrated}},     {"momentary max", {&a.momentaryMax, &b.momentaryMax}},
      {"short-term max", {&a.shortTermMax, &b.shortTermMax}}, {"range low", {&a.rangeLow, &b.rangeLow}},
      {"range high", {&a.rangeHigh, &b.rangeHigh}},       {"LRA", {&a.loudnessRange, &b.loudnessRange}},
      {"PLR", {&a.plr, &b.plr}},                          {"sample peak", {&a.samplePeakMax, &b.samplePeakMax}},
      {"true peak", {&a.truePeakMax, &b.truePeakMax}},    {"dialogue", {&a.dialogIntegrated, &b.dialogIntegrated}},
      {"dialogue share", {&a.dialogPercentage, &b.dialogPercentage}},
  };
  for (const auto& [name, pair] : readings) {
    d.Double(name, pair.first->value, pair.second->value);
    d.Int(name, pair.first->valid, pair.second->valid);
  }
  d.Int("frames", a.frames, b.frames);
  d.Int("channels", static_cast<long long>(a.perChannel.size()), static_cast<long long>(b.perChannel.size()));
  for (size_t c = 0; c < a.perChannel.size() && c < b.perChannel.size(); ++c) {
    d.Double("channel sample peak", a.perChannel[c].samplePeak, b.perChannel[c].samplePeak);
    d.Double("channel true peak", a.perChannel[c].truePeak, b.perChannel[c].truePeak);
    d.Double("channel Leq(K)", a.perChannel[c].leqK, b.perChannel[c].leqK);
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

class KvMeasureReference : public ::testing::TestWithParam<std::tuple<kvsimd::Isa, Case>> {};

TEST_P(KvMeasureReference, MatchesTheFormerFrameLoop) {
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
  kvmeasure::Measurer m;
  std::string error;
  ASSERT_TRUE(m.Init(c.rate, c.channels, o, error)) << error;
  RefMeasurer r(c.rate, c.channels, o);

  std::vector<ref::SignalSource> sources;
  for (int ch = 0; ch < c.channels; ++ch) sources.emplace_back(c.signal, c.rate, ch);
  const long long lengths[] = {4096, 1, 2047, 2049, 3, 20000, 511, 7};
  const long long total = static_cast<long long>(c.rate * c.seconds);
  std::vector<double> buf;
  for (long long frame = 0, call = 0; frame < total; ++call) {
    const long long n = lengths[call % static_cast<long long>(std::size(lengths))];
    buf.resize(static_cast<size_t>(n * c.channels));
    for (long long i = 0; i < n; ++i) {
      for (int ch = 0; ch < c.channels; ++ch) buf[static_cast<size_t>(i * c.channels + ch)] = sources[static_cast<size_t>(ch)].Next();
    }
    m.Process(buf.data(), n);
    r.Process(buf.data(), n);
    frame += n;
    ASSERT_TRUE(SameResult(m.GetResult(), r.GetResult())) << "after frame " << frame;
    ASSERT_TRUE(ref::SameEngineState(m.Engine(), r.Ref(), true)) << "after frame " << frame;
  }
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
};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<kvsimd::Isa, Case>>& info) {
  return std::string(kvsimd::IsaName(std::get<0>(info.param))) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, KvMeasureReference,
                         ::testing::Combine(::testing::ValuesIn(kvsimd::kAllIsas), ::testing::ValuesIn(kCases)),
                         CaseName);

}  // namespace
