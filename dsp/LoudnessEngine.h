// LoudnessEngine: the measuring object of one plug-in instance. Fed one frame at a time
// with the weighted (and routed) channel samples, it keeps the momentary and short-term
// loudness windows, the gated integrated loudness, the programme and dialogue loudness
// range, PLR and PSR, the sample and true peaks with their maxima and the per-channel peak
// meters, and drives the dialogue gate. Its results are read as one value (Readings), each
// figure chosen for the configured gating; its fields are the parts' own state.
//
// Init allocates; Reset, the per-frame and the block calls never allocate, lock or throw.
//
// The block call runs the same steps as the per-frame calls, channel by channel over
// stretches: each stretch ends at the next frame that completes a momentary or short-term
// hop or a dialogue block, so that the gating, range, dialogue, PLR and PSR steps of that
// frame see exactly the peaks and powers up to it.
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/ChannelRouting.h"
#include "dsp/DialogGate.h"
#include "dsp/DialogInputRing.h"
#include "dsp/GateMode.h"
#include "dsp/GatedIntegrator.h"
#include "dsp/LoudnessRangeStats.h"
#include "dsp/LoudnessReadings.h"
#include "dsp/LoudnessWindow.h"
#include "dsp/PeakBallistics.h"
#include "dsp/SlidingPeakMax.h"
#include "dsp/TruePeakDetector.h"
#include "dsp/WeightingFilter.h"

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

// One block of the measured channels, channel by channel (slot index k); only the slots of
// the channel list are read.
struct EngineBlock {
  const double* peak[kMaxChannels] = {};      // the samples as metered for peaks
  const double* weighted[kMaxChannels] = {};  // the weighted samples
  // With a filter for every listed slot, the engine weights the peak samples itself (and
  // `weighted` is not read): each filter runs exactly as WeightingFilter::ProcessBlock over
  // its slot's peak samples, measuring or not.
  WeightingFilter* weighting[kMaxChannels] = {};
  // When set (with weighting), the squares of the slot's weighted samples are added in turn.
  double* squares[kMaxChannels] = {};
  // The routing weight of each slot, which multiplies its weighted samples; null: none.
  const double* routing = nullptr;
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

  // A block of frames: for every frame the same as ProcessPeaks and then ProcessFrame, with
  // the dialogue input formed as the block processing forms it (the mean of the listed
  // channels' peak samples, 0 when none is listed).
  void ProcessBlock(const EngineBlock& block, const ChannelList& channels, int frames, int truePeakMode,
                    bool measuring);

  // Measurement only (for a tool that reads the measurement and never the meters): the peak
  // meters, the sliding peak maximum and PSR are not kept (they stay as reset), and the
  // true-peak detectors keep only their maxima (and latest peak), skipping stretches that
  // cannot raise them. Every other result is the same. Set before Init or Reset.
  void SetMeasurementOnly(bool on) { mMeasurementOnly = on; }
  bool MeasurementOnly() const { return mMeasurementOnly; }

  // Every result with its validity, chosen for the configured gating.
  LoudnessReadings Readings() const;
  // The largest peaks since the last history tick back to zero (the tick that read them).
  void ClearPeaksSinceTick();
  // The channels' peak maxima back to zero (the peak alerts' reset).
  void ClearChannelPeakMaxima();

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
  // Frames per stretch at most: the length of the working buffers.
  static constexpr int kStretch = 512;

  // The block's pointers moved on to a stretch, with the dialogue input of its frames.
  struct Stretch {
    const double* peak[kMaxChannels] = {};
    const double* weighted[kMaxChannels] = {};
    WeightingFilter* const* weighting = nullptr;  // null: `weighted` holds the weighted samples
    double* const* squares = nullptr;
    const double* routing = nullptr;
    const double* dialog = nullptr;
  };

  // The peak steps of n frames (ProcessPeaks for each).
  void PeaksStretch(const double* const peak[], const ChannelList& channels, int n, int truePeakMode);
  // The loudness steps of n frames (ProcessFrame for each, measuring); no frame but the last
  // may complete a hop or a dialogue block.
  void LoudnessStretch(const Stretch& in, const ChannelList& channels, int n, int truePeakMode);
  // The frame powers of the weighted samples into both windows.
  void PowersIntoWindows(const Stretch& in, const ChannelList& channels, int n);
  // The weighting of a stretch into the working buffer (`in` then points at it).
  void WeightStretch(Stretch& in, const ChannelList& channels, int n);
  // Frames until the next frame that completes a hop or a dialogue block.
  int FramesToEvent() const;
  void UpdatePLR(double integratedLufs, int truePeakMode);
  void UpdatePSR();
  void FollowSlidingPeak();

  double mSampleRate = 0.0;
  bool mMeasurementOnly = false;

  // Working buffers of one stretch, allocated by Init.
  std::vector<double> mPeakScratch;   // per listed channel, the true peak of every frame
  std::vector<double> mLevelScratch;  // the frame level of every frame
  std::vector<double> mPowerScratch;  // the frame power of every frame
  std::vector<double> mDialogScratch; // the dialogue input of every frame
  std::vector<double> mWeightedScratch;  // per listed channel, the weighted samples
};
