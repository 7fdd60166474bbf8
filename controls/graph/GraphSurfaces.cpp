/*
 * Keeps one cairo image surface per slot and reuses it while its width, height and top row stay
 * the same. Beside each surface it records the ink, the rows and strips that may hold drawing, so
 * that a later clear can touch just those. A caller obtains a surface, clears it, draws, and then
 * reports the drawing through Drew or SetInked; unreported drawing can survive the next clear. The
 * surfaces belong to this object, and a pointer handed out ends with a change of size or top, a
 * Drop or the destructor.
 */
#include "controls/graph/GraphSurfaces.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

GraphSurfaces::~GraphSurfaces() {
  for (Entry& e : mEntries) {
    if (e.surface) cairo_surface_destroy(e.surface);
  }
}

cairo_surface_t* GraphSurfaces::Sized(Slot slot, int w, int h, int top) {
  if (w <= 0 || h <= 0) return nullptr;
  Entry& e = mEntries[slot];
  if (!e.surface || e.w != w || e.h != h || e.top != top) {
    if (e.surface) cairo_surface_destroy(e.surface);
    e.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    e.w = w;
    e.h = h;
    e.top = top;
    e.ink.Reset(w);
    e.clear = true;  // cairo makes it transparent
    ++mMade;
    // Cairo reports failure through the status, not a null pointer. Storing null makes the next
    // call try again.
    if (cairo_surface_status(e.surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(e.surface);
      e.surface = nullptr;
      return nullptr;
    }
    // A whole number of rows: the drawing lands on the same pixels as on a surface of the
    // whole picture.
    if (top != 0) cairo_surface_set_device_offset(e.surface, 0.0, -top);
  }
  return e.surface;
}

void GraphSurfaces::Clear(cairo_surface_t* surface) {
  if (!surface) return;
  // The pixels may have been written directly, so cairo is told to drop what it holds of them.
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
    // The whole surface counts as inked from the start, so drawing on it needs no report to be
    // cleared later.
    mEntries[slot].ink.Fill(Rows{0, h});
    mEntries[slot].clear = false;
  }
  return s;
}

void GraphSurfaces::ClearForDrawing(Slot slot) {
  Entry& e = mEntries[slot];
  if (!e.surface) return;
  // A surface still transparent since its creation or last clear is not painted again.
  if (!e.clear) Clear(e.surface);
  e.clear = true;
  e.ink.Reset(e.w);
}

void GraphSurfaces::ClearInk(Slot slot) {
  ClearInkWhere(mEntries[slot], [](int, int) { return false; });
}

// Where overwritten returns true the old pixels stay but their ink is forgotten, so the caller
// must cover them completely.
void GraphSurfaces::ClearInkExcept(Slot slot,
                                   const std::function<bool(int y, int strip)>& overwritten) {
  ClearInkWhere(mEntries[slot], overwritten);
}

template <typename Overwritten>
void GraphSurfaces::ClearInkWhere(Entry& e, const Overwritten& overwritten) {
  const Rows surfaceRows{e.top, e.top + e.h};
  const bool any = !e.ink.All().Intersect(surfaceRows).Empty();
  if (!e.surface || !any) {
    e.ink.Reset(e.w);
    return;
  }
  // Direct access needs cairo's pending drawing finished first, and the mark_dirty at the end
  // announces the changed bytes.
  cairo_surface_flush(e.surface);
  unsigned char* data = cairo_image_surface_get_data(e.surface);
  if (!data) {
    e.ink.Reset(e.w);
    return;
  }
  const int stride = cairo_image_surface_get_stride(e.surface);
  const Rows rows = e.ink.All().Intersect(surfaceRows);
  const int strips = e.ink.Strips();
  for (int y = rows.top; y < rows.bottom; ++y) {
    // Ink rows count in the whole picture: with top 40, row 45 is the surface's row 5.
    unsigned char* row = data + static_cast<std::ptrdiff_t>(y - e.top) * stride;
    // Neighbouring strips that hold the row are cleared at once.
    auto toClear = [&](int s) { return e.ink.Strip(s).Holds(y) && !overwritten(y, s); };
    for (int s = 0; s < strips; ++s) {
      if (!toClear(s)) continue;
      int end = s + 1;
      while (end < strips && toClear(end)) ++end;
      const int left = e.ink.Left(s);
      // Four bytes per ARGB32 pixel, and all zero is transparent.
      std::memset(row + left * 4, 0, static_cast<std::size_t>(e.ink.Right(end - 1) - left) * 4);
      // The loop's own step then skips strip end, which was already found not to need clearing.
      s = end;
    }
  }
  e.ink.Reset(e.w);
  cairo_surface_mark_dirty(e.surface);
}

void GraphSurfaces::Take(Entry& e, const GraphInk& ink) {
  if (ink.Width() == e.w) {
    e.ink = ink;  // strips of the same count: no allocation
  } else {
    e.ink.Reset(e.w);  // ink of another width: its rows in every strip
    e.ink.Fill(ink.All());
  }
}

void GraphSurfaces::Drew(Slot slot, Rows rows) {
  Entry& e = mEntries[slot];
  e.clear = false;
  e.ink.Fill(rows.Intersect(Rows{e.top, e.top + e.h}));
}

// Replaces the recorded ink with the given one, cut to the surface's rows.
void GraphSurfaces::Drew(Slot slot, const GraphInk& ink) {
  Entry& e = mEntries[slot];
  e.clear = false;
  Take(e, ink);
  e.ink.Cut(Rows{e.top, e.top + e.h});
}

void GraphSurfaces::SetInked(Slot slot, const GraphInk& ink) {
  Entry& e = mEntries[slot];
  Take(e, ink);
  // Empty ink leaves the flag as it was.
  if (!ink.Empty()) e.clear = false;
}

cairo_surface_t* GraphSurfaces::Kept(Slot slot, int w, int h, int top) const {
  const Entry& e = mEntries[slot];
  return e.surface && e.w == w && e.h == h && e.top == top ? e.surface : nullptr;
}

void GraphSurfaces::Drop(Slot slot) {
  Entry& e = mEntries[slot];
  if (e.surface) cairo_surface_destroy(e.surface);
  e = Entry();
}

void GraphSurfaces::Flush(Slot slot) const {
  if (mEntries[slot].surface) cairo_surface_flush(mEntries[slot].surface);
}

// Does not flush, so call Flush first when cairo has drawn since. Without a surface the result is
// empty.
GraphSurfaces::PixelRows GraphSurfaces::Pixels(Slot slot) const {
  const Entry& e = mEntries[slot];
  if (!e.surface) return {};
  return {cairo_image_surface_get_data(e.surface), cairo_image_surface_get_stride(e.surface),
          e.top, e.top + e.h};
}
