// Reference model: the meter's block processing as it was first written, one frame at a time:
// every channel slot visited in every frame, the pre-gain, the former limiter frame by frame
// with its per-sample true-peak detectors (RefPeakLimiter.h), the weighting filters sample by
// sample and the engine's former per-frame path with its per-sample true-peak detectors, peak
// meters and the sliding peak level taken through the logarithm (RefEngine.h).
//
// The model owns its engine, limiter and weighting filters. They are set up by the code the
// meter sets up its own with (meter/MeasurementSetup.h: the engine's and the filters' set-up
// from the settings, the limiter's settings, the pre-gain), from the settings the meter applied
// and as the rows of the meter's start table say; what the limiter's settings make of it the
// model's limiter derives itself. The channel configuration and the routing weights come from
// the tables the meter reads. So the model differs from the meter in the steps of the frames
// and in the limiter's set-up.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "dsp/ChannelRouting.h"
#include "dsp/GateMode.h"
#include "dsp/LoudnessEngine.h"
#include "dsp/PeakLimiter.h"
#include "dsp/WeightingFilter.h"
#include "meter/MeasurementSetup.h"
#include "meter/MeasurementStart.h"
#include "meter/ParamIds.h"
#include "meter/SettingValues.h"
#include "tests/support/reference/RefEngine.h"
#include "tests/support/reference/RefPeakLimiter.h"

namespace ref {

class RefMeterBlock {
 public:
  static constexpr int kNumChannels = kMaxChannels;

  // A model of a meter at sampleRate that applies `settings` (read as they are at each call:
  // the meter's own), set up as the meter's construction sets up its measurement: the filters
  // cleared, then the DSP set-up's start.
  RefMeterBlock(const SettingValues& settings, double sampleRate)
      : mSettings(settings), mSampleRate(sampleRate), mEngine(std::make_unique<LoudnessEngine>()) {
    for (WeightingFilter& f : mWeighting) f.Reset();
    Start(kStartOnDspSetup);
  }

  // A start of the measurement: the engine, the limiter and the weighting filters as the
  // start table's row says, with the settings now. (The rest of a row is not the model's.)
  void Start(const MeasurementStart& start) {
    if (start.engine == EngineStart::kInit) {
      kvmeter::InitEngine(*mEngine, mSampleRate, mSettings);
      // The reference detectors start with the engine's.
      mRef = std::make_unique<RefEngine>(*mEngine);
    } else {
      mRef->Reset();
    }
    switch (start.weighting) {
      case WeightingStart::kKeep: break;
      case WeightingStart::kReset:
        for (WeightingFilter& f : mWeighting) f.Reset();
        break;
      case WeightingStart::kInit:
        for (WeightingFilter& f : mWeighting) kvmeter::InitWeighting(f, mSampleRate, mSettings);
        break;
    }
    switch (start.limiter) {
      case LimiterStart::kKeep: break;
      case LimiterStart::kDetectors: mLimiter.ResetDetectors(); break;
      case LimiterStart::kInit:
        mLimiter.Init(mSampleRate, PeakLimiter::kBlockSize, 1, 1);
        mLimiter.Configure(kvmeter::LimiterSettingsOf(mSettings));
        mLimiter.Reset();
        break;
    }
  }

  // One block of the host with nIn inputs and nOut outputs connected (counted from the first),
  // measuring or not as the meter decided for the block.
  void ProcessBlock(double** inputs, double** outputs, int nFrames, int nIn, int nOut, bool measuring) {
    const ChannelConfigRow* configRow = ChannelConfigRowAt(Int(kChannelConfig));
    if (!configRow) configRow = ChannelConfigRowAt(0);
    const ChannelConfigRow row = *configRow;
    double* in[kNumChannels] = {};
    double* out[kNumChannels] = {};
    for (int c = 0; c < std::min(nIn, kNumChannels); ++c) in[c] = inputs ? inputs[c] : nullptr;
    for (int c = 0; c < std::min(nOut, kNumChannels); ++c) out[c] = outputs ? outputs[c] : nullptr;
    int nSelected = 0;
    for (int c = 0; c < kNumChannels; ++c) nSelected += row.channelEnabled[c] ? 1 : 0;

    const bool play = Int(kPlay) != 0;
    const bool limit = Int(kEnableLimiter) != 0;
    const bool dial = Int(kGate_mode) == kGateDialog;
    const int truePeakMode = Int(kTruePeak_mode);
    const double* weights = RoutingWeightsRow(Int(kWFilterMode), Int(kChannelRouting));
    const double gain = kvmeter::PreGainOf(mSettings);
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
          mLimiter.ProcessFrame(s, nSelected);
          for (int c = 0; c < kNumChannels; ++c) {
            if (row.channelEnabled[c]) {
              s[c] = mLimiter.mOutput[c];
              y[c] = s[c];
            }
          }
        }
        mRef->ProcessPeaks(s, &row, truePeakMode);
        double d = 0.0;
        if (dial && nSelected > 0) {
          for (int c = 0; c < kNumChannels; ++c) d += row.channelEnabled[c] ? s[c] : 0.0;
          d /= nSelected;
        }
        double r[kNumChannels];
        for (int c = 0; c < kNumChannels; ++c) {
          const double w = row.channelEnabled[c] ? mWeighting[c].ProcessSample(s[c]) : s[c];
          r[c] = weights ? w * weights[c] : w;
        }
        mRef->ProcessFrame(r, &row, truePeakMode, measuring, d);
      }
      for (int c = 0; c < kNumChannels; ++c) {
        if (out[c]) out[c][i] = y[c];
      }
    }
  }

  // What a history record clears.
  void ClearSinceTick() { mRef->ClearSinceTick(); }

  RefEngine& Engine() { return *mRef; }
  const RefLimiter& Limiter() const { return mLimiter; }
  const WeightingFilter& Weighting(int c) const { return mWeighting[c]; }

 private:
  double Value(int paramIdx) const { return mSettings.Value(paramIdx); }
  int Int(int paramIdx) const { return mSettings.Int(paramIdx); }

  const SettingValues& mSettings;
  double mSampleRate;
  std::unique_ptr<LoudnessEngine> mEngine;
  std::unique_ptr<RefEngine> mRef;
  RefLimiter mLimiter;
  WeightingFilter mWeighting[kNumChannels];
};

}  // namespace ref
