#pragma once
// Small cairo helpers of the graph's drawing files.
#include <cairo.h>

namespace kvgraph {

// A cairo context for a surface with its line width and cap (null surface: none).
struct Ctx {
  cairo_t* cr = nullptr;
  Ctx(cairo_surface_t* s, double width, bool round) {
    if (!s) return;
    cr = cairo_create(s);
    if (width > 0.0) cairo_set_line_width(cr, width);
    if (round) cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  }
  ~Ctx() {
    if (cr) cairo_destroy(cr);
  }
  Ctx(const Ctx&) = delete;
  Ctx& operator=(const Ctx&) = delete;
};

}  // namespace kvgraph
