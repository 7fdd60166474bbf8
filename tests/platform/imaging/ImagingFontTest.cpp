// Font resolution through fontconfig and text measuring with FreeType.
#include <gtest/gtest.h>

#include "platform/imaging/Font.h"

using namespace kvimg;

// The checks look for part of the resolved path, so the font folder may differ between machines,
// but the DejaVu fonts must be installed where fontconfig finds them.
TEST(ImagingFontTest, VerdanaFallsBackToDejaVuSans) {
  EXPECT_NE(ResolveFontFile("Verdana", false, false, nullptr).find("DejaVuSans.ttf"),
            std::string::npos);
  EXPECT_NE(ResolveFontFile("Verdana", true, false, nullptr).find("DejaVuSans-Bold"),
            std::string::npos);
  EXPECT_NE(ResolveFontFile("Verdana", false, true, nullptr).find("DejaVuSans-Oblique"),
            std::string::npos);
}

TEST(ImagingFontTest, MeasuresLinesAndGrowsWithSize) {
  FontRequest req;
  req.height = 12;
  auto small = Font::Create(req);
  req.height = 24;
  auto large = Font::Create(req);
  ASSERT_TRUE(small && large);
  TextRect a, b, two;
  // With kTextMeasure there is no bitmap to draw on, and the rectangle is the only result.
  small->DrawString(nullptr, "Integrated", -1, &a, kTextMeasure);
  large->DrawString(nullptr, "Integrated", -1, &b, kTextMeasure);
  EXPECT_GT(a.right, 30);
  // Rounding at each size can keep the width from doubling exactly: with a.right at 60, anything
  // from 117 to 123 passes.
  EXPECT_NEAR(b.right, 2 * a.right, 3);
  EXPECT_EQ(a.bottom, small->LineHeight());
  small->DrawString(nullptr, "ab\nIntegrated", -1, &two, kTextMeasure);
  // The widest line sets the width and "ab" is the narrower one, while the height counts both
  // lines.
  EXPECT_EQ(two.right, a.right);
  EXPECT_EQ(two.bottom, 2 * small->LineHeight());
  // Malformed UTF-8 is measured, not trusted.
  TextRect bad;
  // These are the first two bytes of a three-byte sequence; the string ends before the third.
  small->DrawString(nullptr, "\xE2\x82", -1, &bad, kTextMeasure);
  EXPECT_EQ(bad.bottom, small->LineHeight());
  EXPECT_FALSE(Font::Create(FontRequest{"Verdana", 0}));
}

TEST(ImagingFontTest, TranslucentTextOnlyWithTheAlphaFlag) {
  FontRequest req;
  req.height = 20;
  // Without smoothing a glyph pixel is covered fully or not at all, so the highest alpha found
  // below is exactly the one the text was drawn with.
  req.antiAlias = false;
  auto font = Font::Create(req);
  ASSERT_TRUE(font);
  font->SetTextColour(MakeWord(100, 255, 255, 255));
  MemBitmap opaque(40, 30), faint(40, 30);
  TextRect r{0, 0, 40, 30};
  font->DrawString(&opaque, "I", -1, &r, kTextHCenter);
  font->DrawString(&faint, "I", -1, &r, kTextHCenter | kTextUseAlpha);
  int maxOpaque = 0, maxFaint = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      maxOpaque = std::max(maxOpaque, WordA(opaque.At(x, y)));
      maxFaint = std::max(maxFaint, WordA(faint.At(x, y)));
    }
  EXPECT_EQ(maxOpaque, 255);
  EXPECT_EQ(maxFaint, 100);
}
