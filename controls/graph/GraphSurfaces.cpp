#include "controls/graph/GraphSurfaces.h"

GraphSurfaces::~GraphSurfaces() {
  for (Entry& e : mEntries) {
    if (e.surface) cairo_surface_destroy(e.surface);
  }
}

cairo_surface_t* GraphSurfaces::Sized(Slot slot, int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  Entry& e = mEntries[slot];
  if (!e.surface || e.w != w || e.h != h) {
    if (e.surface) cairo_surface_destroy(e.surface);
    e.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    e.w = w;
    e.h = h;
    ++mMade;
    if (cairo_surface_status(e.surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(e.surface);
      e.surface = nullptr;
      return nullptr;
    }
  }
  return e.surface;
}

void GraphSurfaces::Clear(cairo_surface_t* surface) {
  if (!surface) return;
  cairo_surface_mark_dirty(surface);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
}

cairo_surface_t* GraphSurfaces::Fresh(Slot slot, int w, int h) {
  cairo_surface_t* s = Sized(slot, w, h);
  Clear(s);
  return s;
}

cairo_surface_t* GraphSurfaces::Kept(Slot slot, int w, int h) const {
  const Entry& e = mEntries[slot];
  return e.surface && e.w == w && e.h == h ? e.surface : nullptr;
}
