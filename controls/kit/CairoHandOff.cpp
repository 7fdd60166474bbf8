/*
 * Turns a rendered cairo image into the editor's byte order and composites it into the back
 * buffer, whole or in part. Conversion rewrites the surface's own pixels, so it comes before a
 * blit and is done once per rendering; BlitCairoSurface chains both steps. The surface functions
 * reach the pixels through SurfacePixels, which turns away a null, failed, wrongly formatted or
 * wrongly sized surface. OverCairoRow works apart from these on bare rows of words, in groups of
 * four pixels where SSE2 exists and then singly.
 */
#include "controls/kit/CairoHandOff.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/graphics/IGraphics.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/CairoPixels.h"
#include "platform/imaging/WideRows.h"

namespace {
// a x b / 255, rounded as cairo's compositing rounds it.
inline unsigned Mul255(unsigned a, unsigned b) {
  // Divides by 255 to the nearest without a division: 200 x 127 gives t = 25528, t >> 8 = 99, and
  // (25528 + 99) >> 8 = 100, for 99.6.
  const unsigned t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// The surface's pixels when it is a usable ARGB32 image of dest's size (or any size without a
// dest); null otherwise.
unsigned char* SurfacePixels(cairo_surface_t* surface, const IRECT* dest) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return nullptr;
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  if (w <= 0 || h <= 0 || (dest && (w != dest->W() || h != dest->H()))) return nullptr;
  return cairo_image_surface_get_data(surface);
}
}  // namespace

bool ConvertCairoSurface(cairo_surface_t* surface) {
  if (!surface) return false;
  // Completes any drawing cairo still holds back, so that the pixels read directly are final.
  cairo_surface_flush(surface);
  unsigned char* data = SurfacePixels(surface, nullptr);
  if (!data) return false;
  kvimg::ConvertCairoRows(data, cairo_image_surface_get_width(surface),
                          cairo_image_surface_get_height(surface),
                          cairo_image_surface_get_stride(surface));
  return true;
}

bool ConvertCairoRows(cairo_surface_t* surface, int top, int bottom) {
  if (!surface) return false;
  cairo_surface_flush(surface);
  unsigned char* data = SurfacePixels(surface, nullptr);
  if (!data) return false;
  top = std::max(top, 0);
  bottom = std::min(bottom, cairo_image_surface_get_height(surface));
  // Rows wholly outside the surface leave nothing to convert, which counts as success.
  if (top >= bottom) return true;
  const int stride = cairo_image_surface_get_stride(surface);
  kvimg::ConvertCairoRows(data + static_cast<std::ptrdiff_t>(top) * stride,
                          cairo_image_surface_get_width(surface), bottom - top, stride);
  return true;
}

bool BlitConvertedRect(IGraphics* graphics, cairo_surface_t* surface, const IRECT* dest,
                       const IRECT& part) {
  if (!graphics || !dest) return true;
  unsigned char* data = SurfacePixels(surface, dest);
  if (!data) return true;
  const int left = std::max(part.left, 0), right = std::min(part.right, dest->W());
  const int top = std::max(part.top, 0), bottom = std::min(part.bottom, dest->H());
  if (left >= right || top >= bottom) return true;
  kvimg::WrapBitmap wrap(reinterpret_cast<kvimg::Pixel*>(data), dest->W(), dest->H(),
                         cairo_image_surface_get_stride(surface) / 4);
  IImage image(&wrap);
  // A part of 10..30 across with dest at 100 lands on 110..130, while left and top name the same
  // corner in the image.
  IRECT at(dest->left + left, dest->top + top, dest->left + right, dest->top + bottom);
  return graphics->DrawBitmapRegion(&image, &at, left, top, nullptr);
}

bool BlitConvertedSurface(IGraphics* graphics, cairo_surface_t* surface, const IRECT* dest) {
  if (!graphics || !dest) return true;
  unsigned char* data = SurfacePixels(surface, dest);
  if (!data) return true;
  kvimg::WrapBitmap wrap(reinterpret_cast<kvimg::Pixel*>(data), dest->W(), dest->H(),
                         cairo_image_surface_get_stride(surface) / 4);
  IImage image(&wrap);
  IRECT at = *dest;
  // No blend: the imaging layer's copy with the source alpha, which for premultiplied pixels is
  // "over".
  return graphics->DrawBitmap(&image, &at, 1, nullptr);
}

bool BlitCairoSurface(const IShapeStyle* /*style*/, IGraphics* graphics, cairo_surface_t* surface,
                      const IRECT* dest) {
  // The size is checked before converting, so a surface that would not be drawn keeps its pixels
  // in cairo's order.
  if (!graphics || !dest || !SurfacePixels(surface, dest)) return true;
  ConvertCairoSurface(surface);
  return BlitConvertedSurface(graphics, surface, dest);
}

void OverCairoRow(std::uint32_t* to, const std::uint32_t* under, const std::uint32_t* s, int w,
                  bool toEditor) {
  int x = kvimg::wide::OverCairoRow(to, under, s, w, toEditor);
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
  // Blends two pixels widened to 16 bits a channel. The largest product, 255 x 255 + 128 = 65153,
  // plus its own high byte still fits an unsigned 16-bit lane.
  auto lanes = [&](__m128i dd, __m128i ss) {
    __m128i a = _mm_shufflelo_epi16(ss, 0xFF);
    a = _mm_shufflehi_epi16(a, 0xFF);
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(dd, _mm_sub_epi16(c255, a)), c128);
    return _mm_add_epi16(ss, _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8));
  };
  // Only here does a transparent group need no store; a separate or swapped row still has to
  // receive the pixels beneath.
  const bool inPlace = to == under && !toEditor;
  for (; x + 4 <= w; x += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const auto* beneath = reinterpret_cast<const __m128i*>(under + x);
    __m128i out;
    // The whole word must be zero, not just its alpha: colour with alpha 0 is still added.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xFFFF) {
      if (inPlace) continue;
      out = _mm_loadu_si128(beneath);
    } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, alphaMask), alphaMask)) ==
               0xFFFF) {
      out = sv;
    } else {
      const __m128i dv = _mm_loadu_si128(beneath);
      const __m128i lo = lanes(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
      const __m128i hi = lanes(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
      out = _mm_packus_epi16(lo, hi);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                     toEditor ? kvimg::FromCairoWords(out) : out);
  }
#endif
  for (; x < w; ++x) {
    const std::uint32_t p = s[x];
    std::uint32_t out = under[x];
    if (p != 0) {
      const unsigned inv = 255 - (p >> 24);
      const std::uint32_t d = out;
      out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Source 80 at alpha 80 over 200: inv is 175, Mul255 gives 137, and the sum is 217.
        const unsigned c = ((p >> shift) & 0xFFu) + Mul255((d >> shift) & 0xFFu, inv);
        // A channel above its alpha can sum past 255; the cut keeps it from carrying into the next
        // channel.
        out |= std::min(c, 255u) << shift;
      }
    }
    to[x] = toEditor ? __builtin_bswap32(out) : out;
  }
}
