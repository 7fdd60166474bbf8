// Block kernel of the K-weighting, one build per instruction set: several channels run side
// by side, one channel per vector lane, frame by frame, with the section states in
// registers. Every lane does the sample path's operations in the same order, so every build
// gives the same bits.
#pragma once

#include "dsp/simd/IsaDispatch.h"

namespace kvsimd {

// One channel's K-weighting: the RLB high-pass, then the pre-filter (a0 = 1), then the gain.
struct KChannel {
  double coef[2][5];   // b0, b1, b2, a1, a2 of each section
  double state[2][4];  // x1, x2, y1, y2 of each section
  double gain;
  const double* in;    // frames samples in (non-finite samples count as 0)
  double* out;         // frames weighted samples out (may be in)
  double* squares;     // when not null, every output's square is added to *squares in turn
};

// Runs every channel over its block: per sample of each channel, for each section in order,
// u = x + 1e-24, y = (b0 u + b1 x1 + b2 x2 - a1 y1 - a2 y2) + 1e-24 (summed from the left),
// then the section's history moves on; the output is the second section's y times the gain.
// The states are updated.
using KWeightKernel = void (*)(KChannel* channels, int count, int frames);

KWeightKernel KWeightKernelFor(Isa isa);

}  // namespace kvsimd
