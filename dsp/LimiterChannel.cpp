#include "dsp/LimiterChannel.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspMath.h"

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
  UpdateUnityGain();
  mWindow.assign(mLookahead, 0.0);
  mRing1.assign(mLookahead / 2 + 1, 0.0);
  mRing2.assign(mLookahead / 2 + 1, 0.0);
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
  mLapSum = mSum2 = 0.0;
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

void LimiterChannel::UpdateUnityGain()
{
  mUnityGain = mCmax > 0.0 ? mGout * mGin * (1.0 - 0.0) / mCmax : 0.0;
}

void LimiterChannel::UpdateParams()
{
  mInvN = 1.0 / mN;
  mGin = dspmath::DbToLinear(mInputGainDb);
  mCmax = dspmath::DbToLinear(mCeilingDb);
  mGout = dspmath::DbToLinear(mOutputLevelDb);
  const double ms = std::max(mReleaseMs, 0.001);
  mReleaseFrames = ms * mSampleRate / 1000.0;
  mReleaseCoef = std::pow(2.0, -1.0 / mReleaseFrames);
  UpdateUnityGain();
}

// The held peak has left the window: holds the largest peak of the whole window (the frame
// about to be written over included) until it leaves. Among equal peaks the one in the
// lowest slot counts. Peaks are magnitudes and never NaN (the limiter passes the larger of
// 0 and its detectors' peaks).
void LimiterChannel::Rescan()
{
  typedef double V2 __attribute__((vector_size(16)));
  typedef int64_t I2 __attribute__((vector_size(16)));
  const I2 absMask = {INT64_MAX, INT64_MAX};
  const double* w = mWindow.data();
  const uint32_t n = mN;  // even, at least 2
  auto load = [&](uint32_t i) {
    V2 v;
    __builtin_memcpy(&v, w + i, sizeof v);
    return reinterpret_cast<V2>(reinterpret_cast<I2>(v) & absMask);
  };
  // The maximum first (exact: no rounding), then its first slot.
  V2 m0 = load(0), m1 = m0;
  uint32_t i = 2;
  for (; i + 4 <= n; i += 4) {
    const V2 v0 = load(i), v1 = load(i + 2);
    m0 = v0 > m0 ? v0 : m0;
    m1 = v1 > m1 ? v1 : m1;
  }
  if (i < n) {
    const V2 v = load(i);
    m0 = v > m0 ? v : m0;
  }
  m0 = m1 > m0 ? m1 : m0;
  const double h = m0[1] > m0[0] ? m0[1] : m0[0];
  int32_t best = 1;
  for (uint32_t j = 0; j < n; ++j) {
    if (std::fabs(w[j]) == h) {
      best = static_cast<int32_t>(j) + 1;
      break;
    }
  }
  mHeldPeak = h;
  mHold = best - static_cast<int32_t>(mWritePos);
  if (mHold < 0) mHold += static_cast<int32_t>(n);
}
