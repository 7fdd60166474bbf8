// Block kernels of the true-peak detector's interpolation filter, one build per instruction
// set. Vectorised across frames: each lane is one frame, and every lane does the products and
// sums of the per-sample filter in the same order, so every build gives the same bits.
#pragma once

#include "dsp/simd/IsaDispatch.h"

namespace kvsimd {

// Frames 0 .. n-1 of x, which must be finite and preceded by the filter's history
// (x[-1], x[-2], ... as far back as the phases reach: 11 samples for four phases, 23 for
// two). For frame i and phase p the phase value is
//   coef[p] * x[i] + coef[F + p] * x[i - 1] + coef[2F + p] * x[i - 2] + ...
// summed from the left (F phases, coef[k * F + p] the tap k of phase p), and the frame's peak
// is the largest magnitude of its phase values and of x[i]. Writes every frame's peak to
// peaks[i] and returns the largest (0 when n is 0).
using PhaseFilterKernel = double (*)(const double* x, int n, const double* coef, double* peaks);

struct TruePeakKernels {
  PhaseFilterKernel fourPhases;  // twelve taps per phase
  PhaseFilterKernel twoPhases;   // 24 taps per phase
};

const TruePeakKernels& TruePeakKernelsFor(Isa isa);

}  // namespace kvsimd
