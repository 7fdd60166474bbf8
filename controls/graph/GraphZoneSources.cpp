/*
 * Renders the zone gradient into one pixel buffer per alpha raise and lends these to cairo
 * contexts as image sources. Prepare paints again only when size, colours or splits differ from
 * the last look, or when the last rendering did not complete. SetSource reads the buffers without
 * a lock, so Prepare must not run while a job may still draw from them.
 */
#include "controls/graph/GraphZoneSources.h"

#include <algorithm>

#include "controls/graph/GraphColours.h"

void GraphZoneSources::Prepare(const GraphZones& zones, int w, int h) {
  Look look;
  look.w = w;
  look.h = h;
  std::copy(zones.Colours(), zones.Colours() + kvgraph::kNumZones, look.colours.begin());
  std::copy(zones.SplitPositions(), zones.SplitPositions() + kvgraph::kNumSplits,
            look.splits.begin());
  // A split that is not a number never equals itself: such a look is rendered every time.
  if (mReady && look == mLook) return;
  // Stays false through each early return below, so SetSource refuses half-rendered buffers and
  // the next Prepare tries again although the look is already stored.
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
    // Ends cairo's use of the vector's memory, which the surface only borrowed; the pixels stay in
    // mPixels.
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    if (!drawn) return;
  }
  mReady = true;
}

bool GraphZoneSources::SetSource(cairo_t* cr, int adj, int w, int h) const {
  // The buffers and mStride fit the prepared size alone; a larger height would read past their
  // end.
  if (!mReady || w != mLook.w || h != mLook.h) return false;
  const auto* raise = std::find(kAlphaRaises.begin(), kAlphaRaises.end(), adj);
  if (raise == kAlphaRaises.end()) return false;
  // Cairo only reads a source's pixels.
  auto* pixels = const_cast<unsigned char*>(
      mPixels[static_cast<std::size_t>(raise - kAlphaRaises.begin())].data());
  cairo_surface_t* s = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, mStride);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_surface_destroy(s);  // the source holds it until cr lets it go
  return true;
}
