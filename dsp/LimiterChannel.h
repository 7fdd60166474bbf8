#pragma once
// Gain computer of the look-ahead limiter (one for all channels: its gain applies to every
// channel), and the lengths of the delays that surround it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class LimiterChannel {
 public:
  // Allocates the peak window and the averaging rings for a look-ahead of maxBlock x
  // maxChannels frames, and resets the gain computer.
  void Init(double sampleRate, uint32_t maxBlock, uint32_t channels, uint32_t maxChannels);

  // Stores the configuration; a new window length or averaging mode restarts the gain
  // computer. windowLength is at most the look-ahead and is rounded down to even.
  void Configure(double inputGainDb, double ceilingDb, double outputLevelDb, double releaseMs,
                 uint32_t releaseMode, uint32_t averagingMode, uint32_t windowLength);

  // Gain computer: next frame's peak in, gain for this frame in mGain.
  inline void ProcessGain(double peak);

  // Restarts the gain computer (window, rings, hold, reduction) at unity gain.
  void ResetGain();

  uint32_t Lookahead() const { return mLookahead; }
  uint32_t WindowLength() const { return mN; }
  double Gain() const { return mGain; }

  // Delays before and after the point where the gain is computed; together they make the
  // look-ahead (window - 1 frames before, the rest after).
  int LookaheadTarget() const { return static_cast<int>(std::min(mNMinus1, mLookahead)); }
  int OutputTarget() const { return static_cast<int>(std::min(mLookahead, mLookahead - mNMinus1)); }

 private:
  // Reductions this small are dropped, so the release never decays into denormals.
  static constexpr double kReductionFloor = 1e-30;

  void UpdateParams();
  void UpdateUnityGain();
  void Rescan();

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
  double mLapSum = 0.0;  // sum of the ring slots visited so far in this lap, in slot order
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
  double mUnityGain = 1.0;  // the gain without reduction
};

inline void LimiterChannel::ProcessGain(double peak)
{
  const double a = std::fabs(peak);
  const int32_t n = static_cast<int32_t>(mN);

  // Largest peak of the window, held while it is in the window.
  if (a >= mHeldPeak) {
    mHeldPeak = a;
    mHold = n;
  } else if (mHold > 0) {
    --mHold;
  } else {
    Rescan();
    if (a > mHeldPeak) {
      mHeldPeak = a;
      mHold = n;
    }
  }
  mWindow[mWritePos] = peak;
  if (++mWritePos == mN) mWritePos = 0;

  // Reduction that brings the held peak down to the ceiling, released exponentially.
  // (Locals, so that the stores into the rings do not make the compiler reload them.)
  const double cmax = mCmax;
  const double gin = mGin;
  double reduction = mReduction * mReleaseCoef;
  if (reduction < kReductionFloor) reduction = 0.0;
  const double level = gin * mHeldPeak;
  if (level > cmax) reduction = std::max(reduction, (level - cmax) / level);
  mReduction = reduction;

  // Mean of the reduction over the last N frames: two rings in a chain of N/2 each.
  double average = reduction;
  if (mAveragingMode == 1) {
    const uint32_t pos = mRingPos;
    double* const ring1 = mRing1.data();
    double* const ring2 = mRing2.data();
    const double sum2 = mSum2 + (reduction - ring2[pos]);
    const double older = ring1[pos];
    ring2[pos] = older;
    ring1[pos] = reduction;
    // The running sum is replaced by an exact sum of both rings once per lap, so rounding
    // never accumulates over a long run. That sum is built up slot by slot as the lap
    // passes: a slot does not change again before the lap ends.
    const double lapSum = mLapSum + (reduction + older);
    if (pos + 1 == mN / 2) {
      mRingPos = 0;
      mSum2 = lapSum;
      mLapSum = 0.0;
    } else {
      mRingPos = pos + 1;
      mSum2 = sum2;
      mLapSum = lapSum;
    }
    average = mSum2 * mInvN;
  }

  // A ceiling of silence (-144 dB or lower) silences the output instead of dividing by 0.
  // Without reduction the gain is the one worked out with the settings.
  if (average == 0.0)
    mGain = mUnityGain;
  else
    mGain = cmax > 0.0 ? mGout * gin * (1.0 - average) / cmax : 0.0;
}

