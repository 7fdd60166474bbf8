#pragma once
// Cairo's ARGB32 image surfaces hold premultiplied pixels as the native word a << 24 | r << 16 |
// g << 8 | b; the editor's word is a | r << 8 | g << 16 | b << 24 (PixelWord.h). The vector-drawn
// controls convert their surface in place with ConvertCairoRows before wrapping it in a
// WrapBitmap and handing it to the editor. Both forms are premultiplied, so only the byte order
// changes.
#include <cstdint>

#include "platform/imaging/PixelWord.h"

namespace kvimg {

constexpr Pixel FromCairoWord(std::uint32_t c) {
  return MakeWord(static_cast<int>(c >> 24), static_cast<int>(c >> 16), static_cast<int>(c >> 8),
                  static_cast<int>(c));
}

constexpr std::uint32_t ToCairoWord(Pixel p) {
  return static_cast<std::uint32_t>(WordA(p)) << 24 | static_cast<std::uint32_t>(WordR(p)) << 16 |
         static_cast<std::uint32_t>(WordG(p)) << 8 | static_cast<std::uint32_t>(WordB(p));
}

// Writes width pixels of a row in cairo's order into the editor's order at `to` (which may be
// `from` itself).
inline void CopyCairoRow(std::uint32_t* to, const std::uint32_t* from, int width) {
  // The two words are each other's bytes reversed: a byte swap, which the compiler does
  // several words at a time.
  static_assert(FromCairoWord(0x11223344u) == __builtin_bswap32(0x11223344u));
  for (int x = 0; x < width; ++x) to[x] = __builtin_bswap32(from[x]);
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
