/*
 * Sets up pixel storage, owned or borrowed, so that a refused request leaves zero dimensions,
 * which IsEmpty reports and At reads as 0.
 */
#include "platform/imaging/Bitmap.h"

namespace kvimg {

Pixel Bitmap::At(int x, int y) const {
  if (IsEmpty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  return Row(y)[x];
}

MemBitmap::MemBitmap(int width, int height, int rowAlign) { Resize(width, height, rowAlign); }

bool MemBitmap::Resize(int width, int height, int rowAlign) {
  mPixels.clear();
  mPixels.shrink_to_fit();
  // Reset before the checks, so a refused resize also discards the old pixels.
  mWidth = mHeight = mSpan = 0;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  int span = width;
  // Width 5 with rowAlign 4 gives (5 + 3) / 4 * 4 = 8.
  if (rowAlign > 1) span = (width + rowAlign - 1) / rowAlign * rowAlign;
  if (static_cast<long>(span) * height > kMaxPixels) return false;
  mPixels.assign(static_cast<std::size_t>(span) * static_cast<std::size_t>(height), 0u);
  mWidth = width;
  mHeight = height;
  mSpan = span;
  return true;
}

WrapBitmap::WrapBitmap(Pixel* bits, int width, int height, int rowSpan) {
  if (!bits || width <= 0 || height <= 0) return;
  if (rowSpan == 0) rowSpan = width;
  // A span below the width, negative ones included, would make rows overlap.
  if (rowSpan < width) return;
  mBits = bits;
  mWidth = width;
  mHeight = height;
  mSpan = rowSpan;
}

}  // namespace kvimg
