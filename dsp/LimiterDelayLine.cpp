#include "dsp/LimiterDelayLine.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspMath.h"

void LimiterDelayLine::Init(uint32_t capacity, double sampleRate)
{
  mCapacity = std::max<uint32_t>(capacity, 1);
  mBuffer.assign(mCapacity, 0.0);
  mWritePos = 0;
  mLastRead = 0.0;
  // Glides and crossfades take 0.2 s.
  const int glide = std::max(1, static_cast<int>(0.2 * sampleRate));
  mFadeLengthConfigured = glide;
  mFadeLength = glide;
  mCoef = std::exp(-2.0 * dspmath::kPi / glide);
  mOneMinusCoef = 1.0 - mCoef;
  mToggle = 1;
  mSegmentCounter = 0;
  mGainA = 0.0;
  mGainB = 1.0;
  mIncA = mIncB = 0.0;
  mDelayA = mDelayB = 0;
  mSegmentLength = 1;
  mSmoothed = 0.0;
  mTarget = std::min<int>(mTarget, static_cast<int>(mCapacity));
}

void LimiterDelayLine::SetTarget(int frames)
{
  mTarget = std::clamp(frames, 0, static_cast<int>(mCapacity));
}

void LimiterDelayLine::SnapToTarget()
{
  mSmoothed = mTarget;
  const int d = std::max(mTarget, 1);
  mDelayA = mDelayB = d;
  mGainA = 0.0;
  mGainB = 1.0;
  mIncA = mIncB = 0.0;
  mSegmentCounter = 0;
}

int LimiterDelayLine::CurrentDelay() const
{
  int d = static_cast<int>(mSmoothed);
  if (std::abs(d - mTarget) <= 1) d = mTarget;
  return std::max(d, 1);
}
