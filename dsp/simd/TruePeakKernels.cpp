/*
 * Computes each frame's peak over its interpolated phase values and the sample itself, together
 * with the block's maximum. PhaseFilter handles several consecutive frames per vector and leaves
 * the remainder to FramePeak, which performs the same operations in the same order.
 * TruePeakKernelsFor selects the table for an instruction set.
 */
#include "dsp/simd/TruePeakKernels.h"

#include "dsp/simd/VectorTypes.h"

namespace kvsimd {

namespace {

// One frame with scalars: the reference of every lane.
template <int F>
KV_KERNEL double FramePeak(const double* x, int i, const double* coef) {
  // The 48 coefficients are shared among the phases: 12 taps each for F = 4, 24 for F = 2.
  constexpr int kTaps = 48 / F;
  double acc[F];
  for (int p = 0; p < F; ++p) acc[p] = coef[p] * x[i];
  for (int k = 1; k < kTaps; ++k) {
    // Reaches before the block for early frames: frame 0 at k = 11 reads x[-11].
    const double xk = x[i - k];
    for (int p = 0; p < F; ++p) acc[p] += coef[k * F + p] * xk;
  }
  double peak = __builtin_fabs(x[i]);
  for (int p = 0; p < F; ++p) {
    const double a = __builtin_fabs(acc[p]);
    peak = a > peak ? a : peak;
  }
  return peak;
}

template <class V, int F>
KV_KERNEL double PhaseFilter(const double* x, int n, const double* coef, double* peaks) {
  constexpr int kTaps = 48 / F;
  constexpr int W = kLanes<V>;
  V best = {};
  int i = 0;
  for (; i + W <= n; i += W) {
    const V x0 = Load<V>(x + i);
    V acc[F];
    for (int p = 0; p < F; ++p) acc[p] = coef[p] * x0;
    for (int k = 1; k < kTaps; ++k) {
      // Lane l belongs to frame i + l, so the whole window moves back k samples: i = 0, k = 1 and
      // four lanes load x[-1] to x[2].
      const V xk = Load<V>(x + i - k);
      for (int p = 0; p < F; ++p) acc[p] += coef[k * F + p] * xk;
    }
    V peak = Abs(x0);
    for (int p = 0; p < F; ++p) peak = Max(Abs(acc[p]), peak);
    // Later frames still read these positions of x as history, so peaks must not overlap x.
    Store(peaks + i, peak);
    best = Max(peak, best);
  }
  double m = MaxLane(best);
  // Fewer than W frames remain here; a vector load would run past the end of x.
  for (; i < n; ++i) {
    const double peak = FramePeak<F>(x, i, coef);
    peaks[i] = peak;
    m = peak > m ? peak : m;
  }
  return m;
}

double FourPhasesSse2(const double* x, int n, const double* coef, double* peaks) {
  return PhaseFilter<V2, 4>(x, n, coef, peaks);
}
double TwoPhasesSse2(const double* x, int n, const double* coef, double* peaks) {
  return PhaseFilter<V2, 2>(x, n, coef, peaks);
}
KV_TARGET_AVX2 double FourPhasesAvx2(const double* x, int n, const double* coef, double* peaks) {
  return PhaseFilter<V4, 4>(x, n, coef, peaks);
}
KV_TARGET_AVX2 double TwoPhasesAvx2(const double* x, int n, const double* coef, double* peaks) {
  return PhaseFilter<V4, 2>(x, n, coef, peaks);
}
KV_TARGET_AVX512 double FourPhasesAvx512(const double* x, int n, const double* coef, double* peaks) {
  return PhaseFilter<V8, 4>(x, n, coef, peaks);
}
KV_TARGET_AVX512 double TwoPhasesAvx512(const double* x, int n, const double* coef, double* peaks) {
  return PhaseFilter<V8, 2>(x, n, coef, peaks);
}

// Both entries have the same type, so their order must follow TruePeakKernels: four phases first,
// then two.
constexpr TruePeakKernels kSse2 = {FourPhasesSse2, TwoPhasesSse2};
constexpr TruePeakKernels kAvx2 = {FourPhasesAvx2, TwoPhasesAvx2};
constexpr TruePeakKernels kAvx512 = {FourPhasesAvx512, TwoPhasesAvx512};

}  // namespace

const TruePeakKernels& TruePeakKernelsFor(Isa isa) {
  switch (isa) {
    case Isa::kAvx2: return kAvx2;
    case Isa::kAvx512: return kAvx512;
    default: return kSse2;
  }
}

}  // namespace kvsimd
