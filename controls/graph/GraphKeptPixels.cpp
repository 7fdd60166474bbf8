#include "controls/graph/GraphKeptPixels.h"

#include <cstring>

void GraphKeptPixels::Keep(const kvimg::Bitmap& b, const IRECT& area) {
  const std::size_t w = static_cast<std::size_t>(area.W());
  mPixels.resize(w * static_cast<std::size_t>(area.H()));
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(mPixels.data() + static_cast<std::size_t>(y - area.top) * w, b.Row(y) + area.left,
                w * sizeof(kvimg::Pixel));
  mArea = area;
  mKept = true;
}

bool GraphKeptPixels::Same(const kvimg::Bitmap& b, const IRECT& area) const {
  if (!mKept || !(area == mArea)) return false;
  const std::size_t w = static_cast<std::size_t>(area.W());
  for (int y = area.top; y < area.bottom; ++y) {
    if (std::memcmp(b.Row(y) + area.left,
                    mPixels.data() + static_cast<std::size_t>(y - area.top) * w,
                    w * sizeof(kvimg::Pixel)) != 0)
      return false;
  }
  return true;
}

void GraphKeptPixels::PutBack(kvimg::Bitmap& b) const {
  if (!mKept) return;
  const std::size_t w = static_cast<std::size_t>(mArea.W());
  for (int y = mArea.top; y < mArea.bottom; ++y)
    std::memcpy(b.Row(y) + mArea.left, mPixels.data() + static_cast<std::size_t>(y - mArea.top) * w,
                w * sizeof(kvimg::Pixel));
}
