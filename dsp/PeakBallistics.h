// PeakBallistics: the peak meter of one channel: a level with instant attack and a
// 20 dB per second release, a held peak that stays 3 s after its last rise and then
// releases the same way, and the largest input since reset.
#pragma once

#include <cstdint>

struct PeakBallistics {
  enum HoldState : uint32_t { kIdle = 0, kHolding = 1, kReleasing = 4 };

  double mAttack = 0.0;
  double mRelease = 0.0;
  double mLevel = 0.0;     // meter level
  double mLevelMax = 0.0;  // largest input since reset
  double mHoldAttack = 0.0;
  double mHoldRelease = 0.0;
  int32_t mHoldLength = 0;   // frames
  int32_t mHoldCounter = 0;  // frames since the held value last rose
  double mHeld = 0.0;        // peak-hold value
  uint32_t mHoldState = kIdle;
  double mPeakMax = 0.0;     // largest input since reset; also cleared by the peak reset

  // Release 10^(-1/sampleRate) per frame, hold of trunc(3 * sampleRate) frames.
  void Init(double sampleRate);
  // Levels, maxima and hold back to 0 and idle; the ballistics stay.
  void Reset();
  // Step on each of the n inputs in turn.
  void StepBlock(const double* x, int n);
  // StepBlock of meters[j] over x[j] for j below count, the meters side by side (one per
  // vector lane).
  static void StepChannels(PeakBallistics* const* meters, const double* const* x, int count, int frames);
  // One frame's input (x >= 0).
  inline void Step(double x) {
    if (x > mPeakMax) mPeakMax = x;
    if (x > mLevelMax) mLevelMax = x;
    mLevel = x + (mLevel - x) * (x > mLevel ? mAttack : mRelease);

    if (x > mHeld) {
      mHeld = x + (mHeld - x) * mHoldAttack;
      mHoldCounter = 0;
      mHoldState = kHolding;
      return;
    }
    if (mHoldState == kHolding) {
      const int32_t old = mHoldCounter;
      if (mHoldCounter < 0x7fffffff) mHoldCounter += 1;
      if (old >= mHoldLength) mHoldState = kReleasing;
    }
    if (mHoldState == kReleasing) mHeld = x + (mHeld - x) * mHoldRelease;
  }
};
