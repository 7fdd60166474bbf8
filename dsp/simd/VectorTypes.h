// Vector types and helpers of the engine's kernels (GCC vector extensions), for the kernel
// sources only: each of them is compiled for one instruction set, and everything here has
// internal linkage, so no instruction-set build of it can stand in for another's.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#define KV_KERNEL inline __attribute__((always_inline))

namespace kvsimd {
namespace {

typedef double V2 __attribute__((vector_size(16)));
typedef double V4 __attribute__((vector_size(32)));
typedef double V8 __attribute__((vector_size(64)));
typedef int64_t I2 __attribute__((vector_size(16)));
typedef int64_t I4 __attribute__((vector_size(32)));
typedef int64_t I8 __attribute__((vector_size(64)));

// The integer vector of a double vector's width.
template <class V> struct MaskOf;
template <> struct MaskOf<V2> { typedef I2 type; };
template <> struct MaskOf<V4> { typedef I4 type; };
template <> struct MaskOf<V8> { typedef I8 type; };

template <class V> constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));

template <class V> KV_KERNEL V Load(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V> KV_KERNEL void Store(double* p, V v) { std::memcpy(p, &v, sizeof v); }

template <class V> KV_KERNEL V Splat(double x) {
  V v;
  for (int i = 0; i < kLanes<V>; ++i) v[i] = x;
  return v;
}

// Lane l of the result is p[l][i] for l below N, 0 above (from N separate arrays, element by
// element, so that no wide load waits on narrow stores).
template <class V, int N> KV_KERNEL V Gather(const double* const* p, int i) {
  V v = {};
  for (int l = 0; l < N; ++l) v[l] = p[l][i];
  return v;
}

// In place, rows[c][j] becomes rows[j][c]: W rows of W lanes transposed (W = 2, 4 or 8).
KV_KERNEL void Transpose(V2* r) {
  const V2 a = __builtin_shufflevector(r[0], r[1], 0, 2);
  const V2 b = __builtin_shufflevector(r[0], r[1], 1, 3);
  r[0] = a;
  r[1] = b;
}
KV_KERNEL void Transpose(V4* r) {
  const V4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 2, 6);
  const V4 t1 = __builtin_shufflevector(r[0], r[1], 1, 5, 3, 7);
  const V4 t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 2, 6);
  const V4 t3 = __builtin_shufflevector(r[2], r[3], 1, 5, 3, 7);
  r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}
KV_KERNEL void Transpose(V8* r) {
  V8 t[8], u[8];
  for (int k = 0; k < 4; ++k) {
    t[2 * k] = __builtin_shufflevector(r[2 * k], r[2 * k + 1], 0, 8, 2, 10, 4, 12, 6, 14);
    t[2 * k + 1] = __builtin_shufflevector(r[2 * k], r[2 * k + 1], 1, 9, 3, 11, 5, 13, 7, 15);
  }
  for (int h = 0; h < 8; h += 4) {
    u[h + 0] = __builtin_shufflevector(t[h + 0], t[h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
    u[h + 2] = __builtin_shufflevector(t[h + 0], t[h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    u[h + 1] = __builtin_shufflevector(t[h + 1], t[h + 3], 0, 1, 8, 9, 4, 5, 12, 13);
    u[h + 3] = __builtin_shufflevector(t[h + 1], t[h + 3], 2, 3, 10, 11, 6, 7, 14, 15);
  }
  for (int j = 0; j < 4; ++j) {
    r[j] = __builtin_shufflevector(u[j], u[j + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    r[j + 4] = __builtin_shufflevector(u[j], u[j + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// |v| by clearing the sign bits (so -0 becomes +0, as std::fabs does).
template <class V> KV_KERNEL V Abs(V v) {
  typedef typename MaskOf<V>::type I;
  I bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits &= INT64_MAX;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The larger of a and b lane by lane; b where a is NaN (as `a > b ? a : b`).
template <class V> KV_KERNEL V Max(V a, V b) { return a > b ? a : b; }

// The largest lane (lanes must not be NaN).
template <class V> KV_KERNEL double MaxLane(V v) {
  double m = v[0];
  for (int i = 1; i < kLanes<V>; ++i) m = v[i] > m ? v[i] : m;
  return m;
}

}  // namespace
}  // namespace kvsimd
