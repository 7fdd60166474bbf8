#include "controls/graph/GraphZoneSources.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "controls/graph/GraphColours.h"
#include "platform/imaging/PixelWord.h"

int GraphZoneSources::LookOf(int adj) {
  const auto* raise = std::find(kAlphaRaises.begin(), kAlphaRaises.end(), adj);
  return raise == kAlphaRaises.end() ? -1 : static_cast<int>(raise - kAlphaRaises.begin());
}

void GraphZoneSources::Prepare(const GraphZones& zones, int w, int h) {
  Look look;
  look.w = w;
  look.h = h;
  std::copy(zones.Colours(), zones.Colours() + kvgraph::kNumZones, look.colours.begin());
  std::copy(zones.SplitPositions(), zones.SplitPositions() + kvgraph::kNumSplits,
            look.splits.begin());
  // A split that is not a number never equals itself: such a look is rendered every time.
  if (mReady && look == mLook) return;
  mReady = false;
  mLook = look;
  if (w <= 0 || h <= 0) return;
  mStride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  if (mStride <= 0) return;
  for (std::size_t k = 0; k < kAlphaRaises.size(); ++k) {
    std::vector<unsigned char>& pixels = mPixels[k];
    pixels.assign(static_cast<std::size_t>(mStride) * static_cast<std::size_t>(h), 0);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, w, h, mStride);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* gradient =
        kvgraph::ZonePattern(h, zones.Colours(), zones.SplitPositions(), kAlphaRaises[k]);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    if (!drawn) return;
  }
  mReady = true;
}

bool GraphZoneSources::SetSource(cairo_t* cr, int adj, int w, int h) const {
  if (!mReady || w != mLook.w || h != mLook.h) return false;
  const int look = LookOf(adj);
  if (look < 0) return false;
  // Cairo only reads a source's pixels.
  auto* pixels = const_cast<unsigned char*>(mPixels[static_cast<std::size_t>(look)].data());
  cairo_surface_t* s = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, mStride);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_surface_destroy(s);  // the source holds it until cr lets it go
  return true;
}

bool GraphZoneSources::PutCoverage(cairo_surface_t* coverage, cairo_surface_t* dst, int adj) const {
  const int look = LookOf(adj);
  if (!mReady || look < 0 || !coverage || !dst ||
      cairo_image_surface_get_format(coverage) != CAIRO_FORMAT_A8 ||
      cairo_image_surface_get_format(dst) != CAIRO_FORMAT_ARGB32)
    return false;
  const int w = cairo_image_surface_get_width(dst), h = cairo_image_surface_get_height(dst);
  if (h != mLook.h || cairo_image_surface_get_width(coverage) != w ||
      cairo_image_surface_get_height(coverage) != h)
    return false;
  cairo_surface_flush(coverage);
  cairo_surface_flush(dst);
  const unsigned char* from = cairo_image_surface_get_data(coverage);
  unsigned char* to = cairo_image_surface_get_data(dst);
  if (!from || !to) return false;
  const int fromStride = cairo_image_surface_get_stride(coverage);
  const int toStride = cairo_image_surface_get_stride(dst);
  const unsigned char* rows = mPixels[static_cast<std::size_t>(look)].data();
  for (int y = 0; y < h; ++y) {
    // The gradient is the same along a row.
    std::uint32_t c;
    std::memcpy(&c, rows + static_cast<std::size_t>(y) * mStride, sizeof c);
    const int ca = static_cast<int>(c >> 24), cr = static_cast<int>(c >> 16 & 0xFF),
              cg = static_cast<int>(c >> 8 & 0xFF), cb = static_cast<int>(c & 0xFF);
    const unsigned char* m = from + static_cast<std::ptrdiff_t>(y) * fromStride;
    auto* row = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(y) * toStride);
    for (int x = 0; x < w; ++x) {
      const int a = m[x];
      if (a == 0) continue;  // cleared already
      if (a == 255) {
        row[x] = c;
        continue;
      }
      row[x] = static_cast<std::uint32_t>(kvimg::Div255(ca * a)) << 24 |
               static_cast<std::uint32_t>(kvimg::Div255(cr * a)) << 16 |
               static_cast<std::uint32_t>(kvimg::Div255(cg * a)) << 8 |
               static_cast<std::uint32_t>(kvimg::Div255(cb * a));
    }
  }
  cairo_surface_mark_dirty(dst);
  return true;
}
