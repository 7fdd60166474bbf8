/*
 * Finds the largest magnitude in a run of samples, optionally ignoring non-finite values or also
 * writing a cleaned copy. One template, Run, does all three jobs with whole vectors first and
 * single samples for the remainder. Build wraps it per vector width, and SampleKernelsFor hands
 * out the table of the requested instruction set.
 */
#include "dsp/simd/SampleKernels.h"

#include <cfloat>

#include "dsp/simd/VectorTypes.h"

namespace kvsimd {

namespace {

enum class Kind { kAbs, kFiniteAbs, kSanitize };

// Only kSanitize touches out, so the other kinds pass null. There out may equal x, since each
// block is loaded before it is stored.
template <class V, Kind K>
KV_KERNEL double Run(const double* x, int n, double* out) {
  constexpr int W = kLanes<V>;
  const V largest = Splat<V>(DBL_MAX);
  const V zero = {};
  V best = {};
  int i = 0;
  for (; i + W <= n; i += W) {
    const V v = Load<V>(x + i);
    V a = Abs(v);
    // NaN and infinity both fail the comparison with DBL_MAX, so one test removes both.
    if (K != Kind::kAbs) a = a <= largest ? a : zero;
    // The magnitude decides but the signed value is stored: -3 stays -3, while minus infinity
    // becomes 0.
    if (K == Kind::kSanitize) Store(out + i, Abs(v) <= largest ? v : zero);
    // The order of arguments matters: Max returns its second when the first is NaN, so best never
    // becomes NaN, as MaxLane requires.
    best = Max(a, best);
  }
  double m = MaxLane(best);
  // With 4 lanes and n = 11, two vectors cover 0 to 7 and this loop takes 8 to 10.
  for (; i < n; ++i) {
    double a = __builtin_fabs(x[i]);
    if (K != Kind::kAbs) a = a <= DBL_MAX ? a : 0.0;
    if (K == Kind::kSanitize) out[i] = __builtin_fabs(x[i]) <= DBL_MAX ? x[i] : 0.0;
    m = a > m ? a : m;
  }
  return m;
}

template <class V>
struct Build {
  static KV_KERNEL double MaxAbs(const double* x, int n) { return Run<V, Kind::kAbs>(x, n, nullptr); }
  static KV_KERNEL double MaxFiniteAbs(const double* x, int n) { return Run<V, Kind::kFiniteAbs>(x, n, nullptr); }
  static KV_KERNEL double Sanitize(const double* x, int n, double* out) { return Run<V, Kind::kSanitize>(x, n, out); }
};

double MaxAbsSse2(const double* x, int n) { return Build<V2>::MaxAbs(x, n); }
double MaxFiniteAbsSse2(const double* x, int n) { return Build<V2>::MaxFiniteAbs(x, n); }
double SanitizeSse2(const double* x, int n, double* out) { return Build<V2>::Sanitize(x, n, out); }
KV_TARGET_AVX2 double MaxAbsAvx2(const double* x, int n) { return Build<V4>::MaxAbs(x, n); }
KV_TARGET_AVX2 double MaxFiniteAbsAvx2(const double* x, int n) { return Build<V4>::MaxFiniteAbs(x, n); }
KV_TARGET_AVX2 double SanitizeAvx2(const double* x, int n, double* out) { return Build<V4>::Sanitize(x, n, out); }
KV_TARGET_AVX512 double MaxAbsAvx512(const double* x, int n) { return Build<V8>::MaxAbs(x, n); }
KV_TARGET_AVX512 double MaxFiniteAbsAvx512(const double* x, int n) { return Build<V8>::MaxFiniteAbs(x, n); }
KV_TARGET_AVX512 double SanitizeAvx512(const double* x, int n, double* out) { return Build<V8>::Sanitize(x, n, out); }

// Entries follow the member order of SampleKernels; the first two share a type, so the compiler
// would accept them swapped.
constexpr SampleKernels kSse2 = {MaxAbsSse2, MaxFiniteAbsSse2, SanitizeSse2};
constexpr SampleKernels kAvx2 = {MaxAbsAvx2, MaxFiniteAbsAvx2, SanitizeAvx2};
constexpr SampleKernels kAvx512 = {MaxAbsAvx512, MaxFiniteAbsAvx512, SanitizeAvx512};

}  // namespace

const SampleKernels& SampleKernelsFor(Isa isa) {
  switch (isa) {
    case Isa::kAvx2: return kAvx2;
    case Isa::kAvx512: return kAvx512;
    default: return kSse2;
  }
}

}  // namespace kvsimd
