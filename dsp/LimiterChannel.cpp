#include "dsp/LimiterChannel.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspMath.h"

namespace {
// Reductions this small are dropped, so the release never decays into denormals.
constexpr double kReductionFloor = 1e-30;
}  // namespace

void LimiterChannel::Init(double sampleRate, uint32_t maxBlock, uint32_t channels, uint32_t maxChannels)
{
  mSampleRate = sampleRate;
  mChannels = channels;
  mMaxChannels = maxChannels;
  mLookahead = std::max<uint32_t>(maxBlock * maxChannels, 2);
  mN = std::max<uint32_t>(std::min(channels, maxChannels), 1);
  mNMinus1 = mN - 1;
  mAveragingMode = 0;
  mGout = mGin = mReleaseCoef = 1.0;
  mWindow.assign(mLookahead, 0.0);
  mRing1.assign(mLookahead / 2 + 1, 0.0);
  mRing2.assign(mLookahead / 2 + 1, 0.0);
  mLookaheadLine.Init(mLookahead, sampleRate);
  mOutputLine.Init(mLookahead, sampleRate);
  ResetGain();
}

void LimiterChannel::ResetGain()
{
  std::fill(mWindow.begin(), mWindow.end(), 0.0);
  std::fill(mRing1.begin(), mRing1.end(), 0.0);
  std::fill(mRing2.begin(), mRing2.end(), 0.0);
  mGain = 1.0;
  mHold = 0;
  mReduction = 0.0;
  mHeldPeak = 0.0;
  mWritePos = 0;
  mRingPos = 0;
  mSum1 = mSum2 = 0.0;
}

void LimiterChannel::Configure(double inputGainDb, double ceilingDb, double outputLevelDb, double releaseMs,
                               uint32_t releaseMode, uint32_t averagingMode, uint32_t windowLength)
{
  uint32_t n = std::clamp<uint32_t>(windowLength, 2, mLookahead) & ~1u;
  const bool restart = n != mN || averagingMode != mAveragingMode;
  mN = n;
  mNMinus1 = n - 1;
  mAveragingMode = averagingMode;
  mInputGainDb = inputGainDb;
  mCeilingDb = ceilingDb;
  mOutputLevelDb = outputLevelDb;
  mReleaseMs = releaseMs;
  mReleaseMode = releaseMode;
  UpdateParams();
  if (restart) ResetGain();
}

void LimiterChannel::UpdateParams()
{
  mLookaheadLine.SetTarget(static_cast<int>(std::min(mNMinus1, mLookaheadLine.Capacity())));
  mOutputLine.SetTarget(static_cast<int>(std::min(mOutputLine.Capacity(), mLookahead - mNMinus1)));
  mInvN = 1.0 / mN;
  mGin = dspmath::DbToLinear(mInputGainDb);
  mCmax = dspmath::DbToLinear(mCeilingDb);
  mGout = dspmath::DbToLinear(mOutputLevelDb);
  const double ms = std::max(mReleaseMs, 0.001);
  mReleaseFrames = ms * mSampleRate / 1000.0;
  mReleaseCoef = std::pow(2.0, -1.0 / mReleaseFrames);
}

void LimiterChannel::ProcessGain(double peak)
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
    double h = std::fabs(mWindow[0]);
    int32_t best = 1;
    for (int32_t i = 1; i < n; ++i) {
      const double v = std::fabs(mWindow[i]);
      if (v > h) {
        h = v;
        best = i + 1;
      }
    }
    mHeldPeak = h;
    mHold = best - static_cast<int32_t>(mWritePos);
    if (mHold < 0) mHold += n;
    if (a > mHeldPeak) {
      mHeldPeak = a;
      mHold = n;
    }
  }
  mWindow[mWritePos] = peak;
  if (++mWritePos == mN) mWritePos = 0;

  // Reduction that brings the held peak down to the ceiling, released exponentially.
  mReduction *= mReleaseCoef;
  if (mReduction < kReductionFloor) mReduction = 0.0;
  const double level = mGin * mHeldPeak;
  if (level > mCmax) mReduction = std::max(mReduction, (level - mCmax) / level);

  // Mean of the reduction over the last N frames: two rings in a chain of N/2 each.
  double average = mReduction;
  if (mAveragingMode == 1) {
    const uint32_t half = mN / 2;
    mSum2 += mReduction - mRing2[mRingPos];
    mRing2[mRingPos] = mRing1[mRingPos];
    mRing1[mRingPos] = mReduction;
    if (++mRingPos == half) {
      mRingPos = 0;
      // The running sum is rebuilt exactly once per lap, so rounding never accumulates
      // over a long run.
      double s = 0.0;
      for (uint32_t i = 0; i < half; ++i) s += mRing1[i] + mRing2[i];
      mSum2 = s;
    }
    average = mSum2 * mInvN;
  }

  // A ceiling of silence (-144 dB or lower) silences the output instead of dividing by 0.
  mGain = mCmax > 0.0 ? mGout * mGin * (1.0 - average) / mCmax : 0.0;
}
