// The graph's kept pixels: an area of the back buffer kept and put back, small ones through the
// cache and large ones with their stores streamed past it.
#include <gtest/gtest.h>

#include <string>

#include "controls/graph/GraphKeptPixels.h"
#include "platform/imaging/Bitmap.h"

namespace {

kvimg::Pixel PatternAt(int x, int y) {
  return static_cast<kvimg::Pixel>(x * 2654435761u ^ y * 40503u ^ 0x5A5A5A5Au);
}

}  // namespace

TEST(GraphKeptPixelsTest, PutBackRestoresExactlyTheAreaKept) {
  // Areas below and above the size that is streamed, at left edges on and off a 16-byte
  // boundary and widths that are no multiple of four: the area gets back every pixel it had,
  // and nothing beside it changes.
  struct Case {
    int left, top, w, h;
  };
  const Case cases[] = {
      {0, 0, 40, 30},     {3, 5, 37, 21},     // through the cache
      {0, 2, 1200, 1000}, {1, 1, 1203, 990},  // streamed, about 4.6 MB
      {2, 0, 1401, 1001}, {3, 4, 1398, 1002},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h) + " at " +
                             std::to_string(c.left) + ", " + std::to_string(c.top);
    kvimg::MemBitmap b(c.left + c.w + 5, c.top + c.h + 3);
    ASSERT_FALSE(b.IsEmpty()) << what;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) b.Row(y)[x] = PatternAt(x, y);
    const IRECT area(c.left, c.top, c.left + c.w, c.top + c.h);
    GraphKeptPixels kept;
    kept.Keep(b, area);
    EXPECT_TRUE(kept.Same(b, area)) << what;
    // Drawn over, inside the area and beside it.
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) b.Row(y)[x] = ~PatternAt(x, y);
    EXPECT_FALSE(kept.Same(b, area)) << what;
    kept.PutBack(b);
    int wrong = 0, besideChanged = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        const kvimg::Pixel p = b.Row(y)[x];
        if (inside)
          wrong += p != PatternAt(x, y);
        else
          besideChanged += p != ~PatternAt(x, y);
      }
    EXPECT_EQ(wrong, 0) << what;
    EXPECT_EQ(besideChanged, 0) << what;
    EXPECT_TRUE(kept.Same(b, area)) << what;
  }
}
