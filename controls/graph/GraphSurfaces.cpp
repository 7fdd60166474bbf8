#include "controls/graph/GraphSurfaces.h"

#include <algorithm>

GraphSurfaces::Rows GraphSurfaces::Rows::Union(const Rows& o) const {
  if (o.Empty()) return *this;
  if (Empty()) return o;
  return Rows{std::min(top, o.top), std::max(bottom, o.bottom)};
}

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
    e.inked = Rows();
    e.clear = true;  // cairo makes it transparent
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
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_destroy(cr);
}

cairo_surface_t* GraphSurfaces::Fresh(Slot slot, int w, int h) {
  cairo_surface_t* s = Sized(slot, w, h);
  Clear(s);
  if (s) {
    mEntries[slot].inked = Rows{0, h};
    mEntries[slot].clear = false;
  }
  return s;
}

void GraphSurfaces::ClearForDrawing(Slot slot) {
  Entry& e = mEntries[slot];
  if (!e.surface) return;
  if (!e.clear) Clear(e.surface);
  e.clear = true;
  e.inked = Rows();
}

void GraphSurfaces::Drew(Slot slot, Rows rows) {
  Entry& e = mEntries[slot];
  e.clear = false;
  e.inked = Rows{std::max(rows.top, 0), std::min(rows.bottom, e.h)};
}

void GraphSurfaces::SetInked(Slot slot, Rows rows) {
  Entry& e = mEntries[slot];
  e.inked = rows;
  if (!rows.Empty()) e.clear = false;
}

cairo_surface_t* GraphSurfaces::Kept(Slot slot, int w, int h) const {
  const Entry& e = mEntries[slot];
  return e.surface && e.w == w && e.h == h ? e.surface : nullptr;
}
