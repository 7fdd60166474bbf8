#pragma once
// An area of the editor's back buffer as the graph left it, kept to be put back while what it
// was drawn from and over stays the same: the graph draws over what lies beneath it with
// translucent colours, so a picture is kept together with the pixels it was drawn over.
#include <vector>

#include "framework/graphics/IGraphicsStructs.h"
#include "platform/imaging/Bitmap.h"

class GraphKeptPixels {
 public:
  // Keeps the area's pixels, row by row.
  void Keep(const kvimg::Bitmap& b, const IRECT& area);
  // Whether the area's pixels are those kept (and the area is the one kept).
  bool Same(const kvimg::Bitmap& b, const IRECT& area) const;
  // Puts the kept pixels back where they were taken.
  void PutBack(kvimg::Bitmap& b) const;
  const IRECT& Area() const { return mArea; }
  bool Kept() const { return mKept; }
  void Forget() { mKept = false; }

 private:
  IRECT mArea;
  std::vector<kvimg::Pixel> mPixels;
  bool mKept = false;
};

namespace kvgraph {

// Whether inner lies within outer.
inline bool Contains(const IRECT& outer, const IRECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace kvgraph
