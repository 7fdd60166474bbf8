#pragma once
// The graph's cairo surfaces, kept from frame to frame: a surface is made again only when the
// size it must have changes (a rescale, the distribution strip switched), so a frame allocates
// nothing for its curves. Each slot also keeps where its surface may hold ink, the rows of each
// strip of columns (every other pixel is transparent), so that a curve layer is cleared,
// composited and blitted over those alone: the curves of a day rarely reach over the whole plot.
#include <cairo.h>

#include <cstddef>

#include <functional>

#include "controls/graph/GraphInk.h"

class GraphSurfaces {
 public:
  enum Slot {
    kZonesPlot,
    kZonesStrip,
    kSecondCurve,   // S1
    kMainStroke,    // S2
    kMainArea,      // S3
    kMemoryCurve,   // S4
    kBands,         // S5
    kStripOutline,  // S6
    kStripArea,     // S7
    // The lower halves of the rows of the second curve, the main area and the main stroke,
    // drawn apart from the upper ones (in the slots above) by jobs of their own.
    kSecondCurveLow,
    kMainAreaLow,
    kMainStrokeLow,
    kNumSlots
  };

  using Rows = GraphInk::Rows;

  GraphSurfaces() = default;
  ~GraphSurfaces();
  GraphSurfaces(const GraphSurfaces&) = delete;
  GraphSurfaces& operator=(const GraphSurfaces&) = delete;

  // The slot's ARGB32 surface of w x h pixels, cleared to transparent; null for an empty size
  // or when cairo could not make it.
  cairo_surface_t* Fresh(Slot slot, int w, int h);
  // The slot's surface of w x h pixels as it is (made anew, transparent, on a change of size or
  // top). It holds the rows [top, top + h) of a picture: cairo draws on it in the picture's
  // coordinates (a device offset of -top), and the slot's rows (Inked, Drew, SetInked, RowPixels)
  // are the picture's.
  cairo_surface_t* Sized(Slot slot, int w, int h, int top = 0);
  // Clears a surface to transparent through cairo (none: nothing). A blit or a composite
  // changes the pixels behind cairo's back, so the surface is marked dirty first.
  static void Clear(cairo_surface_t* surface);
  // Lets the slot's surface go: it holds no ink and is made anew when next sized.
  void Drop(Slot slot);
  // The slot's surface as the last frame left it, when it has that size and top; else null.
  cairo_surface_t* Kept(Slot slot, int w, int h, int top = 0) const;
  // Finishes cairo's drawing on the slot's surface, so that its pixels can be read.
  void Flush(Slot slot) const;
  // The pixels of the picture's row y in the slot's surface (as the last Flush left them), null
  // when the surface does not hold that row.
  const unsigned char* RowPixels(Slot slot, int y) const { return Pixels(slot).Row(y); }
  // The same for row after row of one surface, its data and stride taken once.
  struct PixelRows {
    const unsigned char* data = nullptr;
    std::ptrdiff_t stride = 0;
    int top = 0, bottom = 0;  // the picture's rows the surface holds
    const unsigned char* Row(int y) const {
      return data && y >= top && y < bottom ? data + (y - top) * stride : nullptr;
    }
  };
  PixelRows Pixels(Slot slot) const;
  // Where the slot's surface may hold ink (every other pixel is transparent): nowhere for a
  // surface just made or cleared for drawing, everywhere for one handed out by Fresh, else what
  // Drew or SetInked recorded last; in the picture's rows.
  const GraphInk& Ink(Slot slot) const { return mEntries[slot].ink; }
  // Where the slot's surface may hold ink after its pixels were changed behind cairo's back (a
  // composite into it).
  void SetInked(Slot slot, const GraphInk& ink);
  // Clears the slot's surface for drawing on it anew: whole and through cairo, which draws on
  // a surface it knows to be clear in its own way (a shape's edges round otherwise than over
  // pixels cleared behind its back), so that a layer drawn again gives the pixels of the same
  // layer drawn on a new surface. A surface that nothing was drawn on since it was made or
  // cleared is left as it is. It holds no ink afterwards.
  void ClearForDrawing(Slot slot);
  // Makes the pixels of the slot's surface that may hold ink transparent behind cairo's back,
  // touching no other: for a surface that nothing is drawn on through cairo until its next
  // ClearForDrawing (what is composited into it is not cairo's drawing), or that takes a single
  // fill or stroke with the "source" operator, which is what cairo draws "over" as on a surface
  // it knows to be clear. It holds no ink afterwards.
  void ClearInk(Slot slot);
  // As ClearInk, but leaves strip s of row y as it is where overwritten(y, s) says it is about
  // to be written whole behind cairo's back (a composite into it): those pixels need no
  // clearing first.
  void ClearInkExcept(Slot slot, const std::function<bool(int y, int strip)>& overwritten);
  // Something was drawn on the slot's surface within the given rows, or where the ink given
  // says (at least where it holds ink now; cut to the surface's rows).
  void Drew(Slot slot, Rows rows);
  void Drew(Slot slot, const GraphInk& ink);
  // How many surfaces were made so far.
  int Made() const { return mMade; }

 private:
  struct Entry {
    cairo_surface_t* surface = nullptr;
    int w = 0;
    int h = 0;
    int top = 0;         // the picture's row of its first row
    GraphInk ink;        // of the surface's width
    bool clear = false;  // cleared through cairo (or new) and not handed out for drawing since
  };
  // The ink as the entry's, of its width.
  static void Take(Entry& e, const GraphInk& ink);
  // Clears the entry's pixels that may hold ink but those of the strips of rows overwritten
  // (y, strip) names; it holds no ink afterwards.
  template <typename Overwritten>
  static void ClearInkWhere(Entry& e, const Overwritten& overwritten);
  Entry mEntries[kNumSlots];
  int mMade = 0;
};
