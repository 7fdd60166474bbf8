#pragma once
// Cairo's ARGB32 image surfaces hold premultiplied pixels as the native word a << 24 | r << 16 |
// g << 8 | b; the editor's word is a | r << 8 | g << 16 | b << 24 (PixelWord.h). The vector-drawn
// controls convert their surface in place with ConvertCairoRows before wrapping it in a
// WrapBitmap and handing it to the editor. Both forms are premultiplied, so only the byte order
// changes.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/imaging/PixelWord.h"
#include "platform/imaging/WideRows.h"

namespace kvimg {

constexpr Pixel FromCairoWord(std::uint32_t c) {
  return MakeWord(static_cast<int>(c >> 24), static_cast<int>(c >> 16), static_cast<int>(c >> 8),
                  static_cast<int>(c));
}

constexpr std::uint32_t ToCairoWord(Pixel p) {
  return static_cast<std::uint32_t>(WordA(p)) << 24 | static_cast<std::uint32_t>(WordR(p)) << 16 |
         static_cast<std::uint32_t>(WordG(p)) << 8 | static_cast<std::uint32_t>(WordB(p));
}

// The two words are each other's bytes reversed: a byte swap.
static_assert(FromCairoWord(0x11223344u) == __builtin_bswap32(0x11223344u));

#if defined(__SSE2__)
// Four words from cairo's order into the editor's. SSE2 has no byte shuffle, and the compiler
// swaps one word at a time: the bytes of each 16-bit half are swapped and then the halves.
inline __m128i FromCairoWords(__m128i v) {
  v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
}
#endif

// Writes width pixels of a row in cairo's order into the editor's order at `to` (which may be
// `from` itself).
inline void CopyCairoRow(std::uint32_t* to, const std::uint32_t* from, int width) {
  int x = wide::SwapRow(to, from, width);
#if defined(__SSE2__)
  for (; x + 4 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), FromCairoWords(v));
  }
#endif
  for (; x < width; ++x) to[x] = __builtin_bswap32(from[x]);
}

// Converts height rows of width pixels, rows strideBytes apart (cairo's stride), in place.
inline void ConvertCairoRows(unsigned char* data, int width, int height, int strideBytes) {
  if (!data || width <= 0 || height <= 0 || strideBytes < width * 4) return;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<long>(y) * strideBytes);
    CopyCairoRow(row, row, width);
  }
}

}  // namespace kvimg
