#pragma once
// Linked look-ahead limiter: one gain, computed from the largest sample or true peak of all
// channels, applied to every channel, with every channel delayed so that the gain is in
// place before the peak that caused it reaches the output. The delay is the latency.

#include <cstdint>
#include <vector>

#include "dsp/LimiterChannel.h"
#include "dsp/LimiterDelayLine.h"
#include "dsp/TruePeakDetector.h"

enum LimiterPeakMode : uint32_t {
  kLimiterSamplePeak = 0,
  kLimiterTruePeak = 1,
};

// How the limiter limits. The defaults are the meter's: no input gain or output level
// change, no extra release, moving-average smoothing, and a look-ahead window of
// 2 x factor x blocks frames.
struct PeakLimiterSettings {
  double inputGainDb = 0.0;
  double ceilingDb = 0.0;
  double outputLevelDb = 0.0;
  double releaseMs = 0.0;
  uint32_t releaseMode = 0;
  uint32_t averagingMode = 1;   // 1: moving average
  uint32_t lookaheadMode = 4;   // 4: a window of 2 x lookaheadFactor x blocks frames
  uint32_t lookaheadFactor = 61;
  uint32_t peakMode = kLimiterSamplePeak;  // sample peak, true peak, other: no limiting
  uint32_t blocks = 1;
};

class PeakLimiter {
 public:
  static constexpr int kMaxChannels = LimiterDelayLine::kMaxChannels;
  // Frames of one look-ahead block: with one block (as the meter sets it up) the look-ahead
  // is 122 frames, and the latency with the pre-delay 127.
  static constexpr uint32_t kBlockSize = 122;

  // Allocates and zeroes every buffer for the rate; ends with Reset. Not for the audio thread.
  void Init(double sampleRate, uint32_t maxBlock, uint32_t channels, uint32_t maxChannels);

  // Takes new settings; the delay lines follow towards their new lengths.
  void Configure(const PeakLimiterSettings& settings);

  // One sample frame; the limited, delayed samples land in mOutput. Channels 0 and 1 are
  // always processed, channel k > 1 only when channelCount > k.
  void ProcessFrame(const double* x, int channelCount);

  // ProcessFrame for each of `frames` frames, channel by channel: in[k] holds the frames of
  // channel k and out[k] receives mOutput[k] of every frame, for the processed channels. The
  // frame peaks (the true-peak detectors vectorised across frames) are found for a stretch of
  // frames before the gain computer and the delays take the frames one by one. Needs the
  // working buffers of Init.
  void ProcessBlock(const double* const* in, double* const* out, int channelCount, int frames);

  // Restarts the gain computer and the detectors; the delay lines keep their audio.
  void Reset();
  void ResetDetectors();

  // Frames of delay between input and output.
  uint32_t GetLatency() const;

  uint32_t PeakMode() const { return mPeakMode; }
  // Frames between a sample's arrival and the frame whose gain it meets.
  uint32_t GainAlignment() const { return GetLatency() - mGainDelay; }
  const LimiterChannel& GainComputer() const { return mGainComputer; }

  TruePeakDetector mDetectors[kMaxChannels];
  double mOutput[kMaxChannels] = {};

 private:
  void UpdateLookahead();
  // The gain computer and the three delays of one frame of finite samples with its peak.
  void GainAndDelays(const double* in, int n, double peak);

  static constexpr uint32_t kPreDelayCapacity = 6;
  static constexpr uint32_t kGainDelayCapacity = 16;

  // Every channel passes the look-ahead delay, the short pre-delay and the output delay.
  LimiterDelayLine mLookaheadLine;
  LimiterDelayLine mPreDelayLine;
  LimiterDelayLine mOutputLine;
  uint32_t mPreDelay = kPreDelayCapacity;
  uint32_t mPeakMode = kLimiterSamplePeak;
  double mSampleRate = 48000.0;
  uint32_t mChannelCount = 1;
  uint32_t mMaxChannels = 1;
  uint32_t mMaxBlock = kBlockSize;
  uint32_t mConfiguredWindow = kBlockSize;
  LimiterChannel mGainComputer;

  // The gain is applied behind the full delay; this short ring of past gains picks the gain
  // computed when the sample leaving now was exactly aligned with the gain computer's hold.
  double mGainHistory[kGainDelayCapacity] = {};
  uint32_t mGainPos = 0;
  uint32_t mGainDelay = 0;
  bool mSnapPending = false;

  // Working buffers of ProcessBlock: the finite samples and the true peaks of a stretch, per
  // channel, and the frame peaks.
  static constexpr int kStretch = 256;
  std::vector<double> mStretchIn;
  std::vector<double> mStretchPeaks;
  std::vector<double> mFramePeaks;
};
