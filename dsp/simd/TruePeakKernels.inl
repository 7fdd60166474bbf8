// The true-peak detector's interpolation filter over a block, vectorised across frames: each
// lane is one frame, and every lane does the per-sample filter's products and sums in the
// same order.
// Included by each instruction set's kernel source (KernelsSse2.cpp and its siblings): the
// templates are compiled for that set alone, and have internal linkage there.

namespace kvsimd {
namespace {

// One frame with scalars: the reference of every lane.
template <int F>
KV_KERNEL double FramePeak(const double* x, int i, const double* coef) {
  constexpr int kTaps = 48 / F;
  double acc[F];
  for (int p = 0; p < F; ++p) acc[p] = coef[p] * x[i];
  for (int k = 1; k < kTaps; ++k) {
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
      const V xk = Load<V>(x + i - k);
      for (int p = 0; p < F; ++p) acc[p] += coef[k * F + p] * xk;
    }
    V peak = Abs(x0);
    for (int p = 0; p < F; ++p) peak = Max(Abs(acc[p]), peak);
    Store(peaks + i, peak);
    best = Max(peak, best);
  }
  double m = MaxLane(best);
  for (; i < n; ++i) {
    const double peak = FramePeak<F>(x, i, coef);
    peaks[i] = peak;
    m = peak > m ? peak : m;
  }
  return m;
}

}  // namespace
}  // namespace kvsimd
