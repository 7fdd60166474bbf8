#include "controls/graph/GraphDistribution.h"

#include <algorithm>
#include <cmath>

#include "controls/graph/GraphCairo.h"
#include "controls/graph/GraphColours.h"
#include "controls/graph/GraphSurfaces.h"
#include "controls/graph/GraphZoneSources.h"

using kvgraph::Clamp01;

void GraphDistribution::Resize(int bins) {
  mBinCount = bins;
  mBins.assign(static_cast<std::size_t>(std::max(bins, 1)), 0);
}

void GraphDistribution::Count(const GraphPass& p, const GraphViewWindow& w, cairo_t* outline,
                              cairo_t* area) {
  CountBins(p, w);
  if (outline && area) AddOutline(p, outline, area);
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

void GraphDistribution::AddOutline(const GraphPass& p, cairo_t* outline, cairo_t* area) const {
  const double range = p.settings.Scale().Range();
  const int n = std::min(mBinCount, static_cast<int>(mBins.size()));
  const int maxCount = mMaxCount;
  // Relative to the strip's corner; the bars grow leftward from its right edge.
  const IRECT& strip = p.layout.Strip();
  const IRECT& inner = p.layout.StripInner();
  const int ox = strip.left, oy = strip.top;
  const double l = inner.left - ox, t = inner.top - oy;
  const double r = inner.right - ox, b = inner.bottom - oy;
  auto point = [&](int k, double* x, double* y) {
    const int c = mBins[static_cast<std::size_t>(std::clamp(k, 0, std::max(n - 1, 0)))];
    *x = r - (maxCount > 0 ? static_cast<int>(static_cast<double>(c) / maxCount * (r - l)) : 0);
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

void GraphDistribution::Finish(const GraphPass& p, cairo_t* outline, cairo_t* area) const {
  if (!outline || !area) return;
  const int H = p.layout.Plot().H();
  const GraphLineColours& colours = p.settings.LineColours();
  const GraphZones& zones = p.settings.Zones();
  cairo_close_path(area);
  if (p.settings.DistributionMode() >= 4) {
    for (cairo_t* cr : {area, outline}) {
      const int alpha = colours.mRange.A - 128 + (cr == outline ? 96 : 0);
      const double a = std::clamp(alpha, 0, 255) / 255.0;
      cairo_pattern_t* pattern = cairo_pattern_create_linear(0, H, 0, 0);
      for (double offset : {0.0, 1.0})
        cairo_pattern_add_color_stop_rgba(pattern, offset, colours.mRange.R / 255.0,
                                          colours.mRange.G / 255.0, colours.mRange.B / 255.0, a);
      cairo_set_source(cr, pattern);
      cairo_pattern_destroy(pattern);
    }
  } else {
    for (cairo_t* cr : {area, outline}) {
      cairo_pattern_t* pattern =
          kvgraph::ZonePattern(H, zones.Colours(), zones.SplitPositions(), cr == outline ? 96 : 0);
      cairo_set_source(cr, pattern);
      cairo_pattern_destroy(pattern);
    }
  }
  cairo_fill(area);
  cairo_stroke(outline);
}

bool GraphDistribution::Draw(const GraphPass& p, const GraphViewWindow& w, cairo_surface_t* outline,
                             cairo_surface_t* area, const GraphZoneSources* zoneSources,
                             bool keepIfSame) {
  CountBins(p, w);
  // The outline's points come from the counts alone (given the strip's looks).
  if (keepIfSame && mDrawn && mMaxCount == mDrawnMax && mBins == mDrawnBins) return false;
  mDrawnBins = mBins;  // of the same size from frame to frame: no allocation
  mDrawnMax = mMaxCount;
  mDrawn = area && outline;
  GraphSurfaces::Clear(area);
  GraphSurfaces::Clear(outline);
  const double s = p.layout.GuiScale();
  const double outlineWidth = std::max(1.5 * s, 1.5), areaWidth = std::max(s, 1.0);
  const IRECT& strip = p.layout.Strip();
  const IRECT& plot = p.layout.Plot();
  // The kept zone colours are the plot's, by row; the strip has the plot's rows.
  const bool zoneColours = p.settings.DistributionMode() < 4 && zoneSources && area && outline &&
                           strip.top == plot.top && strip.H() == plot.H();
  if (zoneColours) {
    const int dw = cairo_image_surface_get_width(area), dh = cairo_image_surface_get_height(area);
    cairo_surface_t* coverage = mCoverage.get();
    if (!coverage || cairo_image_surface_get_width(coverage) != dw ||
        cairo_image_surface_get_height(coverage) != dh) {
      mCoverage.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, dw, dh));
      coverage = mCoverage.get();
    }
    if (cairo_surface_status(coverage) == CAIRO_STATUS_SUCCESS) {
      GraphSurfaces::Clear(coverage);
      kvgraph::Ctx co(coverage, outlineWidth, true);
      kvgraph::Ctx ca(coverage, areaWidth, true);
      AddOutline(p, co.cr, ca.cr);
      cairo_close_path(ca.cr);
      cairo_set_source_rgb(ca.cr, 1.0, 1.0, 1.0);
      cairo_fill(ca.cr);
      const bool areaPut = zoneSources->PutCoverage(coverage, area, 0);
      GraphSurfaces::Clear(coverage);
      cairo_set_source_rgb(co.cr, 1.0, 1.0, 1.0);
      cairo_stroke(co.cr);
      if (areaPut && zoneSources->PutCoverage(coverage, outline, 96)) return true;
      // No kept colours of the strip's rows: painted with the gradient.
      GraphSurfaces::Clear(area);
    }
  }
  kvgraph::Ctx co(outline, outlineWidth, true);
  kvgraph::Ctx ca(area, areaWidth, true);
  if (co.cr && ca.cr) AddOutline(p, co.cr, ca.cr);
  Finish(p, co.cr, ca.cr);
  return true;
}
