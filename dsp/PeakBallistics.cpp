#include "dsp/PeakBallistics.h"

#include <cmath>

void PeakBallistics::Setup(double sampleRate) {
  const double release = sampleRate > 0.0 ? std::pow(10.0, -1.0 / sampleRate) : 0.0;
  mAttack = 0.0;
  mRelease = release;
  mHoldAttack = 0.0;
  mHoldRelease = release;
  const double hold = 3.0 * sampleRate;
  mHoldLength = hold > 0.0 && hold < 2.0e9 ? static_cast<int32_t>(hold) : 0;
  Clear();
}

void PeakBallistics::Clear() {
  mLevel = 0.0;
  mLevelMax = 0.0;
  mHeld = 0.0;
  mPeakMax = 0.0;
  mHoldCounter = 0;
  mHoldState = kIdle;
}

void PeakBallistics::StepBlock(const double* x, int n) {
  for (int i = 0; i < n; ++i) Step(x[i]);
}
