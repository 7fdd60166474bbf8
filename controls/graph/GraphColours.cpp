/*
 * Turns IColor channels into cairo's 0 to 1 range, for a plain source or the zone gradient, and
 * mixes ratio band colours.
 */
#include "controls/graph/GraphColours.h"

#include <algorithm>
#include <cmath>

namespace kvgraph {

namespace {
double Channel(int v) { return std::clamp(v, 0, 255) / 255.0; }
}  // namespace

void SetSource(cairo_t* cr, const IColor& c, int adj) {
  cairo_set_source_rgba(cr, Channel(c.R), Channel(c.G), Channel(c.B), Channel(c.A + adj));
}

cairo_pattern_t* ZonePattern(int h, const IColor zones[5], const double splitPos[4], int adj) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0.0, h, 0.0, 0.0);
  auto stop = [&](double offset, const IColor& c) {
    // A split that is not finite, even +infinity, goes to the bottom.
    const double o = std::isfinite(offset) ? std::clamp(offset, 0.0, 1.0) : 0.0;
    cairo_pattern_add_color_stop_rgba(p, o, Channel(c.R), Channel(c.G), Channel(c.B),
                                      Channel(c.A + adj));
  };
  // Bottom to top: zone 5 below split 4 up to zone 1 above split 1.
  stop(0.0, zones[4]);
  for (int k = 3; k >= 0; --k) {
    // Cairo keeps stops of equal offset in the order added, so the lower zone must come first.
    stop(splitPos[k], zones[k + 1]);
    stop(splitPos[k], zones[k]);
  }
  stop(1.0, zones[0]);
  return p;
}

IColor RatioColour(double u, double q, const IColor& low, const IColor& high) {
  if (!(q > 0.0)) return high;
  // With q = 10, u is limited to 5..15, so u = 8 gives t = 0.3.
  const double t = (std::min(std::max({u, 0.5 * q}), 1.5 * q) - 0.5 * q) / q;
  auto mix = [t](int h, int l) { return static_cast<int>(t * h + (1.0 - t) * l); };
  return IColor(mix(high.A, low.A), mix(high.R, low.R), mix(high.G, low.G), mix(high.B, low.B));
}

}  // namespace kvgraph
