#include "dsp/speech/ComplexFft.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// Single-precision results must not depend on the compiler: no contraction into fused
// multiply-adds (clang contracts by default, also when it folds constants; GCC in ISO mode does not).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace {

// (cos(2 pi / len), -sin(2 pi / len)) as floats, for len = 4, 8, ..., 1024 (index log2(len) - 2).
constexpr float kTwiddleStep[9][2] = {
    {0.0f, -1.0f},                    // len 4
    {0.707106769f, -0.707106769f},    // len 8
    {0.923879504f, -0.382683426f},    // len 16
    {0.980785251f, -0.195090324f},    // len 32
    {0.99518472f, -0.0980171412f},    // len 64
    {0.99879545f, -0.0490676761f},    // len 128
    {0.999698818f, -0.024541229f},    // len 256
    {0.999924719f, -0.0122715384f},   // len 512
    {0.999981165f, -0.00613588467f},  // len 1024
};

// Bit reversal of 10-bit indices; for n = 2^bits the reversed index is rev[i] >> (10 - bits).
struct BitReverse1024 {
  uint16_t rev[1024];
  BitReverse1024() {
    for (uint32_t i = 0; i < 1024; ++i) {
      uint32_t j = 0;
      for (int k = 0; k < 10; ++k) {
        if (i & (1u << k)) j |= 1u << (9 - k);
      }
      rev[i] = (uint16_t)j;
    }
  }
};

const BitReverse1024 kBitReverse;

// The swaps of the bit-reversal permutation of every size: the pairs (i, j) with i < j, in
// increasing i; size 2^bits starts at offset[bits].
struct BitReverseSwaps {
  uint16_t first[1024];
  uint16_t second[1024];
  uint32_t offset[12];
  BitReverseSwaps() {
    uint32_t at = 0;
    for (int bits = 0; bits <= 10; ++bits) {
      offset[bits] = at;
      const uint32_t n = 1u << bits;
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t j = bits == 0 ? 0 : (uint32_t)kBitReverse.rev[i] >> (10 - bits);
        if (i < j) {
          first[at] = (uint16_t)i;
          second[at] = (uint16_t)j;
          ++at;
        }
      }
    }
    offset[11] = at;
  }
};

const BitReverseSwaps kSwaps;

// The twiddles of every stage, w_0 = 1 and w_(j+1) = w_j x step in float, exactly as that
// recurrence produces them (not cos and sin of each angle, which round differently); stage len
// starts at index len / 2 - 2 (len = 4 ... 1024).
struct Twiddles {
  float re[1022];
  float im[1022];
  Twiddles() {
    for (int stageBits = 2; stageBits <= 10; ++stageBits) {
      const uint32_t half = 1u << (stageBits - 1);
      const uint32_t at = half - 2;
      const float stepRe = kTwiddleStep[stageBits - 2][0];
      const float stepIm = kTwiddleStep[stageBits - 2][1];
      float wRe = 1.0f, wIm = 0.0f;
      for (uint32_t j = 0; j < half; ++j) {
        re[at + j] = wRe;
        im[at + j] = wIm;
        const float nRe = wRe * stepRe - wIm * stepIm;
        const float nIm = wRe * stepIm + wIm * stepRe;
        wRe = nRe;
        wIm = nIm;
      }
    }
  }
};

const Twiddles kTwiddles;

int Log2IfSupported(uint32_t n) {
  for (int k = 1; k <= 10; ++k) {
    if (n == (1u << k)) return k;
  }
  return -1;
}

}  // namespace

namespace {

// The transform of a supported size (bits = log2 n), built twice below.
__attribute__((always_inline)) inline void Transform(float* re, float* im, uint32_t n, int bits) {

  // Decimation-in-frequency stages of length n, n/2, ..., 8. Every butterfly is the plain
  // recurrence-order one (same twiddle, same operations); the blocks are walked outside and the
  // offsets inside, which changes no result.
  for (int stageBits = bits; stageBits >= 3; --stageBits) {
    const uint32_t len = 1u << stageBits;
    const uint32_t half = len >> 1;
    const float* __restrict wr = kTwiddles.re + (half - 2);
    const float* __restrict wi = kTwiddles.im + (half - 2);
    for (uint32_t b = 0; b < n; b += len) {
      float* __restrict r0 = re + b;
      float* __restrict i0 = im + b;
      float* __restrict r1 = re + b + half;
      float* __restrict i1 = im + b + half;
      for (uint32_t j = 0; j < half; ++j) {
        const float aRe = r0[j], aIm = i0[j];
        const float cRe = r1[j], cIm = i1[j];
        r0[j] = aRe + cRe;
        i0[j] = aIm + cIm;
        const float dRe = aRe - cRe, dIm = aIm - cIm;
        r1[j] = dRe * wr[j] - dIm * wi[j];
        i1[j] = dRe * wi[j] + dIm * wr[j];
      }
    }
  }

  if (n == 2) {
    // The only stage: len = 2.
    const float aRe = re[0], aIm = im[0], cRe = re[1], cIm = im[1];
    re[0] = aRe + cRe;
    im[0] = aIm + cIm;
    re[1] = aRe - cRe;
    im[1] = aIm - cIm;
  } else {
    // The stages len = 4 and len = 2 together, one group of four at a time (the same operations
    // in the same order as two separate passes).
    const float w0r = kTwiddles.re[0], w0i = kTwiddles.im[0];
    const float w1r = kTwiddles.re[1], w1i = kTwiddles.im[1];
    uint32_t b = 0;
#if defined(__SSE2__)
    // Four groups side by side (lane g = group g): transposed in, the scalar operations below
    // on whole vectors, transposed back.
    const __m128 W0r = _mm_set1_ps(w0r), W0i = _mm_set1_ps(w0i), W1r = _mm_set1_ps(w1r), W1i = _mm_set1_ps(w1i);
    for (; b + 16 <= n; b += 16) {
      __m128 r0 = _mm_loadu_ps(re + b), r1 = _mm_loadu_ps(re + b + 4), r2 = _mm_loadu_ps(re + b + 8), r3 = _mm_loadu_ps(re + b + 12);
      __m128 i0 = _mm_loadu_ps(im + b), i1 = _mm_loadu_ps(im + b + 4), i2 = _mm_loadu_ps(im + b + 8), i3 = _mm_loadu_ps(im + b + 12);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      _MM_TRANSPOSE4_PS(i0, i1, i2, i3);
      const __m128 d0r = _mm_sub_ps(r0, r2), d0i = _mm_sub_ps(i0, i2);
      const __m128 s0r = _mm_add_ps(r0, r2), s0i = _mm_add_ps(i0, i2);
      const __m128 d1r = _mm_sub_ps(r1, r3), d1i = _mm_sub_ps(i1, i3);
      const __m128 s1r = _mm_add_ps(r1, r3), s1i = _mm_add_ps(i1, i3);
      const __m128 t2r = _mm_sub_ps(_mm_mul_ps(d0r, W0r), _mm_mul_ps(d0i, W0i));
      const __m128 t2i = _mm_add_ps(_mm_mul_ps(d0r, W0i), _mm_mul_ps(d0i, W0r));
      const __m128 t3r = _mm_sub_ps(_mm_mul_ps(d1r, W1r), _mm_mul_ps(d1i, W1i));
      const __m128 t3i = _mm_add_ps(_mm_mul_ps(d1r, W1i), _mm_mul_ps(d1i, W1r));
      r0 = _mm_add_ps(s0r, s1r);
      i0 = _mm_add_ps(s0i, s1i);
      r1 = _mm_sub_ps(s0r, s1r);
      i1 = _mm_sub_ps(s0i, s1i);
      r2 = _mm_add_ps(t2r, t3r);
      i2 = _mm_add_ps(t2i, t3i);
      r3 = _mm_sub_ps(t2r, t3r);
      i3 = _mm_sub_ps(t2i, t3i);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      _MM_TRANSPOSE4_PS(i0, i1, i2, i3);
      _mm_storeu_ps(re + b, r0);
      _mm_storeu_ps(re + b + 4, r1);
      _mm_storeu_ps(re + b + 8, r2);
      _mm_storeu_ps(re + b + 12, r3);
      _mm_storeu_ps(im + b, i0);
      _mm_storeu_ps(im + b + 4, i1);
      _mm_storeu_ps(im + b + 8, i2);
      _mm_storeu_ps(im + b + 12, i3);
    }
#endif
    for (; b < n; b += 4) {
      float* __restrict r = re + b;
      float* __restrict i = im + b;
      // len = 4: (0, 2) with w0, (1, 3) with w1.
      const float d0r = r[0] - r[2], d0i = i[0] - i[2];
      const float s0r = r[0] + r[2], s0i = i[0] + i[2];
      const float d1r = r[1] - r[3], d1i = i[1] - i[3];
      const float s1r = r[1] + r[3], s1i = i[1] + i[3];
      const float t2r = d0r * w0r - d0i * w0i, t2i = d0r * w0i + d0i * w0r;
      const float t3r = d1r * w1r - d1i * w1i, t3i = d1r * w1i + d1i * w1r;
      // len = 2: (0, 1) and (2, 3).
      r[0] = s0r + s1r;
      i[0] = s0i + s1i;
      r[1] = s0r - s1r;
      i[1] = s0i - s1i;
      r[2] = t2r + t3r;
      i[2] = t2i + t3i;
      r[3] = t2r - t3r;
      i[3] = t2i - t3i;
    }
  }

  // Bit-reversal permutation into natural order.
  for (uint32_t k = kSwaps.offset[bits]; k < kSwaps.offset[bits + 1]; ++k) {
    const uint32_t a = kSwaps.first[k], c = kSwaps.second[k];
    float t = re[a];
    re[a] = re[c];
    re[c] = t;
    t = im[a];
    im[a] = im[c];
    im[c] = t;
  }
}

void TransformBaseline(float* re, float* im, uint32_t n, int bits) { Transform(re, im, n, bits); }

// Built for AVX as well and chosen at run time: the vector loops get wider, the operations stay
// the same (AVX has no fused multiply-add, and contraction is off), so are the results. The
// sanitizer builds use the baseline build only.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KV_FFT_BASELINE_ONLY 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_FFT_BASELINE_ONLY 1
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(KV_FFT_BASELINE_ONLY)
#define KV_FFT_AVX 1
__attribute__((target("avx"))) void TransformAvx(float* re, float* im, uint32_t n, int bits) { Transform(re, im, n, bits); }

bool UseAvx() {
  static const bool has = __builtin_cpu_supports("avx");
  return has;
}
#endif

}  // namespace

int32_t ComplexFftInPlace(float* re, float* im, uint32_t n) {
  const int bits = Log2IfSupported(n);
  if (bits < 0 || re == nullptr || im == nullptr) return -1;
#ifdef KV_FFT_AVX
  if (UseAvx()) {
    TransformAvx(re, im, n, bits);
    return 0;
  }
#endif
  TransformBaseline(re, im, n, bits);
  return 0;
}
