#include "platform/imaging/WideRows.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KV_WIDE_ROWS 1
#endif

namespace kvimg::wide {

namespace {

// AVX2, unless KV_ISA=sse2 keeps the process to SSE2 as it keeps the engine's kernels.
#if KV_WIDE_ROWS
bool HasAvx2() {
  static const bool has = [] {
    const char* cap = std::getenv("KV_ISA");
    return __builtin_cpu_supports("avx2") && !(cap && std::strcmp(cap, "sse2") == 0);
  }();
  return has;
}
#else
bool HasAvx2() { return false; }
#endif

std::atomic<bool> gOff{false};

#if KV_WIDE_ROWS
// d * (255 - a) / 255 + s for sixteen 16-bit channels, rounded as the narrow forms round; a is
// each pixel's alpha spread over its four channels.
__attribute__((target("avx2"))) inline __m256i OverLanes(__m256i dd, __m256i ss, __m256i a) {
  const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(dd, inv), _mm256_set1_epi16(128));
  return _mm256_add_epi16(ss, _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8));
}

// Eight source pixels over eight destination pixels; alphaLow tells where alpha lies. The
// unpacks and the pack work within each half of the register, so the pixels keep their order.
template <bool alphaLow>
__attribute__((target("avx2"))) inline __m256i Alpha(__m256i s16) {
  constexpr int kSpread = alphaLow ? 0x00 : 0xFF;
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, kSpread), kSpread);
}

template <bool alphaLow>
__attribute__((target("avx2"))) inline __m256i Over8(__m256i dv, __m256i sv) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
  const __m256i lo = OverLanes(_mm256_unpacklo_epi8(dv, zero), slo, Alpha<alphaLow>(slo));
  const __m256i hi = OverLanes(_mm256_unpackhi_epi8(dv, zero), shi, Alpha<alphaLow>(shi));
  return _mm256_packus_epi16(lo, hi);
}

// Each word's bytes reversed, in each half of the register.
__attribute__((target("avx2"))) inline __m256i Reversed(__m256i v) {
  const __m256i reverse = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,
                                           3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  return _mm256_shuffle_epi8(v, reverse);
}

// Source pixels over the row `under` into `to`, their bytes reversed as they are stored with
// swap. Eight opaque source pixels are copied and eight clear ones leave the pixels beneath
// without the blend: the words are the blend's either way.
template <bool alphaLow>
__attribute__((target("avx2"))) int OverRowAvx2(std::uint32_t* to, const std::uint32_t* under,
                                                  const std::uint32_t* s, int w, bool swap) {
  const __m256i alphaMask = _mm256_set1_epi32(alphaLow ? 0xFF : static_cast<int>(0xFF000000u));
  const bool inPlace = to == under && !swap;
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    const auto* beneath = reinterpret_cast<const __m256i*>(under + x);
    __m256i out;
    if (_mm256_testz_si256(sv, sv)) {
      if (inPlace) continue;
      out = _mm256_loadu_si256(beneath);
    } else {
      const __m256i alpha = _mm256_and_si256(sv, alphaMask);
      out = _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask)) == -1
                ? sv
                : Over8<alphaLow>(_mm256_loadu_si256(beneath), sv);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), swap ? Reversed(out) : out);
  }
  return x;
}

__attribute__((target("avx2"))) int SwapRowAvx2(std::uint32_t* to, const std::uint32_t* from,
                                                  int w) {
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), Reversed(v));
  }
  return x;
}

__attribute__((target("avx2"))) int CoverageRowAvx2(const std::uint8_t* m, std::uint32_t c,
                                                      std::uint32_t* row, int w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(c)), zero);
  const __m256i half = _mm256_set1_epi16(128);
  auto scaled = [&](__m256i cover) __attribute__((target("avx2"))) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(colour, cover), half);
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
  };
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    // Each coverage in the four bytes of its pixel's word, then in 16-bit lanes.
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + x));
    const __m256i cover =
        _mm256_mullo_epi32(_mm256_cvtepu8_epi32(eight), _mm256_set1_epi32(0x01010101));
    const __m256i lo = scaled(_mm256_unpacklo_epi8(cover, zero));
    const __m256i hi = scaled(_mm256_unpackhi_epi8(cover, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm256_packus_epi16(lo, hi));
  }
  return x;
}
#endif

}  // namespace

bool Used() { return HasAvx2() && !gOff.load(std::memory_order_relaxed); }

void Use(bool on) { gOff.store(!on, std::memory_order_relaxed); }

int OverRow(std::uint32_t* d, const std::uint32_t* s, int w) {
#if KV_WIDE_ROWS
  if (Used()) return OverRowAvx2<true>(d, d, s, w, false);
#endif
  (void)d, (void)s, (void)w;
  return 0;
}

int OverCairoRow(std::uint32_t* to, const std::uint32_t* under, const std::uint32_t* s, int w,
                 bool toEditor) {
#if KV_WIDE_ROWS
  if (Used()) return OverRowAvx2<false>(to, under, s, w, toEditor);
#endif
  (void)to, (void)under, (void)s, (void)w, (void)toEditor;
  return 0;
}

int SwapRow(std::uint32_t* to, const std::uint32_t* from, int w) {
#if KV_WIDE_ROWS
  if (Used()) return SwapRowAvx2(to, from, w);
#endif
  (void)to, (void)from, (void)w;
  return 0;
}

int CoverageRow(const std::uint8_t* m, std::uint32_t c, std::uint32_t* row, int w) {
#if KV_WIDE_ROWS
  if (Used()) return CoverageRowAvx2(m, c, row, w);
#endif
  (void)m, (void)c, (void)row, (void)w;
  return 0;
}

}  // namespace kvimg::wide
