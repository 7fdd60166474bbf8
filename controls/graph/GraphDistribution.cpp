#include "controls/graph/GraphDistribution.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "controls/graph/GraphCairo.h"
#include "controls/graph/GraphColours.h"
#include "controls/graph/GraphSurfaces.h"
#include "controls/kit/CairoHandOff.h"
#include "platform/imaging/CairoPixels.h"
#include "platform/imaging/PixelWord.h"
#include "platform/imaging/WideRows.h"

using kvgraph::Clamp01;

void GraphDistribution::Resize(int bins) {
  mBinCount = bins;
  mBins.assign(static_cast<std::size_t>(std::max(bins, 1)), 0);
}

void GraphDistribution::CountBins(const GraphPass& p, const GraphViewWindow& w) {
  const GraphScale& scale = p.settings.Scale();
  const double refOffset = scale.RefOffset();
  const double range = scale.Range(), bottom = scale.Bottom(), mid = scale.Mid();
  const int mode = p.settings.DistributionMode();
  const int n = std::min(mBinCount, static_cast<int>(mBins.size()));
  std::fill(mBins.begin(), mBins.end(), 0);
  int maxCount = 0;
  auto count = [&](double v) {
    if (!std::isfinite(v) || !(range > 0.0)) return;
    const double b = std::floor((v - bottom) / range * n + 0.5);
    if (b < 0.0 || b >= n) return;
    int& bin = mBins[static_cast<std::size_t>(b)];
    ++bin;
    maxCount = std::max(maxCount, bin);
  };
  for (int i = w.start; i < w.end; i += w.step) {
    const HistoryRecord& r = *p.records.Rec(i);
    switch (mode) {
      case 1: count(r.integrated - refOffset); break;
      case 2: count(r.shortTerm - refOffset); break;
      case 3: count(r.momentary - refOffset); break;
      case 4:
        count(r.rangeLow - refOffset);
        count(r.rangeHigh - refOffset);
        break;
      case 5:
      case 6: {
        const double ratio = mode == 5 ? r.plr : r.psr;
        const double u = ratio > 0.0 ? ratio : 0.0;
        count(mid - u / 2);
        count(mid + u / 2);
        break;
      }
      default: break;
    }
  }
  mMaxCount = maxCount;
}

void GraphDistribution::PlaceOutline(const GraphPass& p) {
  const int n = std::min(mBinCount, static_cast<int>(mBins.size()));
  const int maxCount = mMaxCount;
  // Relative to the strip's corner; the bars grow leftward from its right edge.
  const IRECT& strip = p.layout.Strip();
  const IRECT& inner = p.layout.StripInner();
  const double l = inner.left - strip.left, r = inner.right - strip.left;
  mOutlineX.resize(static_cast<std::size_t>(std::max(n, 0)));  // of the same size: no allocation
  for (int k = 0; k < n; ++k) {
    const int c = mBins[static_cast<std::size_t>(k)];
    mOutlineX[static_cast<std::size_t>(k)] =
        r - (maxCount > 0 ? static_cast<int>(static_cast<double>(c) / maxCount * (r - l)) : 0);
  }
}

void GraphDistribution::AddOutline(const GraphPass& p, cairo_t* outline, cairo_t* area) const {
  const double range = p.settings.Scale().Range();
  const int n = static_cast<int>(mOutlineX.size());
  // Relative to the strip's corner; the bars grow leftward from its right edge.
  const IRECT& strip = p.layout.Strip();
  const IRECT& inner = p.layout.StripInner();
  const int ox = strip.left, oy = strip.top;
  const double t = inner.top - oy;
  const double r = inner.right - ox, b = inner.bottom - oy;
  auto point = [&](int k, double* x, double* y) {
    *x = mOutlineX[static_cast<std::size_t>(std::clamp(k, 0, std::max(n - 1, 0)))];
    *y = b - static_cast<int>((b - t) * Clamp01(range > 0.0 ? k / range : 0.0));
  };
  for (cairo_t* cr : {outline, area}) {
    cairo_line_to(cr, r, b);
    for (int k = 0; k + 1 < n; ++k) {
      double x0, y0, x1, y1, x2, y2, x3, y3;
      point(k == 0 ? k : k - 1, &x0, &y0);
      point(k, &x1, &y1);
      point(k + 1, &x2, &y2);
      point(k + 1 == n - 1 ? k + 1 : k + 2, &x3, &y3);
      cairo_curve_to(cr, x1 + (x2 - x0) / 8.0, y1 + (y2 - y0) / 8.0, x2 - (x3 - x1) / 8.0,
                     y2 - (y3 - y1) / 8.0, x2, y2);
    }
    cairo_line_to(cr, r, t);
  }
}

cairo_pattern_t* GraphDistribution::Pattern(const GraphPass& p, bool outline) {
  const int H = p.layout.Plot().H();
  const int adj = outline ? 96 : 0;
  if (p.settings.DistributionMode() < 4)
    return kvgraph::ZonePattern(H, p.settings.Zones().Colours(),
                                p.settings.Zones().SplitPositions(), adj);
  const IColor& range = p.settings.LineColours().mRange;
  const double a = std::clamp(range.A - 128 + adj, 0, 255) / 255.0;
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0, H, 0, 0);
  for (double offset : {0.0, 1.0})
    cairo_pattern_add_color_stop_rgba(pattern, offset, range.R / 255.0, range.G / 255.0,
                                      range.B / 255.0, a);
  return pattern;
}

void GraphDistribution::Finish(const GraphPass& p, cairo_t* outline, cairo_t* area) const {
  if (!outline || !area) return;
  cairo_close_path(area);
  for (cairo_t* cr : {area, outline}) {
    cairo_pattern_t* pattern = Pattern(p, cr == outline);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
  }
  cairo_fill(area);
  cairo_stroke(outline);
}

namespace {

// The strip's colour of every row, as cairo paints the shape's pattern there (its colour
// changes from row to row only), into column: one pixel a row, the strip's height. False when
// the rows are all of one colour, or it could not be painted: cairo paints a pattern of one
// colour as a plain colour, which it rounds otherwise.
bool PaintColumn(cairo_surface_t* column, cairo_pattern_t* pattern) {
  cairo_t* cr = cairo_create(column);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  const bool painted = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(column);
  const unsigned char* data = cairo_image_surface_get_data(column);
  if (!painted || !data) return false;
  const int stride = cairo_image_surface_get_stride(column);
  for (int y = 1; y < cairo_image_surface_get_height(column); ++y)
    if (std::memcmp(data, data + static_cast<std::ptrdiff_t>(y) * stride, 4) != 0) return true;
  return false;
}

// A row of what a shape painted with colour c (cairo's premultiplied word) on a surface cairo
// knows to be clear gives, from the shape's coverage m: cairo scales the colour by the coverage
// and rounds to nearest there (an image source is rounded otherwise).
void CoverageRow(const unsigned char* m, std::uint32_t c, std::uint32_t* row, int w) {
  const int ca = static_cast<int>(c >> 24), cr = static_cast<int>(c >> 16 & 0xFF),
            cg = static_cast<int>(c >> 8 & 0xFF), cb = static_cast<int>(c & 0xFF);
  int x = kvimg::wide::CoverageRow(m, c, row, w);
#if defined(__SSE2__)
  // Four pixels at a time, each channel in a 16-bit lane: the product of a channel and a
  // coverage, and Div255's rounding of it, stay below 2^16. Coverage 0 and 255 give 0 and c.
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c)), zero);
  const __m128i half = _mm_set1_epi16(128);
  auto scaled = [&](__m128i a) {  // a: the coverage of two pixels, in all four lanes of each
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(colour, a), half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (; x + 4 <= w; x += 4) {
    std::uint32_t four;
    std::memcpy(&four, m + x, sizeof four);
    // Each coverage byte in the four bytes of its pixel's word, then in 16-bit lanes.
    __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
    a = _mm_unpacklo_epi16(a, a);  // coverages 0 0 1 1 2 2 3 3, as 32-bit pairs
    const __m128i lo = _mm_unpacklo_epi32(a, a), hi = _mm_unpackhi_epi32(a, a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(scaled(lo), scaled(hi)));
  }
#endif
  for (; x < w; ++x) {
    const int a = m[x];
    row[x] = a == 0     ? 0u
             : a == 255 ? c
                        : static_cast<std::uint32_t>(kvimg::Div255(ca * a)) << 24 |
                              static_cast<std::uint32_t>(kvimg::Div255(cr * a)) << 16 |
                              static_cast<std::uint32_t>(kvimg::Div255(cg * a)) << 8 |
                              static_cast<std::uint32_t>(kvimg::Div255(cb * a));
  }
}

// The surface kept in held, made anew in the format and size given when it has others; null
// when it cannot be made.
cairo_surface_t* SurfaceOf(
    std::unique_ptr<cairo_surface_t, GraphDistribution::SurfaceDeleter>& held,
    cairo_format_t format, int w, int h) {
  cairo_surface_t* s = held.get();
  if (!s || cairo_image_surface_get_format(s) != format || cairo_image_surface_get_width(s) != w ||
      cairo_image_surface_get_height(s) != h)
    held.reset(s = cairo_image_surface_create(format, w, h));
  return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS ? s : nullptr;
}

}  // namespace

GraphDistribution::Drawn GraphDistribution::Draw(const GraphPass& p, const GraphViewWindow& w,
                                                 cairo_surface_t* outline, cairo_surface_t* area,
                                                 bool byCoverage, bool keepIfSame) {
  CountBins(p, w);
  PlaceOutline(p);
  // The strip is drawn from its outline's points alone (given its looks): counts that changed
  // by less than a pixel's worth draw the same strip.
  if (keepIfSame && mDrawn && mOutlineX == mDrawnX) return kStayed;
  mDrawnX = mOutlineX;  // of the same size from frame to frame: no allocation
  mDrawn = area && outline;
  const double s = p.layout.GuiScale();
  const double outlineWidth = std::max(1.5 * s, 1.5), areaWidth = std::max(s, 1.0);
  if (byCoverage && area && outline) {
    const int dw = cairo_image_surface_get_width(area), dh = cairo_image_surface_get_height(area);
    cairo_surface_t* coverage[2] = {SurfaceOf(mCoverage[0], CAIRO_FORMAT_A8, dw, dh),
                                    SurfaceOf(mCoverage[1], CAIRO_FORMAT_A8, dw, dh)};
    // The columns are painted again only when what the patterns are made of changed.
    const GraphZones& zones = p.settings.Zones();
    ColumnInputs in;
    in.mode = p.settings.DistributionMode() < 4 ? 0 : 4;  // the zones, or the range colour
    in.h = p.layout.Plot().H();
    in.rows = dh;
    std::copy(zones.Colours(), zones.Colours() + kvgraph::kNumZones, in.zones.begin());
    std::copy(zones.SplitPositions(), zones.SplitPositions() + kvgraph::kNumSplits,
              in.splits.begin());
    in.range = p.settings.LineColours().mRange;
    cairo_surface_t* columns[2];
    for (int k = 0; k < 2; ++k) {
      const bool remade = !mColumns[k] || cairo_image_surface_get_height(mColumns[k].get()) != dh;
      columns[k] = SurfaceOf(mColumns[k], CAIRO_FORMAT_ARGB32, 1, dh);
      if (remade || !(in == mColumnInputs)) {
        cairo_pattern_t* pattern = Pattern(p, k == 1);
        mColumnsValid[k] = columns[k] && PaintColumn(columns[k], pattern);
        cairo_pattern_destroy(pattern);
      }
    }
    mColumnInputs = in;
    if (coverage[0] && coverage[1] && mColumnsValid[0] && mColumnsValid[1]) {
      {
        for (cairo_surface_t* c : coverage) GraphSurfaces::Clear(c);
        kvgraph::Ctx ca(coverage[0], areaWidth, true);
        kvgraph::Ctx co(coverage[1], outlineWidth, true);
        AddOutline(p, co.cr, ca.cr);
        cairo_close_path(ca.cr);
        for (cairo_t* cr : {ca.cr, co.cr}) cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        cairo_fill(ca.cr);
        cairo_stroke(co.cr);
      }
      // Row by row: the area, the outline over it (as cairo composites one surface over the
      // other) and the result in the editor's byte order, in one pass.
      for (cairo_surface_t* c : coverage) cairo_surface_flush(c);
      cairo_surface_flush(area);
      unsigned char* to = cairo_image_surface_get_data(area);
      const unsigned char* m[2] = {cairo_image_surface_get_data(coverage[0]),
                                   cairo_image_surface_get_data(coverage[1])};
      const unsigned char* colours[2] = {cairo_image_surface_get_data(columns[0]),
                                         cairo_image_surface_get_data(columns[1])};
      if (to && m[0] && m[1] && colours[0] && colours[1]) {
        const int toStride = cairo_image_surface_get_stride(area);
        const int mStride = cairo_image_surface_get_stride(coverage[0]);
        const int colourStride = cairo_image_surface_get_stride(columns[0]);
        mOutlineRow.resize(static_cast<std::size_t>(dw));  // of the same size: no allocation
        for (int y = 0; y < dh; ++y) {
          std::uint32_t c[2];
          for (int k = 0; k < 2; ++k)
            std::memcpy(&c[k], colours[k] + static_cast<std::ptrdiff_t>(y) * colourStride,
                        sizeof c[k]);
          const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * mStride;
          auto* row =
              reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(y) * toStride);
          CoverageRow(m[0] + at, c[0], row, dw);
          CoverageRow(m[1] + at, c[1], mOutlineRow.data(), dw);
          OverCairoRow(row, row, mOutlineRow.data(), dw, true);
        }
        cairo_surface_mark_dirty(area);
        return kComposited;
      }
    }
  }
  GraphSurfaces::Clear(area);
  GraphSurfaces::Clear(outline);
  kvgraph::Ctx co(outline, outlineWidth, true);
  kvgraph::Ctx ca(area, areaWidth, true);
  if (co.cr && ca.cr) AddOutline(p, co.cr, ca.cr);
  Finish(p, co.cr, ca.cr);
  return kDrawn;
}
