#pragma once
// The 32-bit pixel word of every bitmap: alpha | red << 8 | green << 16 | blue << 24, so that on
// this little-endian machine the bytes in memory read alpha, red, green, blue.
//
// Bitmaps hold premultiplied pixels (each colour component already multiplied by the alpha), the
// form cairo draws in; colour words passed to the drawing operations are straight (not
// premultiplied) and are premultiplied where they are drawn. Decoded PNG images are
// premultiplied on load and un-premultiplied when written.
#include <cstdint>

namespace kvimg {

using Pixel = std::uint32_t;

constexpr Pixel MakeWord(int a, int r, int g, int b) {
  return static_cast<Pixel>(a & 0xFF) | static_cast<Pixel>(r & 0xFF) << 8 |
         static_cast<Pixel>(g & 0xFF) << 16 | static_cast<Pixel>(b & 0xFF) << 24;
}
constexpr int WordA(Pixel p) { return static_cast<int>(p & 0xFF); }
constexpr int WordR(Pixel p) { return static_cast<int>((p >> 8) & 0xFF); }
constexpr int WordG(Pixel p) { return static_cast<int>((p >> 16) & 0xFF); }
constexpr int WordB(Pixel p) { return static_cast<int>((p >> 24) & 0xFF); }

// x / 255 rounded to nearest, for 0 <= x <= 255 * 255 (exact for that range).
constexpr int Div255(int x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// The straight colour word made premultiplied.
constexpr Pixel Premultiply(Pixel p) {
  const int a = WordA(p);
  return MakeWord(a, Div255(WordR(p) * a), Div255(WordG(p) * a), Div255(WordB(p) * a));
}

// The premultiplied word made straight again (fully transparent stays all zero).
constexpr Pixel Unpremultiply(Pixel p) {
  const int a = WordA(p);
  if (a == 0) return 0;
  if (a == 255) return p;
  auto un = [a](int c) {
    const int v = (c * 255 + a / 2) / a;
    return v > 255 ? 255 : v;
  };
  return MakeWord(a, un(WordR(p)), un(WordG(p)), un(WordB(p)));
}

}  // namespace kvimg
