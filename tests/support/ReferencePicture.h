#pragma once
// Comparing a rendered picture with its reviewed reference: every pixel outside the text boxes
// within one step per channel, and the ink of each text box (the summed brightness) within a
// share of the reference's, since fonts may render a little differently from one machine to the
// next. KV_UPDATE_GOLDEN=1 writes the reference anew from the rendered picture (a deliberate
// step, after looking at it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsStructs.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Png.h"

namespace reftest {

// Which pixels of a picture of width by height lie in any of the boxes (IRECT::Contains: the
// left and top edges in, the right and bottom ones out), one byte per pixel row by row; made
// once per comparison, so that a picture of many pixels and many boxes is not searched box by
// box at each pixel.
inline std::vector<unsigned char> BoxMask(const std::vector<IRECT>& boxes, int width, int height) {
  std::vector<unsigned char> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  for (const IRECT& b : boxes) {
    if (b.Empty()) continue;
    const int x0 = std::max(b.left, 0), x1 = std::min(b.right, width);
    const int y0 = std::max(b.top, 0), y1 = std::min(b.bottom, height);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) mask[static_cast<std::size_t>(y) * width + x] = 1;
  }
  return mask;
}

// The brightness of the box's pixels above backdrop (red + green + blue of the backdrop colour).
inline long Ink(const kvimg::Bitmap& b, const IRECT& r, long backdrop = 0) {
  long sum = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const kvimg::Pixel p = b.At(x, y);
      sum += kvimg::WordR(p) + kvimg::WordG(p) + kvimg::WordB(p) - backdrop;
    }
  return sum;
}

struct Comparison {
  std::vector<IRECT> textBoxes;
  long backdrop = 0;         // of Ink
  double inkShare = 0.15;    // allowed difference of a box's ink, as a share of the reference's
  double inkAllowance = 0;   // and in absolute brightness
  // Where a mismatching pixel lies, for the failure message.
  std::function<std::string(int x, int y)> place = [](int, int) { return std::string(); };
};

// Compares drawn with the reference picture at referencePath (written from drawn first when
// KV_UPDATE_GOLDEN is set); rendered is where drawn was saved, named in the failure messages.
inline void ExpectLikeReference(const kvimg::Bitmap& drawn, const std::string& referencePath,
                                const std::string& rendered, const Comparison& c) {
  if (std::getenv("KV_UPDATE_GOLDEN")) {
    ASSERT_TRUE(kvimg::WritePng(referencePath, drawn));
  }
  auto golden = kvimg::LoadPng(referencePath);
  ASSERT_TRUE(golden) << "no reference picture; the rendered one is " << rendered;
  ASSERT_EQ(golden->Width(), drawn.Width());
  ASSERT_EQ(golden->Height(), drawn.Height());
  int mismatches = 0;
  const int width = drawn.Width();
  const std::vector<unsigned char> inText = BoxMask(c.textBoxes, width, drawn.Height());
  for (int y = 0; y < drawn.Height(); ++y) {
    const kvimg::Pixel* drawnRow = drawn.Row(y);
    const kvimg::Pixel* goldenRow = golden->Row(y);
    const unsigned char* textRow = inText.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (textRow[x]) continue;
      const kvimg::Pixel a = drawnRow[x], b = goldenRow[x];
      const bool close = std::abs(kvimg::WordA(a) - kvimg::WordA(b)) <= 1 &&
                         std::abs(kvimg::WordR(a) - kvimg::WordR(b)) <= 1 &&
                         std::abs(kvimg::WordG(a) - kvimg::WordG(b)) <= 1 &&
                         std::abs(kvimg::WordB(a) - kvimg::WordB(b)) <= 1;
      if (!close && ++mismatches <= 5) ADD_FAILURE() << "pixel " << x << "," << y << c.place(x, y);
    }
  }
  EXPECT_EQ(mismatches, 0) << "rendered picture: " << rendered;
  for (const IRECT& box : c.textBoxes) {
    const double now = static_cast<double>(Ink(drawn, box, c.backdrop));
    const double then = static_cast<double>(Ink(*golden, box, c.backdrop));
    EXPECT_GT(now, 0.0) << "text box at " << box.left << "," << box.top;
    EXPECT_NEAR(now, then, c.inkShare * then + c.inkAllowance)
        << "text box at " << box.left << "," << box.top;
  }
}

// The region of buffer, saved as name in the tests' temporary folder and compared with the
// reference picture at referencePath; c's text boxes are relative to the region.
inline void ExpectRegionLikeReference(const kvimg::Bitmap& buffer, const IRECT& region,
                                      const std::string& name, const std::string& referencePath,
                                      const Comparison& c) {
  kvimg::MemBitmap drawn(region.W(), region.H());
  for (int y = 0; y < region.H(); ++y)
    for (int x = 0; x < region.W(); ++x)
      drawn.Row(y)[x] = buffer.At(region.left + x, region.top + y);
  const std::string rendered = ::testing::TempDir() + name;
  ASSERT_TRUE(kvimg::WritePng(rendered, drawn));
  ExpectLikeReference(drawn, referencePath, rendered, c);
}

}  // namespace reftest
