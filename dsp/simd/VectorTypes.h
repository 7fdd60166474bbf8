// Vector types and helpers of the engine's kernels (GCC vector extensions). A kernel is one
// always-inline template over the vector type, instantiated in a function per instruction
// set (target attributes), so each instantiation is compiled for its own set. Kernel sources
// are compiled with -Wno-psabi: their vectors never cross a function boundary.
#pragma once

#include <cstdint>
#include <cstring>

#define KV_KERNEL inline __attribute__((always_inline))
#define KV_TARGET_AVX2 __attribute__((target("avx2")))
#define KV_TARGET_AVX512 __attribute__((target("avx512f")))

namespace kvsimd {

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

}  // namespace kvsimd
