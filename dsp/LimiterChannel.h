#pragma once
// One channel of the look-ahead limiter: its two delay lines and a gain computer (only
// channel 0's computer is used; its gain applies to every channel).

#include <cstdint>
#include <vector>

#include "dsp/LimiterDelayLine.h"

class LimiterChannel {
 public:
  // Allocates the peak window, the averaging rings and both delay lines for a look-ahead
  // of maxBlock x maxChannels frames, and resets the gain computer.
  void Init(double sampleRate, uint32_t maxBlock, uint32_t channels, uint32_t maxChannels);

  // Stores the configuration; a new window length or averaging mode restarts the gain
  // computer. windowLength is at most the look-ahead and is rounded down to even.
  void Configure(double inputGainDb, double ceilingDb, double outputLevelDb, double releaseMs,
                 uint32_t releaseMode, uint32_t averagingMode, uint32_t windowLength);

  // Gain computer: next frame's peak in, gain for this frame in mGain.
  void ProcessGain(double peak);

  // Restarts the gain computer (window, rings, hold, reduction) at unity gain.
  void ResetGain();

  uint32_t Lookahead() const { return mLookahead; }
  uint32_t WindowLength() const { return mN; }
  double Gain() const { return mGain; }

  LimiterDelayLine mLookaheadLine;
  LimiterDelayLine mOutputLine;

 private:
  void UpdateParams();

  std::vector<double> mWindow;  // peaks of the last N frames
  std::vector<double> mRing1;   // last N/2 reductions
  std::vector<double> mRing2;   // the N/2 reductions before those
  uint32_t mLookahead = 1;
  double mInvN = 1.0;
  int32_t mHold = 0;
  double mReduction = 0.0;
  double mHeldPeak = 0.0;
  uint32_t mWritePos = 0;
  uint32_t mRingPos = 0;
  double mSum1 = 0.0;
  double mSum2 = 0.0;
  double mSampleRate = 48000.0;
  uint32_t mChannels = 1;
  uint32_t mMaxChannels = 1;
  double mGout = 1.0, mGin = 1.0, mReleaseCoef = 1.0, mCmax = 1.0, mReleaseFrames = 0.0;
  uint32_t mN = 1;
  uint32_t mNMinus1 = 0;
  uint32_t mAveragingMode = 0;
  double mInputGainDb = 0.0, mCeilingDb = 0.0, mOutputLevelDb = 0.0, mReleaseMs = 0.0;
  uint32_t mReleaseMode = 0;
  double mGain = 1.0;
};
