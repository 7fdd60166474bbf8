/*
 * Derives the meter's coefficients from the sample rate and runs the meter over blocks, either one
 * channel through Step or several through the active vector kernel. StepChannels copies each
 * meter's state into a lane and back, so calls of both kinds can follow one another.
 */
#include "dsp/PeakBallistics.h"

#include <cmath>

#include "dsp/simd/Kernels.h"

void PeakBallistics::Init(double sampleRate) {
  // Multiplying by this once per frame leaves a tenth, 20 dB less, after one second; a zero,
  // negative or NaN rate gives 0, an instant fall.
  const double release = sampleRate > 0.0 ? std::pow(10.0, -1.0 / sampleRate) : 0.0;
  mAttack = 0.0;
  mRelease = release;
  mHoldAttack = 0.0;
  mHoldRelease = release;
  const double hold = 3.0 * sampleRate;
  mHoldLength = hold > 0.0 && hold < 2.0e9 ? static_cast<int32_t>(hold) : 0;
  Reset();
}

void PeakBallistics::Reset() {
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

void PeakBallistics::StepChannels(PeakBallistics* const* meters, const double* const* x, int count, int frames) {
  constexpr int kMaxLanes = 16;
  if (frames <= 0) return;
  kvsimd::MeterLane lanes[kMaxLanes];
  // Twenty meters run as batches of 16 and 4; a meter listed twice in a batch would keep only its
  // last lane's result.
  for (int done = 0; done < count; done += kMaxLanes) {
    const int n = count - done < kMaxLanes ? count - done : kMaxLanes;
    for (int j = 0; j < n; ++j) {
      const PeakBallistics& m = *meters[done + j];
      lanes[j] = {m.mLevel,   m.mLevelMax, m.mHeld,       m.mPeakMax,     m.mHoldCounter, m.mHoldState, m.mAttack,
                  m.mRelease, m.mHoldAttack, m.mHoldRelease, m.mHoldLength,  x[done + j]};
    }
    kvsimd::ActiveKernels().stepMeters(lanes, n, frames);
    for (int j = 0; j < n; ++j) {
      PeakBallistics& m = *meters[done + j];
      m.mLevel = lanes[j].level;
      m.mLevelMax = lanes[j].levelMax;
      m.mHeld = lanes[j].held;
      m.mPeakMax = lanes[j].peakMax;
      m.mHoldCounter = static_cast<int32_t>(lanes[j].holdCounter);
      m.mHoldState = static_cast<uint32_t>(lanes[j].holdState);
    }
  }
}
