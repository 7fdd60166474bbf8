#pragma once
// A delay whose length can change without clicks: the delay glides toward its target and
// the line reads through two taps that hand over to each other with linear crossfades.

#include <cstdint>
#include <vector>

class LimiterDelayLine {
 public:
  // Allocates and zeroes a buffer of `capacity` frames (the largest delay) and resets the
  // glide and the taps. Not for the audio thread.
  void Init(uint32_t capacity, double sampleRate);

  // The delay the line glides toward, limited to the capacity.
  void SetTarget(int frames);
  int Target() const { return mTarget; }

  // Puts the line at its target at once, with both taps on it, so that no glide follows.
  void SnapToTarget();

  // Writes x and returns the sample read with the current delay.
  inline double Process(double x)
  {
    mSmoothed = mSmoothed * mCoef + static_cast<double>(mTarget) * mOneMinusCoef;
    int d = static_cast<int>(mSmoothed);
    if (d - mTarget <= 1 && mTarget - d <= 1) d = mTarget;
    if (d == 0) d = 1;
    const double out = Read(d);
    mBuffer[mWritePos] = x;
    if (++mWritePos == mCapacity) mWritePos = 0;
    return out;
  }

  // The delay in frames that the line currently reads with.
  int CurrentDelay() const;
  uint32_t Capacity() const { return mCapacity; }

 private:
  inline double TapValue(int delay, double fallback)
  {
    if (delay < 0 || delay > static_cast<int>(mCapacity)) return fallback;
    const uint32_t d = static_cast<uint32_t>(delay);
    const uint32_t idx = mWritePos >= d ? mWritePos - d : mWritePos + mCapacity - d;
    return mBuffer[idx == mCapacity ? 0 : idx];
  }

  inline double Read(int d)
  {
    if (mSegmentCounter == 0) {
      mToggle = 1 - mToggle;
      mSegmentLength = d;
      int fade = mFadeLengthConfigured < d ? mFadeLengthConfigured : d;
      if (fade < 1) fade = 1;
      mFadeLength = fade;
      const double step = 1.0 / fade;
      if (mToggle == 1) {
        mDelayB = d;
        mIncB = step;
        mIncA = -step;
      } else {
        mDelayA = d;
        mIncA = step;
        mIncB = -step;
      }
    }
    if (++mSegmentCounter >= mSegmentLength) mSegmentCounter = 0;

    const double a = TapValue(mDelayA, mLastRead);
    mLastRead = a;
    const double b = TapValue(mDelayB, a);
    const double out = a * mGainA + b * mGainB;
    mGainA = Clamp01(mGainA + mIncA);
    mGainB = Clamp01(mGainB + mIncB);
    return out;
  }

  static inline double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

  std::vector<double> mBuffer;
  uint32_t mCapacity = 1;
  uint32_t mWritePos = 0;
  double mLastRead = 0.0;
  int mFadeLength = 1;
  int mFadeLengthConfigured = 1;
  int mToggle = 1;
  int mSegmentCounter = 0;
  double mGainA = 0.0, mGainB = 1.0;
  double mIncA = 0.0, mIncB = 0.0;
  int mDelayA = 0, mDelayB = 0;
  int mSegmentLength = 1;
  int mTarget = 0;
  double mCoef = 0.0, mOneMinusCoef = 1.0;
  double mSmoothed = 0.0;
};
