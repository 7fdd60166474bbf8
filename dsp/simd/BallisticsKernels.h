// Block kernel of the peak meters, one build per instruction set: several channels' meters
// side by side, one per vector lane, frame by frame, every lane taking the branches of the
// meter's step as selections. Every lane does the step's arithmetic in the same order, so
// every build gives the same bits.
#pragma once

#include <cstdint>

#include "dsp/simd/IsaDispatch.h"

namespace kvsimd {

// One channel's meter (see PeakBallistics) and its inputs.
struct MeterLane {
  double level, levelMax, held, peakMax;
  int64_t holdCounter, holdState;  // the state: 0 idle, 1 holding, 4 releasing
  double attack, release, holdAttack, holdRelease;
  int64_t holdLength;
  const double* x;  // frames inputs
};

// Every meter through its inputs, PeakBallistics::Step for each frame in turn.
using StepMetersKernel = void (*)(MeterLane* lanes, int count, int frames);

StepMetersKernel StepMetersKernelFor(Isa isa);

}  // namespace kvsimd
