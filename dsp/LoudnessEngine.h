// LoudnessEngine: the measuring object of one plug-in instance. Fed one frame at a time
// with the weighted (and routed) channel samples, it keeps the momentary and short-term
// loudness windows, the gated integrated loudness, the programme and dialogue loudness
// range, PLR and PSR, the sample and true peaks with their maxima and the per-channel peak
// meters, and drives the dialogue gate. Results are read as plain fields.
//
// Init allocates; Reset and the per-frame calls never allocate, lock or throw.
#pragma once

#include <cstdint>

#include "dsp/ChannelRouting.h"
#include "dsp/DialogGate.h"
#include "dsp/DialogInputRing.h"
#include "dsp/GatedIntegrator.h"
#include "dsp/LoudnessRangeStats.h"
#include "dsp/LoudnessWindow.h"
#include "dsp/PeakBallistics.h"
#include "dsp/SlidingPeakMax.h"
#include "dsp/TruePeakDetector.h"

enum GateMode : uint32_t {
  kGateOff = 0,
  kGateG8 = 1,
  kGateG10 = 2,
  kGateDialog = 3,
};

// The measured channels of a configuration row, in ascending order: built once per block so
// that the per-frame calls visit only those channels.
struct ChannelList {
  int count = 0;
  int index[kMaxChannels] = {};

  // The enabled channels of the row; none for a null row.
  static ChannelList Of(const ChannelConfigRow* row) {
    ChannelList list;
    if (row == nullptr) return list;
    for (int i = 0; i < kMaxChannels; ++i) {
      if (row->channelEnabled[i]) list.index[list.count++] = i;
    }
    return list;
  }
};

class LoudnessEngine {
public:
  // Blocks the dialogue gate can hold: 24 hours of 100 ms blocks, the length of the history.
  static constexpr int kDialogBlocks = 864000;

  LoudnessEngine();
  ~LoudnessEngine() = default;
  LoudnessEngine(const LoudnessEngine&) = delete;
  LoudnessEngine& operator=(const LoudnessEngine&) = delete;

  // Configures windows, gates and statistics for the rate and restarts every measurement.
  void Init(double sampleRate, double shortTermMs, double momentaryMs, int gateMode);
  // Clears all measurement state; the configuration stays.
  void Reset();

  // Once per frame before ProcessFrame, with the channel samples as metered for peaks; runs
  // whether or not the plug-in is measuring. A null row measures nothing.
  void ProcessPeaks(const double s[kMaxChannels], const ChannelConfigRow* row, int truePeakMode);
  // The same with the row's channels listed beforehand (ChannelList::Of(row)).
  void ProcessPeaks(const double s[kMaxChannels], const ChannelList& channels, int truePeakMode);

  // Once per frame with the weighted channel samples; nothing changes while not measuring.
  // dialogSample is the mono input of the speech detector (used in dialogue gating).
  void ProcessFrame(const double w[kMaxChannels], const ChannelConfigRow* row, int truePeakMode,
                    bool measuring, double dialogSample);
  // The same with the row's channels listed beforehand (ChannelList::Of(row)).
  void ProcessFrame(const double w[kMaxChannels], const ChannelList& channels, int truePeakMode,
                    bool measuring, double dialogSample);

  // Derived readings.
  double LargestTruePeakHold() const;
  double LargestTruePeakHoldOut() const;
  // Loudness of the dialogue gate's mean speech power (engine scale).
  double DialogLoudness() const;
  double SampleRate() const { return mSampleRate; }

  uint32_t mGateMode = kGateOff;
  double mMomentaryMs = 400.0;
  double mShortTermMs = 3000.0;
  double mAbsoluteGate = -144.0;
  double mRelativeGate = -144.0;
  double mRangeAbsoluteGate = -70.0;
  double mRangeRelativeGate = -20.0;
  double mRangeLowPercentile = 10.0;
  double mRangeHighPercentile = 95.0;

  double mFramePeak = 0.0;
  double mFramePeakMax = 0.0;
  double mFramePeakMaxOut = 0.0;

  TruePeakDetector mTruePeak[kMaxChannels];

  LoudnessWindow mShortTerm;
  LoudnessWindow mMomentary;
  DialogInputRing mDialogInput;
  GatedIntegrator mIntegrator;
  DialogGate mDialogGate;
  LoudnessRangeStats mRange;
  LoudnessRangeStats mDialogRange;

  uint32_t mDialogPresent = 0;
  double mPLR = -144.0;

  SlidingPeakMax mSlidingPeak;
  double mPsrCoefUp = 0.0;
  double mPsrCoefDown = 0.0;
  double mPsrFollower = 0.0;
  double mPSR = 0.0;
  double mPSRMin = 0.0;

  PeakBallistics mPeakMeters[kMaxChannels];

private:
  void UpdatePLR(double integratedLufs, int truePeakMode);
  void UpdatePSR();
  void FollowSlidingPeak();

  double mSampleRate = 0.0;
};
