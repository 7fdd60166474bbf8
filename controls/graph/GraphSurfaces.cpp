#include "controls/graph/GraphSurfaces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Whether a row of w ARGB32 pixels is transparent throughout.
bool RowClear(const unsigned char* row, int w) {
  const auto* p = reinterpret_cast<const std::uint32_t*>(row);
  std::uint32_t any = 0;
  for (int x = 0; x < w; ++x) any |= p[x];
  return any == 0;
}

}  // namespace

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
  if (s) mEntries[slot].inked = Rows{0, h};
  return s;
}

void GraphSurfaces::ClearInked(Slot slot) {
  Entry& e = mEntries[slot];
  if (!e.surface) return;
  const Rows r{std::max(e.inked.top, 0), std::min(e.inked.bottom, e.h)};
  e.inked = Rows();
  if (r.Empty()) return;
  cairo_surface_flush(e.surface);
  unsigned char* data = cairo_image_surface_get_data(e.surface);
  const int stride = cairo_image_surface_get_stride(e.surface);
  if (!data) return;
  std::memset(data + static_cast<std::ptrdiff_t>(r.top) * stride, 0,
              static_cast<std::size_t>(r.bottom - r.top) * static_cast<std::size_t>(stride));
  cairo_surface_mark_dirty(e.surface);
}

GraphSurfaces::Rows GraphSurfaces::FindInked(Slot slot) {
  Entry& e = mEntries[slot];
  e.inked = Rows();
  if (!e.surface) return e.inked;
  cairo_surface_flush(e.surface);
  const unsigned char* data = cairo_image_surface_get_data(e.surface);
  const int stride = cairo_image_surface_get_stride(e.surface);
  if (!data) return e.inked;
  auto row = [&](int y) { return data + static_cast<std::ptrdiff_t>(y) * stride; };
  int top = 0;
  while (top < e.h && RowClear(row(top), e.w)) ++top;
  int bottom = e.h;
  while (bottom > top && RowClear(row(bottom - 1), e.w)) --bottom;
  e.inked = Rows{top, bottom};
  return e.inked;
}

cairo_surface_t* GraphSurfaces::Kept(Slot slot, int w, int h) const {
  const Entry& e = mEntries[slot];
  return e.surface && e.w == w && e.h == h ? e.surface : nullptr;
}
