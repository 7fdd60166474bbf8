#pragma once
// The graph's cairo surfaces, kept from frame to frame: a surface is made again only when the
// size it must have changes (a rescale, the distribution strip switched), so a frame allocates
// nothing for its curves. Each slot also keeps the rows of its surface that may hold ink (every
// other row is transparent), so that a curve layer is cleared, composited and blitted over
// those rows alone: the curves of a day rarely reach over the whole plot.
#include <cairo.h>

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

  // A run of rows [top, bottom) of a surface.
  struct Rows {
    int top = 0;
    int bottom = 0;
    bool Empty() const { return top >= bottom; }
    Rows Union(const Rows& o) const;
    bool operator==(const Rows&) const = default;
  };

  GraphSurfaces() = default;
  ~GraphSurfaces();
  GraphSurfaces(const GraphSurfaces&) = delete;
  GraphSurfaces& operator=(const GraphSurfaces&) = delete;

  // The slot's ARGB32 surface of w x h pixels, cleared to transparent; null for an empty size
  // or when cairo could not make it. A blit changes the pixels behind cairo's back, so the
  // surface is marked dirty before it is cleared.
  cairo_surface_t* Fresh(Slot slot, int w, int h);
  // The slot's surface of w x h pixels as it is (made anew, transparent, on a size change).
  cairo_surface_t* Sized(Slot slot, int w, int h);
  // Clears a surface to transparent (none: nothing).
  static void Clear(cairo_surface_t* surface);
  // The slot's surface as the last frame left it, when it has that size; else null.
  cairo_surface_t* Kept(Slot slot, int w, int h) const;
  // The rows of the slot's surface that may hold ink: none for a surface just made, all of
  // them for one handed out by Fresh, else what FindInked or SetInked recorded last.
  Rows Inked(Slot slot) const { return mEntries[slot].inked; }
  void SetInked(Slot slot, Rows rows) { mEntries[slot].inked = rows; }
  // Clears the rows of the slot's surface that may hold ink; it holds none afterwards.
  void ClearInked(Slot slot);
  // Looks for the rows of the slot's surface that hold ink after drawing into it, and keeps them.
  Rows FindInked(Slot slot);
  // How many surfaces were made so far.
  int Made() const { return mMade; }

 private:
  struct Entry {
    cairo_surface_t* surface = nullptr;
    int w = 0;
    int h = 0;
    Rows inked;
  };
  Entry mEntries[kNumSlots];
  int mMade = 0;
};
