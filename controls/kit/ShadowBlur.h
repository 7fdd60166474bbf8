#pragma once
// The optional soft edge of a drop shadow: a separable 17-tap blur in integer arithmetic over the
// pixels within band of the surface's edges. Taps beyond an edge count as zero, so an opaque
// shadow fades out towards the surface's border.
#include <cairo.h>

struct IShapeStyle;

// Blurs surface in place when style's mShadowBlur is set; otherwise, and for a surface in error
// or of a format other than ARGB32, RGB24 or A8, nothing changes.
void BlurSurfaceEdges(const IShapeStyle* style, cairo_surface_t* surface, int band);
