// The imaging layer's bitmaps, blend formula and primitives.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/CairoPixels.h"
#include "platform/imaging/Draw.h"
#include "tests/support/WideRowsBothWays.h"

using namespace kvimg;

namespace {
constexpr int kOver = kBlendCopy | kUseSourceAlpha;

int CountNonZero(const Bitmap& b) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += b.At(x, y) != 0;
  return n;
}
}  // namespace

TEST(ImagingBitmapTest, MemoryBitmapsAreZeroFilledAndBounded) {
  MemBitmap b(5, 3, 4);
  EXPECT_EQ(b.Width(), 5);
  EXPECT_EQ(b.RowSpan(), 8);
  EXPECT_EQ(CountNonZero(b), 0);
  EXPECT_TRUE(MemBitmap(-1, 5).IsEmpty());
  EXPECT_TRUE(MemBitmap(0, 5).IsEmpty());
  EXPECT_TRUE(MemBitmap(MemBitmap::kMaxSide + 1, 1).IsEmpty());
  EXPECT_TRUE(MemBitmap(30000, 30000).IsEmpty());  // over the pixel cap
  std::vector<Pixel> own(12, 0);
  WrapBitmap w(own.data(), 3, 2, 6);
  FillRect(&w, 0, 0, 3, 2, MakeWord(255, 1, 2, 3), 1.0f, kOver);
  EXPECT_EQ(own[0], MakeWord(255, 1, 2, 3));
  EXPECT_EQ(own[3], 0u);  // beyond the width, inside the span
  EXPECT_EQ(own[8], MakeWord(255, 1, 2, 3));
  EXPECT_TRUE(WrapBitmap(nullptr, 3, 3).IsEmpty());
}

TEST(ImagingBlendTest, FormulaOfEachMode) {
  struct Case {
    const char* name;
    Pixel dst, src;  // premultiplied
    int op, mode;
    Pixel expected;
  };
  const Pixel black = MakeWord(255, 0, 0, 0);
  const Pixel grey = MakeWord(255, 100, 100, 100);
  const Case cases[] = {
      {"over opaque", black, MakeWord(255, 10, 20, 30), 255, kOver, MakeWord(255, 10, 20, 30)},
      {"over half white", black, MakeWord(128, 128, 128, 128), 255, kOver,
       MakeWord(255, 128, 128, 128)},
      {"over at opacity", black, MakeWord(255, 200, 100, 0), 64, kOver, MakeWord(255, 50, 25, 0)},
      {"copy replaces alpha too", grey, MakeWord(0, 0, 0, 0), 255, kBlendCopy, 0u},
      {"copy mixes by opacity", MakeWord(255, 0, 0, 200), MakeWord(255, 200, 0, 0), 128,
       kBlendCopy, MakeWord(255, 100, 0, 100)},
      {"add saturates", grey, MakeWord(255, 200, 50, 0), 255, kBlendAdd | kUseSourceAlpha,
       MakeWord(255, 255, 150, 100)},
      {"dodge", grey, MakeWord(255, 128, 0, 255), 255, kBlendDodge | kUseSourceAlpha,
       MakeWord(255, 201, 100, 255)},
  };
  for (const Case& c : cases) {
    Pixel d = c.dst;
    BlendPixel(&d, c.src, c.op, c.mode);
    EXPECT_EQ(d, c.expected) << c.name << ": got " << std::hex << d;
  }
}

TEST(ImagingBlendTest, CairoHalfWhiteOverBlackIsHalfGrey) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.5);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
  const int stride = cairo_image_surface_get_stride(s) / 4;
  ConvertCairoRows(cairo_image_surface_get_data(s), 4, 4, cairo_image_surface_get_stride(s));
  WrapBitmap src(data, 4, 4, stride);
  MemBitmap dst(4, 4);
  FillRect(&dst, 0, 0, 4, 4, MakeWord(255, 0, 0, 0), 1.0f, kBlendCopy);
  Blit(&dst, &src, 0, 0, 0, 0, 4, 4, 1.0f, kOver);
  const Pixel p = dst.At(2, 2);
  EXPECT_EQ(WordA(p), 255);
  EXPECT_NEAR(WordR(p), 128, 1);
  EXPECT_NEAR(WordG(p), 128, 1);
  EXPECT_NEAR(WordB(p), 128, 1);
  cairo_surface_destroy(s);
}

// A blit or a fill "over" handles several pixels at a time; every pixel must come out as the
// one-pixel blend gives it, whatever the words (opaque, transparent, translucent, even channels
// above the alpha) and wherever the row starts and ends.
TEST(ImagingBlendTest, BlitOverGivesEveryPixelTheOnePixelBlend) {
  constexpr int kW = 37, kH = 3;
  MemBitmap src(kW, kH), dst(kW + 5, kH), expected(kW + 5, kH);
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  const Pixel specials[] = {0u, MakeWord(255, 1, 2, 3), MakeWord(1, 255, 255, 255),
                            MakeWord(128, 128, 128, 128), MakeWord(254, 0, 254, 7)};
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t r = next();
      src.Row(y)[x] = r % 4 == 0 ? specials[(r >> 8) % 5] : next();
    }
    for (int x = 0; x < kW + 5; ++x) dst.Row(y)[x] = expected.Row(y)[x] = next();
  }
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW - 2; ++x) BlendPixel(expected.Row(y) + x + 3, src.Row(y)[x + 1], 255, kOver);
  ASSERT_TRUE(Blit(&dst, &src, 3, 0, 1, 0, kW - 2, kH, 1.0f, kOver));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW + 5; ++x)
      ASSERT_EQ(dst.Row(y)[x], expected.Row(y)[x]) << "pixel " << x << ", " << y;
  // A translucent colour filled "over" them, at full and at part opacity.
  for (const float opacity : {1.0f, 0.4f}) {
    const Pixel colour = MakeWord(150, 30, 200, 90);  // straight
    for (int y = 0; y < kH; ++y)
      for (int x = 2; x < kW + 1; ++x)
        BlendPixel(expected.Row(y) + x, Premultiply(colour), OpacityToByte(opacity), kOver);
    FillRect(&dst, 2, 0, kW - 1, kH, colour, opacity, kOver);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW + 5; ++x)
        ASSERT_EQ(dst.Row(y)[x], expected.Row(y)[x]) << "fill, pixel " << x << ", " << y;
  }
}

TEST(ImagingBlendTest, CairoWordsSwapOnlyTheByteOrder) {
  EXPECT_EQ(FromCairoWord(0x80102030u), MakeWord(0x80, 0x10, 0x20, 0x30));
  EXPECT_EQ(ToCairoWord(MakeWord(0x80, 0x10, 0x20, 0x30)), 0x80102030u);
}

// A row is converted several words at a time and its tail one by one: every word of rows of
// every length up to a few vectors, starting anywhere within a vector, comes out as
// FromCairoWord gives it, copied or in place, with the wide forms used and without them.
TEST(ImagingBlendTest, ARowOfCairoWordsConvertsEveryWord) {
  WideRowsBothWays([](const std::string& how) {
    std::uint32_t seed = 777;
    for (int width = 0; width <= 40; ++width) {
      for (int start = 1; start <= 8; ++start) {
        std::vector<std::uint32_t> from(static_cast<std::size_t>(width + start)),
            to(from.size(), 0);
        for (std::uint32_t& w : from) w = seed = seed * 1664525u + 1013904223u;
        std::vector<std::uint32_t> inPlace = from;
        const std::size_t s = static_cast<std::size_t>(start);
        CopyCairoRow(to.data() + s, from.data() + s, width);
        CopyCairoRow(inPlace.data() + s, inPlace.data() + s, width);
        EXPECT_EQ(to[s - 1], 0u) << how << ", width " << width << ": the word before the row";
        for (int x = 0; x < width; ++x) {
          const std::size_t i = static_cast<std::size_t>(x) + s;
          ASSERT_EQ(to[i], FromCairoWord(from[i]))
              << how << ", width " << width << ", start " << start << ", word " << x;
          ASSERT_EQ(inPlace[i], FromCairoWord(from[i]))
              << how << ", in place, width " << width << ", start " << start << ", word " << x;
        }
      }
    }
  });
}

TEST(ImagingDrawTest, StraightColourIsPremultipliedWhenFilled) {
  MemBitmap b(2, 1);
  FillRect(&b, 0, 0, 2, 1, MakeWord(255, 0, 0, 0), 1.0f, kBlendCopy);
  FillRect(&b, 0, 0, 1, 1, MakeWord(128, 255, 255, 255), 1.0f, kOver);
  EXPECT_EQ(b.At(0, 0), MakeWord(255, 128, 128, 128));
}

TEST(ImagingDrawTest, EveryPrimitiveKeepsToTheClip) {
  // Each primitive drawn over the whole bitmap with a clip touches nothing outside it, and a
  // repaint in two clipped halves gives the same pixels as one unclipped paint.
  auto paint = [](Bitmap* b, const ClipRect* clip) {
    const Pixel c = MakeWord(200, 255, 128, 0);
    FillRect(b, 2, 2, 36, 20, c, 1.0f, kOver, clip);
    DrawLine(b, 0, 0, 39, 23, MakeWord(255, 0, 255, 0), 1.0f, kOver, true, clip);
    DrawLineF(b, 0.5f, 23.0f, 39.0f, 0.25f, MakeWord(255, 0, 0, 255), 0.75f, kOver, true, clip);
    FillDisc(b, 20.0f, 12.0f, 9.0f, MakeWord(255, 255, 255, 255), 0.5f, kOver, true, clip);
    DrawRoundedRectOutline(b, 1.0f, 1.0f, 38.0f, 22.0f, 6, MakeWord(255, 255, 0, 255), 1.0f,
                           kOver, true, clip);
  };
  MemBitmap full(40, 24);
  paint(&full, nullptr);
  MemBitmap halves(40, 24);
  const ClipRect left{0, 0, 17, 24}, right{17, 0, 40, 24};
  paint(&halves, &left);
  MemBitmap onlyLeft(40, 24);
  paint(&onlyLeft, &left);
  for (int y = 0; y < 24; ++y)
    for (int x = 17; x < 40; ++x) ASSERT_EQ(onlyLeft.At(x, y), 0u) << x << "," << y;
  paint(&halves, &right);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(halves.At(x, y), full.At(x, y)) << x << "," << y;
}

TEST(ImagingDrawTest, LinesDiscsAndOutlines) {
  MemBitmap b(20, 20);
  const Pixel white = MakeWord(255, 255, 255, 255);
  DrawLine(&b, 2, 3, 12, 3, white, 1.0f, kOver, false);
  EXPECT_EQ(CountNonZero(b), 11);  // both end points
  MemBitmap d(21, 21);
  FillDisc(&d, 10.0f, 10.0f, 5.0f, white, 1.0f, kOver, false);
  EXPECT_EQ(d.At(10, 5), white);
  EXPECT_EQ(d.At(10, 4), 0u);
  EXPECT_EQ(d.At(5, 10), white);
  EXPECT_EQ(d.At(15, 10), white);
  EXPECT_EQ(d.At(14, 14), 0u);  // sqrt(32) > 5
  MemBitmap o(10, 10);
  DrawRoundedRectOutline(&o, 0.0f, 0.0f, 10.0f, 10.0f, 0, white, 1.0f, kOver, false);
  EXPECT_EQ(CountNonZero(o), 36);
  MemBitmap r(10, 10);
  DrawRoundedRectOutline(&r, 0.0f, 0.0f, 10.0f, 10.0f, 3, white, 1.0f, kOver, false);
  EXPECT_EQ(r.At(0, 0), 0u);  // the corner is cut
  EXPECT_EQ(r.At(5, 0), white);
  EXPECT_EQ(r.At(0, 5), white);
  EXPECT_EQ(r.At(5, 5), 0u);
}

TEST(ImagingDrawTest, BlitsClipToBothBitmaps) {
  MemBitmap src(4, 4);
  FillRect(&src, 0, 0, 4, 4, MakeWord(255, 9, 9, 9), 1.0f, kBlendCopy);
  MemBitmap dst(6, 6);
  EXPECT_TRUE(Blit(&dst, &src, 4, -2, 0, 0, 10, 10, 1.0f, kBlendCopy));
  EXPECT_EQ(CountNonZero(dst), 4);  // columns 4..5, rows 0..1
  EXPECT_EQ(dst.At(5, 1), MakeWord(255, 9, 9, 9));
  EXPECT_FALSE(Blit(&dst, nullptr, 0, 0, 0, 0, 4, 4, 1.0f, kBlendCopy));
  MemBitmap empty;
  EXPECT_FALSE(Blit(&dst, &empty, 0, 0, 0, 0, 4, 4, 1.0f, kBlendCopy));
  EXPECT_FALSE(Blit(&empty, &src, 0, 0, 0, 0, 4, 4, 1.0f, kBlendCopy));
  FillRect(nullptr, 0, 0, 4, 4, 0xFFu, 1.0f, kOver);
  FillDisc(&empty, 1, 1, 1, 0xFFu, 1.0f, kOver, true);
}

TEST(ImagingDrawTest, StretchBlitKeepsFlatAreasAndInterpolates) {
  MemBitmap src(2, 1);
  src.Row(0)[0] = MakeWord(255, 0, 0, 0);
  src.Row(0)[1] = MakeWord(255, 255, 255, 255);
  MemBitmap dst(8, 2);
  StretchBlit(&dst, &src, 0, 0, 8, 2, 0, 0, 2, 1, 1.0f, kFilterBilinear | kBlendCopy);
  EXPECT_EQ(dst.At(0, 0), MakeWord(255, 0, 0, 0));  // edges repeat
  EXPECT_EQ(dst.At(7, 1), MakeWord(255, 255, 255, 255));
  for (int x = 1; x < 8; ++x) EXPECT_GE(WordR(dst.At(x, 0)), WordR(dst.At(x - 1, 0)));
  EXPECT_GT(WordR(dst.At(4, 0)), 100);
  EXPECT_LT(WordR(dst.At(4, 0)), 160);
  MemBitmap same(2, 1);
  StretchBlit(&same, &src, 0, 0, 2, 1, 0, 0, 2, 1, 1.0f, kFilterBilinear | kBlendCopy);
  EXPECT_EQ(same.At(0, 0), src.At(0, 0));
  EXPECT_EQ(same.At(1, 0), src.At(1, 0));
}

TEST(ImagingDrawTest, AnAreaShrinkAveragesEverySourcePixelItCovers) {
  // A one-pixel white stroke in a black 12 x 12 square: shrunk 6:1, the pixel that holds it is
  // one sixth white wherever the stroke falls; a bilinear shrink reads 4 of the 36 pixels and
  // loses or doubles the stroke depending on where it lies.
  for (int column = 0; column < 6; ++column) {
    MemBitmap src(12, 12);
    FillRect(&src, 0, 0, 12, 12, MakeWord(255, 0, 0, 0), 1.0f, kBlendCopy);
    FillRect(&src, column, 0, 1, 12, MakeWord(255, 255, 255, 255), 1.0f, kBlendCopy);
    MemBitmap dst(2, 2);
    StretchBlit(&dst, &src, 0, 0, 2, 2, 0, 0, 12, 12, 1.0f, kFilterArea | kBlendCopy);
    EXPECT_EQ(dst.At(0, 1), MakeWord(255, 43, 43, 43)) << "stroke in column " << column;
    EXPECT_EQ(dst.At(1, 0), MakeWord(255, 0, 0, 0));
  }
  // 3 pixels onto 2: each destination pixel takes one whole source pixel and half the middle.
  MemBitmap row(3, 1);
  row.Row(0)[0] = MakeWord(255, 0, 0, 0);
  row.Row(0)[1] = MakeWord(255, 90, 90, 90);
  row.Row(0)[2] = MakeWord(255, 240, 240, 240);
  MemBitmap two(2, 1);
  StretchBlit(&two, &row, 0, 0, 2, 1, 0, 0, 3, 1, 1.0f, kFilterArea | kBlendCopy);
  EXPECT_EQ(two.At(0, 0), MakeWord(255, 30, 30, 30));
  EXPECT_EQ(two.At(1, 0), MakeWord(255, 190, 190, 190));
  // Premultiplied pixels average as they are: half-transparent white and clear give a quarter.
  MemBitmap clear(2, 1);
  clear.Row(0)[0] = MakeWord(128, 128, 128, 128);
  MemBitmap one(1, 1);
  StretchBlit(&one, &clear, 0, 0, 1, 1, 0, 0, 2, 1, 1.0f, kFilterArea | kBlendCopy);
  EXPECT_EQ(one.At(0, 0), MakeWord(64, 64, 64, 64));
  // At the same size it copies.
  MemBitmap same(3, 1);
  StretchBlit(&same, &row, 0, 0, 3, 1, 0, 0, 3, 1, 1.0f, kFilterArea | kBlendCopy);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(same.At(x, 0), row.At(x, 0));
}

TEST(ImagingDrawTest, ATranslucentRoundedRectangleIsBlendedOnceInEveryPixel) {
  // Half-white over black: every wholly covered pixel is the same grey as a plain fill gives,
  // also where the corner circles meet the straight edges.
  const Pixel half = MakeWord(128, 255, 255, 255);
  MemBitmap plain(1, 1);
  FillRect(&plain, 0, 0, 1, 1, MakeWord(255, 0, 0, 0), 1.0f, kBlendCopy);
  FillRect(&plain, 0, 0, 1, 1, half, 1.0f, kOver);
  for (bool antiAlias : {false, true}) {
    MemBitmap b(40, 30);
    FillRect(&b, 0, 0, 40, 30, MakeWord(255, 0, 0, 0), 1.0f, kBlendCopy);
    FillRoundedRect(&b, 5, 5, 30, 20, 6, half, 1.0f, kOver, antiAlias);
    int covered = 0;
    for (int y = 5; y < 25; ++y)
      for (int x = 5; x < 35; ++x) {
        const Pixel p = b.At(x, y);
        if (p == MakeWord(255, 0, 0, 0)) continue;  // outside a corner
        if (WordR(p) > WordR(plain.At(0, 0))) ADD_FAILURE() << x << "," << y << " blended twice";
        covered += p == plain.At(0, 0);
      }
    // All but the corners' rims are wholly covered.
    EXPECT_GT(covered, 30 * 20 - 4 * 36);
    EXPECT_EQ(b.At(20, 5), plain.At(0, 0));   // the top edge
    EXPECT_EQ(b.At(5, 15), plain.At(0, 0));   // the left edge
    EXPECT_EQ(b.At(11, 11), plain.At(0, 0));  // the corner circle's centre
    EXPECT_EQ(b.At(5, 5), MakeWord(255, 0, 0, 0));
    EXPECT_EQ(b.At(4, 15), MakeWord(255, 0, 0, 0));
  }
  // Degenerate sizes draw nothing; a radius beyond half the shorter side is limited to it.
  MemBitmap e(10, 10);
  FillRoundedRect(&e, 2, 2, 0, 5, 3, half, 1.0f, kOver, true);
  FillRoundedRect(&e, 2, 2, 5, -1, 3, half, 1.0f, kOver, true);
  EXPECT_EQ(CountNonZero(e), 0);
  FillRoundedRect(&e, 0, 0, 4, 10, 100, MakeWord(255, 1, 1, 1), 1.0f, kOver, false);
  EXPECT_GT(CountNonZero(e), 20);
}

TEST(ImagingDrawTest, AnOverBlitGivesEveryPixelTheWordOfBlendingItAlone) {
  // Runs of opaque, clear and translucent pixels of every length, so that groups of four of
  // each kind and mixed groups both occur: each pixel ends as BlendPixel makes it.
  MemBitmap src(61, 1);
  for (int x = 0; x < 61; ++x) {
    const int run = (x / 5 + x / 13) % 3;
    const int v = (x * 37) % 256;
    src.Row(0)[x] = run == 0 ? MakeWord(255, v, 255 - v, v / 2)
                  : run == 1 ? 0u
                             : Premultiply(MakeWord(v, 200, 100, v));
  }
  MemBitmap dst(61, 1), expected(61, 1);
  for (int x = 0; x < 61; ++x)
    dst.Row(0)[x] = expected.Row(0)[x] = MakeWord(255, (x * 11) % 256, 90, (x * 5) % 256);
  for (int x = 0; x < 61; ++x) BlendPixel(expected.Row(0) + x, src.At(x, 0), 255, kOver);
  ASSERT_TRUE(Blit(&dst, &src, 0, 0, 0, 0, 61, 1, 1.0f, kOver));
  for (int x = 0; x < 61; ++x) EXPECT_EQ(dst.At(x, 0), expected.At(x, 0)) << "pixel " << x;
}

TEST(ImagingDrawTest, ACoverageRowGivesEveryPixelTheWordOfBlendingItAlone) {
  // A text's colour, opaque and translucent, over a row of every coverage (0 among them, alone
  // and in runs around the groups of four pixels blended together) and of opaque, translucent
  // and clear pixels beneath, blended whole and in parts of every length from every start.
  constexpr int kN = 256;
  std::vector<unsigned char> coverage(kN);
  for (int x = 0; x < kN; ++x)
    coverage[static_cast<std::size_t>(x)] = x >= 128 && (x / 5) % 3 == 0 ? 0 : (x * 77) % 256;
  for (const Pixel colour :
       {MakeWord(255, 240, 20, 90), MakeWord(140, 30, 200, 250), MakeWord(1, 255, 255, 255)}) {
    const Pixel src = Premultiply(colour);
    auto beneath = [](int x) {
      const int kind = x % 3;
      return kind == 0   ? MakeWord(255, x, 255 - x, 90)
             : kind == 1 ? Premultiply(MakeWord(x, 200, 100, 255 - x))
                         : 0u;
    };
    MemBitmap dst(kN, 1), expected(kN, 1);
    for (int x = 0; x < kN; ++x) {
      dst.Row(0)[x] = expected.Row(0)[x] = beneath(x);
      BlendPixel(expected.Row(0) + x, src, coverage[static_cast<std::size_t>(x)], kOver);
    }
    BlendCoverageRow(dst.Row(0), coverage.data(), kN, src);
    for (int x = 0; x < kN; ++x)
      ASSERT_EQ(dst.At(x, 0), expected.At(x, 0)) << "colour " << colour << ", pixel " << x;
    for (int start = 120; start < 128; ++start) {
      for (int n = 0; n <= 13; ++n) {
        MemBitmap part(kN, 1);
        for (int x = 0; x < kN; ++x) part.Row(0)[x] = beneath(x);
        BlendCoverageRow(part.Row(0) + start, coverage.data() + start, n, src);
        for (int x = 0; x < kN; ++x) {
          const bool in = x >= start && x < start + n;
          ASSERT_EQ(part.At(x, 0), in ? expected.At(x, 0) : beneath(x))
              << "colour " << colour << ", " << n << " from " << start << ", pixel " << x;
        }
      }
    }
  }
}

namespace {

// Lines of every kind in a 40 x 30 picture: runs of lines down one column between whole pixels
// (points, one-pixel steps, long spans, ends beyond the picture, columns outside it), each run
// sometimes followed by a slanted line, and now and then a line off the whole pixels, a huge one
// or one that is not a number.
std::vector<LineF> MixedLines(std::mt19937& rng) {
  std::uniform_int_distribution<int> column(-2, 42), row(-5, 35), runLength(1, 30), kind(0, 19);
  std::uniform_real_distribution<float> anywhere(-3.0f, 43.0f);
  std::vector<LineF> lines;
  while (lines.size() < 600) {
    const float x = static_cast<float>(column(rng));
    for (int k = runLength(rng); k > 0; --k) {
      const int a = row(rng), b = kind(rng) < 6 ? a + (kind(rng) % 3) - 1 : row(rng);
      lines.push_back({x, static_cast<float>(a), x, static_cast<float>(b)});
    }
    switch (kind(rng)) {
      case 0: lines.push_back({x + 0.5f, 3.0f, x + 0.5f, 20.0f}); break;
      case 1: lines.push_back({x, 2.0f, x, 2.0e7f}); break;
      case 2: lines.push_back({x, std::nanf(""), x, 4.0f}); break;
      case 3:
      case 4:
      case 5: lines.push_back({x, 10.0f, static_cast<float>(column(rng)), 12.0f}); break;
      case 6: lines.push_back({anywhere(rng), anywhere(rng), anywhere(rng), anywhere(rng)}); break;
      default: break;
    }
  }
  return lines;
}

}  // namespace

TEST(ImagingDrawTest, LinesDrawnTogetherSetThePixelsOfDrawingThemOneByOne) {
  // Runs of lines down one column are worked out pixel by pixel where a full plot sets a pixel.
  // Over pixels of every kind, with each blend, opaque and translucent colours, full and partial
  // opacity, with and without a clip and anti-aliasing, the pixels are those of DrawLineF line
  // by line.
  struct Case {
    const char* what;
    Pixel colour;
    float opacity;
    int mode;
    bool antiAlias;
    bool clipped;
  };
  const Pixel opaque = MakeWord(255, 230, 120, 40), translucent = MakeWord(140, 230, 120, 40);
  // clang-format off
  for (const Case c : {
           Case{"opaque over",              opaque,      1.0f, kOver,       true,  false},
           Case{"opaque over, clipped",     opaque,      1.0f, kOver,       true,  true},
           Case{"opaque copy",              opaque,      1.0f, kBlendCopy,  true,  false},
           Case{"translucent copy",         translucent, 1.0f, kBlendCopy,  true,  true},
           Case{"translucent over",         translucent, 1.0f, kOver,       true,  false},
           Case{"half opacity",             opaque,      0.5f, kOver,       true,  false},
           Case{"add",                      opaque,      1.0f, kBlendAdd,   true,  false},
           Case{"dodge",                    opaque,      1.0f, kBlendDodge, true,  false},
           Case{"not anti-aliased",         opaque,      1.0f, kOver,       false, true},
       }) {
    // clang-format on
    for (const unsigned seed : {1u, 2u, 3u}) {
      std::mt19937 rng(seed);
      std::uniform_int_distribution<int> byte(0, 255);
      MemBitmap together(40, 30), oneByOne(40, 30);
      for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
          const int a = byte(rng);
          const Pixel p = Premultiply(MakeWord(a, byte(rng), byte(rng), byte(rng)));
          together.Row(y)[x] = oneByOne.Row(y)[x] = p;
        }
      }
      const std::vector<LineF> lines = MixedLines(rng);
      const ClipRect clip{3, 4, 31, 26};
      const ClipRect* in = c.clipped ? &clip : nullptr;
      DrawLinesF(&together, lines.data(), static_cast<int>(lines.size()), c.colour, c.opacity,
                 c.mode, c.antiAlias, in);
      for (const LineF& l : lines)
        DrawLineF(&oneByOne, l.x1, l.y1, l.x2, l.y2, c.colour, c.opacity, c.mode, c.antiAlias, in);
      int differ = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) differ += together.At(x, y) != oneByOne.At(x, y);
      EXPECT_EQ(differ, 0) << c.what << ", seed " << seed;
    }
  }
}
