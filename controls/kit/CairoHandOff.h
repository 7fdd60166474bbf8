#pragma once
// The hand-off of a rendered cairo surface to the editor's back buffer. cairo's ARGB32 pixels are
// premultiplied, like the back buffer's, so the surface is composited as premultiplied "over":
// a shape at alpha 80 shows 80/255 of its colour over what lies beneath.
#include <cairo.h>

#include <cstdint>

#include "framework/graphics/IGraphicsStructs.h"

class IGraphics;
struct IShapeStyle;

// Composites surface into the back buffer at dest (the surface's size), clipped to the area
// being painted. The surface's pixels are converted to the editor's byte order in place, so it
// cannot be drawn on afterwards. style is not used. Returns the result of IGraphics::DrawBitmap;
// true (nothing drawn) when the sizes do not agree or the surface holds no pixels.
bool BlitCairoSurface(const IShapeStyle* style, IGraphics* graphics, cairo_surface_t* surface,
                      const IRECT* dest);

// The two halves of BlitCairoSurface, for a surface composited again in later passes without
// being drawn on: ConvertCairoSurface turns its pixels into the editor's byte order once (false
// when it holds no ARGB32 pixels), BlitConvertedSurface composites such a surface at dest.
bool ConvertCairoSurface(cairo_surface_t* surface);
bool BlitConvertedSurface(IGraphics* graphics, cairo_surface_t* surface, const IRECT* dest);
// The same for the rows [top, bottom) of the surface alone (cut to the surface), for a surface
// known to be transparent elsewhere: the pixels are those of the whole surface's.
bool ConvertCairoRows(cairo_surface_t* surface, int top, int bottom);
// The same for the part of the surface (in its pixels, cut to it) alone, for a surface known
// to be transparent outside it: the pixels are those of the whole surface's.
bool BlitConvertedRect(IGraphics* graphics, cairo_surface_t* surface, const IRECT* dest,
                       const IRECT& part);

// A row of width of cairo's premultiplied words (alpha the top byte) composited "over" the row
// under into `to` (the row under itself, or a row apart from it), with the rounding and
// saturation of cairo's own "over": a transparent word leaves the pixel beneath, an opaque one
// replaces it. With toEditor the words are stored in the editor's byte order, as CopyCairoRow
// would turn them, which saves a pass over a row composited last.
void OverCairoRow(std::uint32_t* to, const std::uint32_t* under, const std::uint32_t* over,
                  int width, bool toEditor);
// The same in place, in cairo's order.
inline void OverCairoRow(std::uint32_t* under, const std::uint32_t* over, int width) {
  OverCairoRow(under, under, over, width, false);
}
