#include "platform/imaging/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/imaging/WideRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvimg {
namespace {

// The drawable area: the bitmap's bounds within the clip.
struct Area {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  bool Has(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

Area DrawableArea(const Bitmap* dst, const ClipRect* clip) {
  Area a;
  if (!dst || dst->IsEmpty()) return a;
  a.x1 = dst->Width();
  a.y1 = dst->Height();
  if (clip) {
    a.x0 = std::max(a.x0, clip->left);
    a.y0 = std::max(a.y0, clip->top);
    a.x1 = std::min(a.x1, clip->right);
    a.y1 = std::min(a.y1, clip->bottom);
  }
  return a;
}

Pixel Scale(Pixel p, int op) {
  if (op >= 255) return p;
  return MakeWord(Div255(WordA(p) * op), Div255(WordR(p) * op), Div255(WordG(p) * op),
                  Div255(WordB(p) * op));
}

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Premultiplied s over d.
inline Pixel Over(Pixel d, Pixel s) {
  const int inv = 255 - WordA(s);
  return MakeWord(Clamp255(WordA(s) + Div255(WordA(d) * inv)),
                  Clamp255(WordR(s) + Div255(WordR(d) * inv)),
                  Clamp255(WordG(s) + Div255(WordG(d) * inv)),
                  Clamp255(WordB(s) + Div255(WordB(d) * inv)));
}

// "Over", with no arithmetic for an opaque or a transparent source: the result is the source,
// or the destination as it is (the same words the general form gives).
inline Pixel OverQuick(Pixel d, Pixel s) {
  if (WordA(s) == 255) return s;
  if (s == 0) return d;
  return Over(d, s);
}

#if defined(__SSE2__)
// Over for two pixels of eight 16-bit channels (alpha first in each pixel, as in the word):
// every product and sum of the formula fits a 16-bit lane.
inline __m128i OverLanes(__m128i dd, __m128i ss) {
  __m128i a = _mm_shufflelo_epi16(ss, 0x00);
  a = _mm_shufflehi_epi16(a, 0x00);
  const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(dd, inv), _mm_set1_epi16(128));
  const __m128i q = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  return _mm_add_epi16(ss, q);
}

// Four source pixels over four destination pixels; the saturating pack is Over's limit.
inline void Over4(Pixel* d, __m128i sv) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  const __m128i lo = OverLanes(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
  const __m128i hi = OverLanes(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
}
#endif

// A row of premultiplied pixels over the destination at full opacity: opaque pixels are copied,
// transparent ones leave the destination, the rest blend (the words BlendPixel gives). Over's
// formula gives those words for opaque and transparent pixels too, so four pixels at a time go
// through it; the rest one by one.
void OverRow(Pixel* d, const Pixel* s, int w) {
  int x = wide::OverRow(d, s, w);
#if defined(__SSE2__)
  // Four opaque pixels are copied and four clear ones skipped without the blend: the words are
  // the blend's, and most pixels of images and shape surfaces are one or the other.
  const __m128i alphaMask = _mm_set1_epi32(0xFF);
  const __m128i zero = _mm_setzero_si128();
  for (; x + 4 <= w; x += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i alpha = _mm_and_si128(sv, alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sv);
    } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) != 0xFFFF) {
      Over4(d + x, sv);
    }
  }
#endif
  for (; x < w; ++x) {
    const Pixel p = s[x];
    const Pixel a = p & 0xFFu;
    if (a == 0xFFu)
      d[x] = p;
    else if (p != 0)
      d[x] = Over(d[x], p);
  }
}

// One premultiplied word over a row of the destination.
void OverSolidRow(Pixel* d, Pixel s, int w) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i sv = _mm_set1_epi32(static_cast<int>(s));
  for (; x + 4 <= w; x += 4) Over4(d + x, sv);
#endif
  for (; x < w; ++x) d[x] = Over(d[x], s);
}

int DodgeChannel(int d, int s) {
  if (s >= 255) return d > 0 ? 255 : 0;
  return Clamp255((d * 255 + (255 - s) / 2) / (255 - s));
}

// A plotter of straight colour with coverage, used by the shape primitives.
struct Plotter {
  Bitmap* dst;
  Area area;
  Pixel src;  // premultiplied
  int op;     // 0..255
  int mode;
  // The destination's pixels, taken once: a line or shape plots thousands of them.
  Pixel* bits = nullptr;
  long rowSpan = 0;
  void Plot(int x, int y, int coverage) const {
    if (!area.Has(x, y) || coverage <= 0) return;
    const int o = coverage >= 255 ? op : Div255(op * coverage);
    if (o <= 0) return;
    BlendPixel(bits + y * rowSpan + x, src, o, mode);
  }
  void PlotF(int x, int y, float coverage) const {
    Plot(x, y, static_cast<int>(std::lround(std::clamp(coverage, 0.0f, 1.0f) * 255.0f)));
  }
};

bool MakePlotter(Bitmap* dst, Pixel colour, float opacity, int mode, const ClipRect* clip,
                 Plotter* out) {
  out->dst = dst;
  out->area = DrawableArea(dst, clip);
  out->src = Premultiply(colour);
  out->op = OpacityToByte(opacity);
  out->mode = mode;
  if (out->area.Empty()) return false;
  out->bits = dst->Bits();
  out->rowSpan = dst->RowSpan();
  return out->op > 0;
}

void Bresenham(const Plotter& p, int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  // Lines entirely outside the area cost one pass over their length at most; the editor's
  // lines are short, so no analytic clipping is done.
  for (;;) {
    p.Plot(x1, y1, 255);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

float FPart(float v) { return v - std::floor(v); }
float RFPart(float v) { return 1.0f - FPart(v); }

// Anti-aliased line (coverage by the distance of each pixel centre from the line along the minor
// axis).
void WuLine(const Plotter& p, float x0, float y0, float x1, float y1) {
  const bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
  if (steep) {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  auto plot = [&](int x, int y, float c) {
    if (steep)
      p.PlotF(y, x, c);
    else
      p.PlotF(x, y, c);
  };
  const float dx = x1 - x0, dy = y1 - y0;
  const float gradient = dx == 0.0f ? 1.0f : dy / dx;
  // First end point.
  float xend = std::round(x0);
  float yend = y0 + gradient * (xend - x0);
  float xgap = RFPart(x0 + 0.5f);
  const int xpxl1 = static_cast<int>(xend);
  const int ypxl1 = static_cast<int>(std::floor(yend));
  plot(xpxl1, ypxl1, RFPart(yend) * xgap);
  plot(xpxl1, ypxl1 + 1, FPart(yend) * xgap);
  float intery = yend + gradient;
  // Second end point.
  xend = std::round(x1);
  yend = y1 + gradient * (xend - x1);
  xgap = FPart(x1 + 0.5f);
  const int xpxl2 = static_cast<int>(xend);
  const int ypxl2 = static_cast<int>(std::floor(yend));
  if (xpxl2 != xpxl1) {
    plot(xpxl2, ypxl2, RFPart(yend) * xgap);
    plot(xpxl2, ypxl2 + 1, FPart(yend) * xgap);
  }
  for (int x = xpxl1 + 1; x < xpxl2; ++x) {
    const int y = static_cast<int>(std::floor(intery));
    plot(x, y, RFPart(intery));
    plot(x, y + 1, FPart(intery));
    intery += gradient;
  }
}

}  // namespace

int OpacityToByte(float opacity) {
  if (!(opacity > 0.0f)) return 0;
  if (opacity >= 1.0f) return 255;
  return static_cast<int>(std::lround(opacity * 255.0f));
}

void BlendPixel(Pixel* dst, Pixel src, int op, int mode) {
  if (op <= 0) return;
  const Pixel d = *dst;
  const int method = mode & kBlendMethodMask;
  const bool useAlpha = (mode & kUseSourceAlpha) != 0;
  if (method == kBlendCopy && !useAlpha) {
    if (op >= 255) {
      *dst = src;
      return;
    }
    // d + (s - d) * op, rounded symmetrically for a negative difference.
    auto lerp = [op](int dc, int sc) {
      const int diff = sc - dc;
      return diff >= 0 ? dc + Div255(diff * op) : dc - Div255(-diff * op);
    };
    *dst = MakeWord(lerp(WordA(d), WordA(src)), lerp(WordR(d), WordR(src)),
                    lerp(WordG(d), WordG(src)), lerp(WordB(d), WordB(src)));
    return;
  }
  const Pixel s = Scale(src, op);
  const int sa = WordA(s);
  if (method != kBlendAdd && method != kBlendDodge) {
    *dst = OverQuick(d, s);  // copy with source alpha
    return;
  }
  const int inv = 255 - sa;
  const int outA = Clamp255(sa + Div255(WordA(d) * inv));
  switch (method) {
    case kBlendAdd:
      *dst = MakeWord(outA, Clamp255(WordR(d) + WordR(s)), Clamp255(WordG(d) + WordG(s)),
                      Clamp255(WordB(d) + WordB(s)));
      return;
    case kBlendDodge: {
      const Pixel straight = Unpremultiply(src);
      const int w = useAlpha ? sa : op;
      auto ch = [w](int dc, int sc) {
        const int target = DodgeChannel(dc, sc);
        return dc + Div255((target - dc) * w);  // target >= dc, so the product is not negative
      };
      *dst = MakeWord(outA, ch(WordR(d), WordR(straight)), ch(WordG(d), WordG(straight)),
                      ch(WordB(d), WordB(straight)));
      return;
    }
    default: return;
  }
}

void BlendCoverageRow(Pixel* dst, const unsigned char* coverage, int n, Pixel src) {
  int x = 0;
#if defined(__SSE2__)
  // Four pixels at a time: the colour scaled by each pixel's coverage, then over it. Scaling by
  // 255 leaves the colour as it is and a clear colour over a pixel leaves it, so the one
  // formula gives every pixel the word of the one-pixel blend; four clear coverages are skipped.
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src)), zero);
  const __m128i c128 = _mm_set1_epi16(128);
  auto scaled = [&](__m128i cover) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(colour, cover), c128);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (; x + 4 <= n; x += 4) {
    std::uint32_t four;
    std::memcpy(&four, coverage + x, sizeof four);
    if (four == 0) continue;
    // Each pixel's coverage over its four channels.
    __m128i cover = _mm_cvtsi32_si128(static_cast<int>(four));
    cover = _mm_unpacklo_epi8(cover, cover);
    cover = _mm_unpacklo_epi16(cover, cover);
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
    const __m128i lo =
        OverLanes(_mm_unpacklo_epi8(dv, zero), scaled(_mm_unpacklo_epi8(cover, zero)));
    const __m128i hi =
        OverLanes(_mm_unpackhi_epi8(dv, zero), scaled(_mm_unpackhi_epi8(cover, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < n; ++x) {
    if (coverage[x] != 0) dst[x] = OverQuick(dst[x], Scale(src, coverage[x]));
  }
}

bool Blit(Bitmap* dst, const Bitmap* src, int dstX, int dstY, int srcX, int srcY, int w, int h,
          float opacity, int mode, const ClipRect* clip) {
  if (!src || src->IsEmpty()) return false;
  const Area area = DrawableArea(dst, clip);
  if (area.Empty()) return false;
  // Cut the source area to the source bitmap, moving the destination along.
  if (srcX < 0) {
    dstX -= srcX;
    w += srcX;
    srcX = 0;
  }
  if (srcY < 0) {
    dstY -= srcY;
    h += srcY;
    srcY = 0;
  }
  w = std::min(w, src->Width() - srcX);
  h = std::min(h, src->Height() - srcY);
  // Cut the destination area to the drawable area, moving the source along.
  if (dstX < area.x0) {
    const int cut = area.x0 - dstX;
    srcX += cut;
    w -= cut;
    dstX = area.x0;
  }
  if (dstY < area.y0) {
    const int cut = area.y0 - dstY;
    srcY += cut;
    h -= cut;
    dstY = area.y0;
  }
  w = std::min(w, area.x1 - dstX);
  h = std::min(h, area.y1 - dstY);
  if (w <= 0 || h <= 0) return true;
  const int op = OpacityToByte(opacity);
  if (op <= 0) return true;
  const bool plainCopy = (mode & kBlendMethodMask) == kBlendCopy && !(mode & kUseSourceAlpha) &&
                         op >= 255;
  const bool plainOver = (mode & kBlendMethodMask) == kBlendCopy && (mode & kUseSourceAlpha) &&
                         op >= 255;
  for (int y = 0; y < h; ++y) {
    const Pixel* s = src->Row(srcY + y) + srcX;
    Pixel* d = dst->Row(dstY + y) + dstX;
    if (plainCopy) {
      std::memmove(d, s, static_cast<std::size_t>(w) * sizeof(Pixel));
      continue;
    }
    if (plainOver) {
      OverRow(d, s, w);
      continue;
    }
    for (int x = 0; x < w; ++x) BlendPixel(d + x, s[x], op, mode);
  }
  return true;
}

namespace {

// The source pixels each destination pixel of a run covers along one axis: their positions
// within the bitmap (a position beyond its edge taken as the edge's pixel) and the share of each
// that lies inside the destination pixel (the shares of one pixel add up to 1). Pixel k's are
// the entries [begin[k], begin[k + 1]) of one table for the whole run.
struct Coverage {
  std::vector<int> begin;
  std::vector<int> at;
  std::vector<double> shares;
};

// The coverage of the destination pixels [from, to) along an axis of dstLen pixels starting at
// dst0 over the source run [src0, src0 + srcLen), its positions limited to [lo, hi].
Coverage CoverageOf(int from, int to, int dst0, int dstLen, double src0, double srcLen, int lo,
                    int hi) {
  Coverage c;
  const double step = srcLen / dstLen;
  const std::size_t n = static_cast<std::size_t>(std::max(0, to - from));
  c.begin.reserve(n + 1);
  c.begin.push_back(0);
  // Each destination pixel covers at most ceil(step) + 1 source pixels.
  const std::size_t taps = n * (static_cast<std::size_t>(std::ceil(step)) + 1);
  c.at.reserve(taps);
  c.shares.reserve(taps);
  for (int i = from; i < to; ++i) {
    const double a = src0 + (i - dst0) * step, b = a + step;
    const int first = static_cast<int>(std::floor(a));
    const int last = std::max(first, static_cast<int>(std::ceil(b)) - 1);
    for (int s = first; s <= last; ++s) {
      const double share = (std::min(b, s + 1.0) - std::max(a, static_cast<double>(s))) / step;
      c.shares.push_back(std::max(0.0, share));
      c.at.push_back(std::clamp(s, lo, hi));
    }
    c.begin.push_back(static_cast<int>(c.at.size()));
  }
  return c;
}

// The area-averaged pixel of the source under destination pixel (x, y) of the runs cx and cy;
// the source's pixels and row span are read once by the caller rather than at every pixel.
Pixel AreaMean(const Pixel* srcBits, long srcSpan, const Coverage& cx, std::size_t x,
               const Coverage& cy, std::size_t y) {
  double sum[4] = {0, 0, 0, 0};
  const int* xs = cx.at.data() + cx.begin[x];
  const double* xShares = cx.shares.data() + cx.begin[x];
  const int nx = cx.begin[x + 1] - cx.begin[x];
  for (int j = cy.begin[y]; j < cy.begin[y + 1]; ++j) {
    const Pixel* row = srcBits + cy.at[static_cast<std::size_t>(j)] * srcSpan;
    const double yShare = cy.shares[static_cast<std::size_t>(j)];
    for (int i = 0; i < nx; ++i) {
      const double w = yShare * xShares[i];
      const Pixel p = row[xs[i]];
      sum[0] += w * WordA(p);
      sum[1] += w * WordR(p);
      sum[2] += w * WordG(p);
      sum[3] += w * WordB(p);
    }
  }
  auto round = [](double v) { return Clamp255(static_cast<int>(v + 0.5)); };
  return MakeWord(round(sum[0]), round(sum[1]), round(sum[2]), round(sum[3]));
}

}  // namespace

bool StretchBlit(Bitmap* dst, const Bitmap* src, int dstX, int dstY, int dstW, int dstH,
                 float srcX, float srcY, float srcW, float srcH, float opacity, int mode,
                 const ClipRect* clip) {
  if (!src || src->IsEmpty()) return false;
  const Area area = DrawableArea(dst, clip);
  if (area.Empty()) return false;
  if (dstW <= 0 || dstH <= 0 || !(srcW > 0.0f) || !(srcH > 0.0f)) return true;
  const int op = OpacityToByte(opacity);
  if (op <= 0) return true;
  // The source area's whole pixels, within the bitmap.
  const int sx0 = std::clamp(static_cast<int>(std::floor(srcX)), 0, src->Width() - 1);
  const int sy0 = std::clamp(static_cast<int>(std::floor(srcY)), 0, src->Height() - 1);
  const int sx1 = std::clamp(static_cast<int>(std::ceil(srcX + srcW)) - 1, sx0, src->Width() - 1);
  const int sy1 = std::clamp(static_cast<int>(std::ceil(srcY + srcH)) - 1, sy0, src->Height() - 1);
  const bool bilinear = (mode & kFilterBilinear) != 0;
  const double stepX = static_cast<double>(srcW) / dstW;
  const double stepY = static_cast<double>(srcH) / dstH;
  const int y0 = std::max(dstY, area.y0), y1 = std::min(dstY + dstH, area.y1);
  const int x0 = std::max(dstX, area.x0), x1 = std::min(dstX + dstW, area.x1);
  if (mode & kFilterArea) {
    const Coverage cols = CoverageOf(x0, x1, dstX, dstW, srcX, srcW, sx0, sx1);
    const Coverage rows = CoverageOf(y0, y1, dstY, dstH, srcY, srcH, sy0, sy1);
    const Pixel* srcBits = src->Bits();
    const long srcSpan = src->RowSpan();
    for (int y = y0; y < y1; ++y) {
      Pixel* d = dst->Row(y);
      const std::size_t cy = static_cast<std::size_t>(y - y0);
      for (int x = x0; x < x1; ++x)
        BlendPixel(d + x,
                   AreaMean(srcBits, srcSpan, cols, static_cast<std::size_t>(x - x0), rows, cy),
                   op, mode);
    }
    return true;
  }
  for (int y = y0; y < y1; ++y) {
    const double fy = srcY + (y - dstY + 0.5) * stepY - 0.5;
    Pixel* d = dst->Row(y);
    for (int x = x0; x < x1; ++x) {
      const double fx = srcX + (x - dstX + 0.5) * stepX - 0.5;
      Pixel p;
      if (!bilinear) {
        const int ix = std::clamp(static_cast<int>(std::floor(fx + 0.5)), sx0, sx1);
        const int iy = std::clamp(static_cast<int>(std::floor(fy + 0.5)), sy0, sy1);
        p = src->Row(iy)[ix];
      } else {
        const double flx = std::floor(fx), fly = std::floor(fy);
        const int wx = static_cast<int>(std::lround((fx - flx) * 256.0));
        const int wy = static_cast<int>(std::lround((fy - fly) * 256.0));
        const int ax = std::clamp(static_cast<int>(flx), sx0, sx1);
        const int bx = std::clamp(static_cast<int>(flx) + 1, sx0, sx1);
        const int ay = std::clamp(static_cast<int>(fly), sy0, sy1);
        const int by = std::clamp(static_cast<int>(fly) + 1, sy0, sy1);
        const Pixel p00 = src->Row(ay)[ax], p01 = src->Row(ay)[bx];
        const Pixel p10 = src->Row(by)[ax], p11 = src->Row(by)[bx];
        auto ch = [&](int shift) {
          const int c00 = static_cast<int>((p00 >> shift) & 0xFF);
          const int c01 = static_cast<int>((p01 >> shift) & 0xFF);
          const int c10 = static_cast<int>((p10 >> shift) & 0xFF);
          const int c11 = static_cast<int>((p11 >> shift) & 0xFF);
          const int top = c00 * (256 - wx) + c01 * wx;
          const int bot = c10 * (256 - wx) + c11 * wx;
          return (top * (256 - wy) + bot * wy + 32768) >> 16;
        };
        p = MakeWord(ch(0), ch(8), ch(16), ch(24));
      }
      BlendPixel(d + x, p, op, mode);
    }
  }
  return true;
}

void FillRect(Bitmap* dst, int x, int y, int w, int h, Pixel colour, float opacity, int mode,
              const ClipRect* clip) {
  Plotter p;
  if (!MakePlotter(dst, colour, opacity, mode, clip, &p) || w <= 0 || h <= 0) return;
  // In long arithmetic, so that no sum of a far-out position and a size overflows.
  const int x0 = std::max(x, p.area.x0);
  const int x1 = static_cast<int>(std::min(static_cast<long>(x) + w, static_cast<long>(p.area.x1)));
  const int y0 = std::max(y, p.area.y0);
  const int y1 = static_cast<int>(std::min(static_cast<long>(y) + h, static_cast<long>(p.area.y1)));
  if (x0 >= x1 || y0 >= y1) return;
  // An opaque fill gives every pixel the same word, whatever lay there: it is written once per
  // pixel without blending.
  const int method = mode & kBlendMethodMask;
  const bool plainCopy = method == kBlendCopy && !(mode & kUseSourceAlpha);
  const bool opaque = plainCopy ? p.op >= 255
                                : method != kBlendAdd && method != kBlendDodge &&
                                      WordA(Scale(p.src, p.op)) == 255;
  // Row by row from the first, one row span on each time: a tall thin fill (a marker line)
  // costs a store a row.
  Pixel* first = dst->Row(y0) + x0;
  const long span = dst->RowSpan();
  const int width = x1 - x0;
  const int rows = y1 - y0;
  if (opaque) {
    const Pixel word = plainCopy ? p.src : Scale(p.src, p.op);
    for (Pixel* row = first, *end = first + rows * span; row != end; row += span)
      std::fill(row, row + width, word);
    return;
  }
  // "Over" with one colour: the same word goes over every pixel.
  if (method == kBlendCopy && (mode & kUseSourceAlpha)) {
    const Pixel word = Scale(p.src, p.op);
    for (Pixel* row = first, *end = first + rows * span; row != end; row += span)
      OverSolidRow(row, word, width);
    return;
  }
  for (Pixel* row = first, *end = first + rows * span; row != end; row += span)
    for (int xx = 0; xx < width; ++xx) BlendPixel(row + xx, p.src, p.op, mode);
}

void DrawLine(Bitmap* dst, int x1, int y1, int x2, int y2, Pixel colour, float opacity, int mode,
              bool antiAlias, const ClipRect* clip) {
  Plotter p;
  if (!MakePlotter(dst, colour, opacity, mode, clip, &p)) return;
  // Axis-parallel lines and plain lines are the same with or without anti-aliasing.
  if (!antiAlias || x1 == x2 || y1 == y2) {
    Bresenham(p, x1, y1, x2, y2);
    return;
  }
  WuLine(p, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
         static_cast<float>(y2));
}

void DrawLineF(Bitmap* dst, float x1, float y1, float x2, float y2, Pixel colour, float opacity,
               int mode, bool antiAlias, const ClipRect* clip) {
  Plotter p;
  if (!MakePlotter(dst, colour, opacity, mode, clip, &p)) return;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  // Keep the coordinates in a range where the integer conversions below are defined.
  constexpr float kLimit = 1.0e6f;
  x1 = std::clamp(x1, -kLimit, kLimit);
  y1 = std::clamp(y1, -kLimit, kLimit);
  x2 = std::clamp(x2, -kLimit, kLimit);
  y2 = std::clamp(y2, -kLimit, kLimit);
  if (!antiAlias) {
    Bresenham(p, static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)),
              static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2)));
    return;
  }
  WuLine(p, x1, y1, x2, y2);
}

namespace {

// Whether a plot of full coverage sets a pixel to one word whatever it held: a copy at full
// opacity, or an opaque colour "over" it at full opacity.
bool FullPlotSets(const Plotter& p) {
  if (p.op < 255) return false;
  const int method = p.mode & kBlendMethodMask;
  if (method == kBlendCopy && !(p.mode & kUseSourceAlpha)) return true;
  return method != kBlendAdd && method != kBlendDodge && WordA(p.src) == 255;
}

// A line down column x from row lo to row hi, all whole numbers within the range where the
// line's float arithmetic is exact (and which DrawLineF leaves as it is). Wu's line plots such a
// line at half coverage at both ends and at full coverage between them; a line of one point at
// half coverage there.
bool ColumnLine(const LineF& l, int* x, int* lo, int* hi) {
  constexpr float kExact = 1.0e6f;
  for (const float v : {l.x1, l.y1, l.x2, l.y2})
    if (!(std::fabs(v) <= kExact) || v != std::floor(v)) return false;
  if (l.x1 != l.x2) return false;
  *x = static_cast<int>(l.x1);
  *lo = static_cast<int>(std::min(l.y1, l.y2));
  *hi = static_cast<int>(std::max(l.y1, l.y2));
  return true;
}

// The lines of one column since the last flush, pixel by pixel: whether a full plot reached the
// pixel, and the half plots after the last full one. A flush plots each pixel as that sequence
// does (a full plot sets it, so the ones before the last do not count): once at full coverage,
// then at half coverage until a plot leaves it as it is.
class ColumnRun {
 public:
  explicit ColumnRun(const Plotter& p)
      : mP(p),
        mFull(static_cast<std::size_t>(p.area.y1 - p.area.y0), 0),
        mHalves(mFull.size(), 0) {}
  void Add(int x, int lo, int hi) {
    if (x != mX) Flush();
    mX = x;
    if (x < mP.area.x0 || x >= mP.area.x1) return;  // plots nothing
    Half(lo);
    if (hi == lo) return;
    Half(hi);
    for (int y = std::max(lo + 1, mP.area.y0); y < std::min(hi, mP.area.y1); ++y) {
      const std::size_t i = Index(y);
      mFull[i] = 1;
      mHalves[i] = 0;
      Touch(y);
    }
  }
  void Flush() {
    for (int y = mTop; y < mBottom; ++y) {
      const std::size_t i = Index(y);
      if (mFull[i]) mP.Plot(mX, y, 255);
      const Pixel* pixel = mP.bits + static_cast<long>(y) * mP.rowSpan + mX;
      for (int k = 0; k < mHalves[i]; ++k) {
        const Pixel before = *pixel;
        mP.Plot(mX, y, 128);
        if (*pixel == before) break;  // every further plot would leave it as it is too
      }
      mFull[i] = 0;
      mHalves[i] = 0;
    }
    mTop = INT32_MAX;
    mBottom = INT32_MIN;
  }

 private:
  std::size_t Index(int y) const { return static_cast<std::size_t>(y - mP.area.y0); }
  void Touch(int y) {
    mTop = std::min(mTop, y);
    mBottom = std::max(mBottom, y + 1);
  }
  void Half(int y) {
    if (y < mP.area.y0 || y >= mP.area.y1) return;
    ++mHalves[Index(y)];
    Touch(y);
  }
  const Plotter& mP;
  std::vector<std::uint8_t> mFull;
  std::vector<int> mHalves;
  int mX = INT32_MIN;
  int mTop = INT32_MAX, mBottom = INT32_MIN;
};

}  // namespace

void DrawLinesF(Bitmap* dst, const LineF* lines, int n, Pixel colour, float opacity, int mode,
                bool antiAlias, const ClipRect* clip) {
  Plotter p;
  if (!lines || n <= 0 || !MakePlotter(dst, colour, opacity, mode, clip, &p)) return;
  auto one = [&](const LineF& l) {
    DrawLineF(dst, l.x1, l.y1, l.x2, l.y2, colour, opacity, mode, antiAlias, clip);
  };
  if (!antiAlias || !FullPlotSets(p)) {
    for (int i = 0; i < n; ++i) one(lines[i]);
    return;
  }
  ColumnRun run(p);
  for (int i = 0; i < n; ++i) {
    int x = 0, lo = 0, hi = 0;
    if (ColumnLine(lines[i], &x, &lo, &hi)) {
      run.Add(x, lo, hi);
      continue;
    }
    // Any other line is drawn in its turn, after the column's lines before it.
    run.Flush();
    one(lines[i]);
  }
  run.Flush();
}

void FillDisc(Bitmap* dst, float cx, float cy, float radius, Pixel colour, float opacity, int mode,
              bool antiAlias, const ClipRect* clip) {
  Plotter p;
  if (!MakePlotter(dst, colour, opacity, mode, clip, &p)) return;
  if (!(radius >= 0.0f) || !std::isfinite(cx) || !std::isfinite(cy) || radius > 1.0e5f) return;
  const int x0 = std::max(p.area.x0, static_cast<int>(std::floor(cx - radius - 1.0f)));
  const int x1 = std::min(p.area.x1, static_cast<int>(std::ceil(cx + radius + 1.0f)) + 1);
  const int y0 = std::max(p.area.y0, static_cast<int>(std::floor(cy - radius - 1.0f)));
  const int y1 = std::min(p.area.y1, static_cast<int>(std::ceil(cy + radius + 1.0f)) + 1);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
      const float dist = std::sqrt(dx * dx + dy * dy);
      if (antiAlias)
        p.PlotF(x, y, radius + 0.5f - dist);
      else if (dist <= radius + 1.0e-4f)
        p.Plot(x, y, 255);
    }
  }
}

void FillRoundedRect(Bitmap* dst, int x, int y, int w, int h, int radius, Pixel colour,
                     float opacity, int mode, bool antiAlias, const ClipRect* clip) {
  Plotter p;
  if (!MakePlotter(dst, colour, opacity, mode, clip, &p) || w <= 0 || h <= 0) return;
  const int c = std::clamp(radius, 0, std::min(w, h) / 2);
  if (c == 0) {
    FillRect(dst, x, y, w, h, colour, opacity, mode, clip);
    return;
  }
  const long right = static_cast<long>(x) + w, bottom = static_cast<long>(y) + h;
  const int x0 = std::max(x, p.area.x0);
  const int x1 = static_cast<int>(std::min(right, static_cast<long>(p.area.x1)));
  const int y0 = std::max(y, p.area.y0);
  const int y1 = static_cast<int>(std::min(bottom, static_cast<long>(p.area.y1)));
  // The corner circles' centres; a pixel is in a corner when it lies beyond both of them.
  const long cl = static_cast<long>(x) + c, cr = right - c - 1;
  const long ct = static_cast<long>(y) + c, cb = bottom - c - 1;
  const float rad = static_cast<float>(c);
  for (int yy = y0; yy < y1; ++yy) {
    const long cy = yy < ct ? ct : (yy > cb ? cb : yy);
    for (int xx = x0; xx < x1; ++xx) {
      const long cx = xx < cl ? cl : (xx > cr ? cr : xx);
      if (cx == xx || cy == yy) {
        p.Plot(xx, yy, 255);
        continue;
      }
      const float dx = static_cast<float>(xx - cx), dy = static_cast<float>(yy - cy);
      const float dist = std::sqrt(dx * dx + dy * dy);
      if (antiAlias)
        p.PlotF(xx, yy, rad + 0.5f - dist);
      else if (dist <= rad + 1.0e-4f)
        p.Plot(xx, yy, 255);
    }
  }
}

void DrawRoundedRectOutline(Bitmap* dst, float x, float y, float w, float h, int radius,
                            Pixel colour, float opacity, int mode, bool antiAlias,
                            const ClipRect* clip) {
  Plotter p;
  if (!MakePlotter(dst, colour, opacity, mode, clip, &p)) return;
  if (!std::isfinite(x) || !std::isfinite(y) || !(w >= 1.0f) || !(h >= 1.0f) || w > 32768.0f ||
      h > 32768.0f || std::fabs(x) > 1.0e6f || std::fabs(y) > 1.0e6f)
    return;
  const int l = static_cast<int>(x), t = static_cast<int>(y);
  const int r = l + static_cast<int>(w) - 1, b = t + static_cast<int>(h) - 1;
  const int c = std::clamp(radius, 0, std::min(r - l, b - t) / 2);
  // Straight edges between the corners.
  for (int xx = l + c; xx <= r - c; ++xx) {
    p.Plot(xx, t, 255);
    if (b != t) p.Plot(xx, b, 255);
  }
  for (int yy = t + c + (c == 0 ? 1 : 0); yy <= b - c - (c == 0 ? 1 : 0); ++yy) {
    p.Plot(l, yy, 255);
    if (r != l) p.Plot(r, yy, 255);
  }
  if (c == 0) return;
  // Corners: quarter circles of radius c around the four corner centres, one pixel wide.
  struct Corner {
    int cx, cy, sx, sy;
  };
  const Corner corners[4] = {
      {l + c, t + c, -1, -1}, {r - c, t + c, 1, -1}, {l + c, b - c, -1, 1}, {r - c, b - c, 1, 1}};
  const float rad = static_cast<float>(c);
  for (const Corner& k : corners) {
    // Corners wholly outside the drawable area are skipped.
    const int bx0 = std::min(k.cx, k.cx + k.sx * c), bx1 = std::max(k.cx, k.cx + k.sx * c);
    const int by0 = std::min(k.cy, k.cy + k.sy * c), by1 = std::max(k.cy, k.cy + k.sy * c);
    if (bx1 < p.area.x0 || bx0 >= p.area.x1 || by1 < p.area.y0 || by0 >= p.area.y1) continue;
    for (int j = 0; j <= c; ++j) {
      for (int i = 0; i <= c; ++i) {
        if (i == 0 && j == c) continue;  // the straight edges hold these two pixels
        if (j == 0 && i == c) continue;
        const float dist = std::sqrt(static_cast<float>(i * i + j * j));
        const float off = std::fabs(dist - rad);
        const int px = k.cx + k.sx * i, py = k.cy + k.sy * j;
        if (antiAlias)
          p.PlotF(px, py, 1.0f - off);
        else if (off < 0.5f)
          p.Plot(px, py, 255);
      }
    }
  }
}

}  // namespace kvimg
