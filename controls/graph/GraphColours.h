#pragma once
// Colour helpers of the graph's cairo drawing: an IColor as a cairo source with an alpha
// adjustment, and the zone gradient of the loudness zones over the plot height.
#include <cairo.h>

#include "framework/graphics/IGraphicsStructs.h"

namespace kvgraph {

// x limited to [0, 1].
inline double Clamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

// The colour with adj added to its alpha (limited to 0..255) as cairo's source.
void SetSource(cairo_t* cr, const IColor& c, int adj);

// A linear pattern from (0, h) to (0, 0) with hard-edged bands of the five zone colours at
// the four split positions (fractions of the height), every alpha adjusted by adj. The caller
// destroys it.
cairo_pattern_t* ZonePattern(int h, const IColor zones[5], const double splitPos[4], int adj);

// The PLR/PSR band colour for a ratio u against the limit q: the low colour at or below half
// the limit, the high colour at or above one and a half times it, mixed between. A limit of 0
// or below gives the high colour.
IColor RatioColour(double u, double q, const IColor& low, const IColor& high);

}  // namespace kvgraph
