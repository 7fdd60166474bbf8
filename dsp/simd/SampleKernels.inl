// Magnitudes and their maxima over plain sample runs (a maximum is exact in any order).
// Included by each instruction set's kernel source (KernelsSse2.cpp and its siblings): the
// templates are compiled for that set alone, and have internal linkage there.

namespace kvsimd {
namespace {

enum class Kind { kAbs, kFiniteAbs, kSanitize };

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
    if (K != Kind::kAbs) a = a <= largest ? a : zero;
    if (K == Kind::kSanitize) Store(out + i, Abs(v) <= largest ? v : zero);
    best = Max(a, best);
  }
  double m = MaxLane(best);
  for (; i < n; ++i) {
    double a = __builtin_fabs(x[i]);
    if (K != Kind::kAbs) a = a <= DBL_MAX ? a : 0.0;
    if (K == Kind::kSanitize) out[i] = __builtin_fabs(x[i]) <= DBL_MAX ? x[i] : 0.0;
    m = a > m ? a : m;
  }
  return m;
}

}  // namespace
}  // namespace kvsimd
