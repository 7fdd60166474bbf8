// The kernel table of one instruction-set build, from the kernel templates at the widest
// vector of that set. The including source defines KV_KERNEL_LANES (2, 4 or 8) and
// KV_KERNEL_TABLE (the table's name) and is compiled for that set alone.
#include "dsp/simd/Kernels.h"
#include "dsp/simd/VectorTypes.h"

#include "dsp/simd/BallisticsKernels.inl"
#include "dsp/simd/SampleKernels.inl"
#include "dsp/simd/TruePeakKernels.inl"
#include "dsp/simd/WeightingKernels.inl"

namespace kvsimd {

namespace {

template <int Lanes> struct VectorOf;
template <> struct VectorOf<2> { typedef V2 type; };
template <> struct VectorOf<4> { typedef V4 type; };
template <> struct VectorOf<8> { typedef V8 type; };
typedef VectorOf<KV_KERNEL_LANES>::type Widest;

double FourPhases(const double* x, int n, const double* coef, double* peaks) {
  return PhaseFilter<Widest, 4>(x, n, coef, peaks);
}
double TwoPhases(const double* x, int n, const double* coef, double* peaks) {
  return PhaseFilter<Widest, 2>(x, n, coef, peaks);
}
double MaxAbs(const double* x, int n) { return Run<Widest, Kind::kAbs>(x, n, nullptr); }
double MaxFiniteAbs(const double* x, int n) { return Run<Widest, Kind::kFiniteAbs>(x, n, nullptr); }
double SanitizeCopy(const double* x, int n, double* out) { return Run<Widest, Kind::kSanitize>(x, n, out); }
void KWeight(KChannel* ch, int count, int frames) { KWeightAll<KV_KERNEL_LANES>(ch, count, frames); }
void StepMeters(MeterLane* m, int count, int frames) { StepAll<KV_KERNEL_LANES>(m, count, frames); }

}  // namespace

extern const Kernels KV_KERNEL_TABLE;
const Kernels KV_KERNEL_TABLE = {FourPhases, TwoPhases, MaxAbs, MaxFiniteAbs, SanitizeCopy, KWeight, StepMeters};

}  // namespace kvsimd
