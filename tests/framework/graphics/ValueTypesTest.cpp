// Rectangles, colour words, text-style defaults, blend mapping and resized rectangles.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphicsStructs.h"
#include "platform/imaging/Draw.h"

// Checks the value types that the drawing code passes around, with no window or editor open. The
// rectangle tests fix containment, overlap and union; the next ones fix the byte order of a pixel
// word, the defaults of a text style and the words that stand for a blend. The last test puts a
// resize rule and two scale factors into a minimal control and compares the rectangle computed
// from them. The tests share no values, so their order does not matter.
TEST(IRECTTest, EmptyContainsAndSize) {
  EXPECT_TRUE(IRECT().Empty());
  EXPECT_FALSE(IRECT(5, 5, 5, 5).Empty());  // no width, but not the empty rectangle
  const IRECT r(0, 0, 10, 10);
  EXPECT_TRUE(r.Contains(0, 0));
  EXPECT_TRUE(r.Contains(9, 9));
  EXPECT_FALSE(r.Contains(10, 5));
  EXPECT_FALSE(r.Contains(5, 10));
  EXPECT_FALSE(IRECT().Contains(0, 0));
  EXPECT_EQ(IRECT(3, 4, 13, 24).W(), 10);
  EXPECT_EQ(IRECT(3, 4, 13, 24).H(), 20);
}

TEST(IRECTTest, IntersectionCountsTheReceiversFarEdges) {
  // The receiver's right and bottom edges count as inside and the argument's do not. Here a ends
  // at x = 10 where b begins, so a meets b but b does not meet a.
  const IRECT a(0, 0, 10, 10), b(10, 0, 20, 10);
  EXPECT_TRUE(a.Intersects(b));
  EXPECT_FALSE(b.Intersects(a));
  const IRECT overlap = a.Intersect(b);
  // A shared edge gives a rectangle of zero width that keeps its place at x = 10, so it differs
  // from the IRECT() returned the other way round.
  EXPECT_EQ(overlap, IRECT(10, 0, 10, 10));
  EXPECT_EQ(overlap.W(), 0);
  EXPECT_EQ(b.Intersect(a), IRECT());
  EXPECT_EQ(IRECT(0, 0, 10, 10).Intersect(IRECT(5, 2, 20, 8)), IRECT(5, 2, 10, 8));
  EXPECT_FALSE(IRECT().Intersects(a));
  EXPECT_FALSE(a.Intersects(IRECT()));
}

TEST(IRECTTest, UnionWithEmpty) {
  EXPECT_EQ(IRECT().Union(IRECT(5, 5, 8, 8)), IRECT(5, 5, 8, 8));
  EXPECT_EQ(IRECT(5, 5, 8, 8).Union(IRECT()), IRECT(5, 5, 8, 8));
  EXPECT_EQ(IRECT(0, 4, 2, 6).Union(IRECT(5, 1, 8, 3)), IRECT(0, 1, 8, 6));
}

TEST(IColorTest, ColourWordBytesReadAlphaRedGreenBlue) {
  const kvimg::Pixel w = ColorWord(IColor(0x11, 0x22, 0x33, 0x44));
  unsigned char bytes[4];
  std::memcpy(bytes, &w, 4);
  EXPECT_EQ(bytes[0], 0x11);
  EXPECT_EQ(bytes[1], 0x22);
  EXPECT_EQ(bytes[2], 0x33);
  EXPECT_EQ(bytes[3], 0x44);
  // As a number the word has its first byte in memory lowest (little-endian), so alpha 0x11 comes
  // last and blue 0x44 first.
  EXPECT_EQ(w, 0x44332211u);
  // Only the low 8 bits of each component count.
  EXPECT_EQ(ColorWord(IColor(0x1FF, 0, 0, 0)), 0xFFu);
  EXPECT_EQ(ColorOrange, IColor(255, 255, 127, 0));
}

TEST(ITextTest, Defaults) {
  IText t;
  EXPECT_STREQ(t.mFontName, "Verdana");
  EXPECT_EQ(t.mSize, 12);
  EXPECT_EQ(t.mColor, ColorBlack);
  EXPECT_EQ(t.mEntryBackground, ColorWhite);
  EXPECT_EQ(t.mAlign, 1);
  EXPECT_EQ(t.mVAlign, 0);
  EXPECT_EQ(t.mCachedFont, nullptr);
  IText longName;
  longName.SetFontName("A font name far longer than thirty-one bytes in all");
  // Longer names are cut to 31 characters, and the terminating zero is still there.
  EXPECT_EQ(std::strlen(longName.mFontName), 31u);
}

TEST(IChannelBlendTest, ModeWordsAndOpacity) {
  struct Case {
    int method;
    float weight;
    int mode;
  };
  // Method 9 is outside the mapped numbers and gives the word of method 0, as a null blend does.
  const Case cases[] = {{0, 0.5f, 0x10000}, {1, 0.25f, 0}, {2, 1.0f, 0x10001},
                        {3, 0.75f, 0x10002}, {9, 0.5f, 0x10000}};
  for (const Case& c : cases) {
    IChannelBlend b(c.method, c.weight);
    EXPECT_EQ(BlendModeWord(&b), c.mode) << c.method;
    EXPECT_FLOAT_EQ(BlendOpacity(&b), c.weight);
  }
  EXPECT_EQ(BlendModeWord(nullptr), 0x10000);
  EXPECT_FLOAT_EQ(BlendOpacity(nullptr), 1.0f);
}

namespace {
class Bare : public IControl {
 public:
  explicit Bare(const IRECTResize& rule) : IControl(nullptr, rule) {}
  bool Draw(IGraphics*) override { return true; }
};
}  // namespace

TEST(ResizedRectTest, KindsAndModes) {
  struct Case {
    IRECTResize rule;
    double sx, sy;
    IRECT expected;
  };
  // Left, top, width and height. Each product is cut before the size is added to the corner: at
  // 1/3, 10 gives 3 and 100 gives 33, so the right edge is 36.
  IRECTResize widthForm(10, 20, 100, 50);
  IRECTResize edgeForm;
  // Mode 1 holds four edges. At scales 2 and 0.5 the left is 10 x 2 = 20, the top (20 + 100) x 0.5
  // = 60, the right (110 + 100) x 2 = 420, and the plain bottom stays 70.
  edgeForm.mMode = 1;
  edgeForm.mByEdge[0] = {10, IRECTp::kScaled};
  edgeForm.mByEdge[1] = {20, IRECTp::kOffsetY};
  edgeForm.mByEdge[2] = {110, IRECTp::kOffsetX};
  edgeForm.mByEdge[3] = {70, IRECTp::kPlain};
  IRECTResize offsets(10, 20, 100, 50);
  offsets.mByWidth[0].kind = IRECTp::kOffsetX;  // (10 + 100) x sx
  offsets.mByWidth[1].kind = IRECTp::kOffsetY;  // (20 + 100) x sy
  // The entry's own 100 is not used, so the right edge is 110 + 110 = 220.
  offsets.mByWidth[2].kind = IRECTp::kOffsetX;  // from the left value: (10 + 100) x sx
  offsets.mByWidth[3].kind = IRECTp::kPlain;    // 50
  IRECTResize bad(10, 20, 100, 50);
  // Mode 7 is neither form and gives the empty rectangle, as a null control does.
  bad.mMode = 7;
  const Case cases[] = {
      {widthForm, 1.5, 1.5, IRECT(15, 30, 165, 105)},
      {widthForm, 0.5, 2.0, IRECT(5, 40, 55, 140)},
      {widthForm, 1.0 / 3.0, 1.0 / 3.0, IRECT(3, 6, 36, 22)},  // each product truncated
      {edgeForm, 2.0, 0.5, IRECT(20, 60, 420, 70)},
      {offsets, 1.0, 2.0, IRECT(110, 240, 220, 290)},
      {bad, 1.0, 1.0, IRECT()},
  };
  for (const Case& c : cases) {
    Bare control(c.rule);
    control.mScaleX = c.sx;
    control.mScaleY = c.sy;
    const IRECT r = GetResizedRECT(&control);
    EXPECT_EQ(r, c.expected) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  EXPECT_EQ(GetResizedRECT(nullptr), IRECT());
}
