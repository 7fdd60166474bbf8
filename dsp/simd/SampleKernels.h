// Block kernels over plain sample runs (magnitudes and their maxima), one build per
// instruction set. A maximum is exact whatever the order it is taken in, so every build gives
// the same result.
#pragma once

#include "dsp/simd/IsaDispatch.h"

namespace kvsimd {

struct SampleKernels {
  // The largest |x[i]| (infinities count, NaN counts for nothing); 0 for n = 0.
  double (*maxAbs)(const double* x, int n);
  // The largest finite |x[i]| (infinities and NaN count for nothing); 0 for n = 0.
  double (*maxFiniteAbs)(const double* x, int n);
  // out[i] = x[i] when finite, else 0 (the sanitised sample); returns the largest |out[i]|.
  double (*sanitizeCopy)(const double* x, int n, double* out);
};

const SampleKernels& SampleKernelsFor(Isa isa);

inline const SampleKernels& ActiveSampleKernels() { return SampleKernelsFor(ActiveIsa()); }

}  // namespace kvsimd
