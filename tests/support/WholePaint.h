#pragma once
// The editor painted whole: every control anew, in list order, from an empty picture, as a
// fresh editor in the same state paints it. What a paint of what changed must leave.
#include <cstddef>
#include <vector>

#include "framework/graphics/IGraphics.h"

namespace painttest {

inline void PaintWhole(IGraphics* g) {
  g->MarkAllControlsDirty(false);
  IRECT all(0, 0, g->Width(), g->Height());
  g->Draw(&all);
}

// The pixels of the back buffer that a whole paint changes (and the editor painted whole).
inline int PixelsAWholePaintChanges(IGraphics* g) {
  const kvimg::Bitmap* b = g->GetDrawBitmap();
  std::vector<kvimg::Pixel> before;
  before.reserve(static_cast<std::size_t>(b->Width()) * b->Height());
  for (int y = 0; y < b->Height(); ++y) before.insert(before.end(), b->Row(y), b->Row(y) + b->Width());
  PaintWhole(g);
  b = g->GetDrawBitmap();
  int differ = 0;
  for (int y = 0; y < b->Height(); ++y) {
    const kvimg::Pixel* row = b->Row(y);
    for (int x = 0; x < b->Width(); ++x)
      differ += row[x] != before[static_cast<std::size_t>(y) * b->Width() + x];
  }
  return differ;
}

}  // namespace painttest
