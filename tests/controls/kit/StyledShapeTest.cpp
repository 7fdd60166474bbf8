// Styled shapes: surface geometry, pixels of shapes, shadows and outlines, the premultiplied
// hand-off, partial repaints, texts, and what draws nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/KitCanvas.h"
#include "controls/kit/StyleSet.h"
#include "controls/kit/StyledShape.h"
#include "controls/kit/TextPlacement.h"

using kvimg::MakeWord;
using kvimg::Pixel;

namespace {

// RoundRect makes outlines green and shadows blue; with a red fill, a pixel's channels tell which
// part was drawn there.
const IColor kRed(255, 255, 0, 0);
const IColor kGreen(255, 0, 255, 0);
const IColor kBlue(255, 0, 0, 255);
const Pixel kBlack = MakeWord(255, 0, 0, 0);

// Builds one entry through the style primitive and returns a copy, since the vector goes with the
// call. With the outline or shadow off, the primitive drops the width or the offsets given here.
IShapeStyle RoundRect(const IColor& fill, int radius, bool frame, int frameWidth, bool shadow,
                      int dx = 1, int dy = 2) {
  std::vector<IShapeStyle> e;
  AddRoundRectStyle(e, fill, radius, frame, kGreen, frameWidth, shadow, kBlue, dx, dy);
  return e[0];
}

// Blending rounds to whole bytes, so the channels are compared within a tolerance, by default one
// step each.
bool Near(Pixel p, int a, int r, int g, int b, int tol = 1) {
  return std::abs(kvimg::WordA(p) - a) <= tol && std::abs(kvimg::WordR(p) - r) <= tol &&
         std::abs(kvimg::WordG(p) - g) <= tol && std::abs(kvimg::WordB(p) - b) <= tol;
}

std::string Show(Pixel p) {
  std::ostringstream s;
  s << "(" << kvimg::WordA(p) << ", " << kvimg::WordR(p) << ", " << kvimg::WordG(p) << ", "
    << kvimg::WordB(p) << ")";
  return s.str();
}

// Pixels that differ from the backdrop, and whether all of them lie inside r.
int ChangedOutside(const KitCanvas& c, const IRECT& r, Pixel backdrop) {
  // Counts only the changed pixels that lie outside r, so 0 means that the drawing stayed within
  // it.
  int n = 0;
  for (int y = 0; y < c.Buffer().Height(); ++y)
    for (int x = 0; x < c.Buffer().Width(); ++x)
      n += c.At(x, y) != backdrop && !r.Contains(x, y);
  return n;
}

// An empty rectangle contains no pixel, so each changed pixel is counted.
int Changed(const KitCanvas& c, Pixel backdrop) {
  return ChangedOutside(c, IRECT(), backdrop);
}

}  // namespace

TEST(StyledShapeTest, TheSurfaceCoversTheRectangleWithRoomForOutlineAndShadow) {
  IShapeStyle s = RoundRect(kRed, 5, true, 1, true);
  const IRECT rect(20, 10, 120, 30);
  // Left and top grow by 1, half the outline of 1 rounded up. Right and bottom grow by 7 and 13:
  // that same 1 plus 6 and 12, six times the shadow offsets of 1 and 2. At scale 2 the four
  // margins double, to 2, 2, 14 and 26.
  EXPECT_EQ(ShapeSurfaceRect(s, rect), IRECT(19, 9, 127, 43));  // 108 x 34
  ScaleStyleSet(nullptr, 1, 1);
  s.mScaleX = s.mScaleY = 2.0;
  EXPECT_EQ(ShapeSurfaceRect(s, IRECT(40, 20, 240, 60)), IRECT(38, 18, 254, 86));
  IShapeStyle wide = RoundRect(kRed, 3, true, 3, false);  // half of 3, rounded up: 2
  EXPECT_EQ(ShapeSurfaceRect(wide, rect), IRECT(18, 8, 122, 32));
  wide.mNoMargin = true;
  EXPECT_EQ(ShapeSurfaceRect(wide, rect), rect);
}

TEST(StyledShapeTest, TheShapeCoversTheRectangleAndItsShadowLiesOffsetBelowIt) {
  KitCanvas c(160, 60);
  IShapeStyle s = RoundRect(kRed, 5, true, 1, true);
  c.Paint([&](IGraphics* g) { DrawStyledShape(&s, g, IRECT(20, 10, 120, 30)); });
  EXPECT_EQ(c.At(70, 20), MakeWord(255, 255, 0, 0));
  // The outline straddles the edge: half of the first column is outline over the fill.
  EXPECT_TRUE(Near(c.At(20, 20), 255, 128, 127, 0, 2)) << Show(c.At(20, 20));
  // Below the shape the shadow, two pixels deep, one to the right.
  EXPECT_EQ(c.At(70, 31), MakeWord(255, 0, 0, 255));
  // The rectangle ends at 30 and the shadow, 2 lower, at 32, so row 31 is shadow alone and row 33
  // is backdrop again.
  EXPECT_EQ(c.At(70, 33), kBlack);
  EXPECT_EQ(c.At(18, 20), kBlack);
  EXPECT_EQ(c.At(122, 20), kBlack);
  EXPECT_EQ(ChangedOutside(c, IRECT(19, 9, 127, 43), kBlack), 0);
}

TEST(StyledShapeTest, ATranslucentFillShowsItsAlphaShareOfItsColour) {
  // Alpha 80 is 31 % of the colour over black, not the 10 % of a straight-alpha copy.
  KitCanvas c(60, 40);
  IShapeStyle s = RoundRect(IColor(80, 255, 0, 0), 0, false, 0, false);
  c.Paint([&](IGraphics* g) { DrawStyledShape(&s, g, IRECT(10, 10, 50, 30)); });
  // With alpha applied once, red is 255 x 80 / 255 = 80; applied twice it would be 80 x 80 / 255,
  // about 25.
  EXPECT_TRUE(Near(c.At(30, 20), 255, 80, 0, 0)) << Show(c.At(30, 20));
  // Over white the colour shows through as much.
  KitCanvas w(60, 40, MakeWord(255, 255, 255, 255));
  w.Paint([&](IGraphics* g) { DrawStyledShape(&s, g, IRECT(10, 10, 50, 30)); });
  // Green and blue keep what the fill leaves of the white, 255 - 80 = 175, while red stays at 255.
  EXPECT_TRUE(Near(w.At(30, 20), 255, 255, 175, 175)) << Show(w.At(30, 20));
}

TEST(StyledShapeTest, ATranslucentRoundedRectangleIsBlendedOnceEverywhere) {
  KitCanvas c(60, 40);
  IShapeStyle s = RoundRect(IColor(128, 255, 255, 255), 5, false, 0, false);
  const IRECT r(10, 10, 50, 30);
  c.Paint([&](IGraphics* g) { DrawStyledShape(&s, g, r); });
  // A second blend of the same white would lift 128 to 128 + 127 x 128 / 255, about 192, so the
  // pixels near the edge are compared exactly with this one.
  const Pixel centre = c.At(30, 20);
  EXPECT_TRUE(Near(centre, 255, 128, 128, 128)) << Show(centre);
  // Wholly covered pixels next to the corners and along the edges, where a shape built from
  // overlapping pieces would blend twice.
  for (auto [x, y] : {std::pair{15, 10}, {13, 13}, {10, 15}, {44, 10}, {46, 26}, {16, 29}, {30, 10}, {10, 20}})
    EXPECT_EQ(c.At(x, y), centre) << x << "," << y;
}

TEST(StyledShapeTest, WithoutMarginsTheSurfaceIsTheRectangleAndCutsTheRightAndBottomEdge) {
  KitCanvas c(60, 40);
  IShapeStyle s = RoundRect(kRed, 0, true, 2, false);
  s.mNoMargin = true;
  c.Paint([&](IGraphics* g) { DrawStyledShape(&s, g, IRECT(10, 10, 50, 30)); });
  EXPECT_EQ(c.At(10, 20), MakeWord(255, 0, 255, 0));   // the left outline
  // An outline of 2 centred on the right edge at 50 would reach column 49; the fill colour
  // expected there means that it lies wholly past the end of the surface.
  EXPECT_EQ(c.At(49, 20), MakeWord(255, 255, 0, 0));   // the right outline is cut off
  EXPECT_EQ(c.At(30, 29), MakeWord(255, 255, 0, 0));   // and the bottom one
  EXPECT_EQ(ChangedOutside(c, IRECT(10, 10, 50, 30), kBlack), 0);
}

TEST(StyledShapeTest, ARoundFrameIsAnOutlineWithoutFill) {
  KitCanvas c(60, 40);
  IShapeStyle s = RoundRect(kRed, 0, true, 2, false);
  // Only the kind is changed, so the entry still carries its red fill; the black centre shows that
  // this kind leaves it out.
  s.mKind = kShapeRoundFrame;
  c.Paint([&](IGraphics* g) { DrawStyledShape(&s, g, IRECT(10, 10, 50, 30)); });
  EXPECT_EQ(c.At(10, 20), MakeWord(255, 0, 255, 0));
  EXPECT_EQ(c.At(30, 20), kBlack);
}

TEST(StyledShapeTest, APartialRepaintGivesThePixelsOfAFullOneThere) {
  IShapeStyle s = RoundRect(IColor(200, 168, 173, 177), 5, true, 1, true);
  s.mFrameColor = IColor(128, 13, 13, 13);
  s.mShadowColor = IColor(191, 20, 20, 20);
  const IRECT rect(13, 7, 97, 51);
  KitCanvas full(120, 80), part(120, 80);
  full.Paint([&](IGraphics* g) { DrawStyledShape(&s, g, rect); });
  // The area cuts a strip out of the shape. Fill, outline and shadow are translucent, so a part
  // blended twice or placed differently would give other pixels.
  const IRECT area(40, 3, 70, 60);
  part.Paint([&](IGraphics* g) { DrawStyledShape(&s, g, rect); }, area);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x)
      ASSERT_EQ(part.At(x, y), area.Contains(x, y) ? full.At(x, y) : kBlack) << x << "," << y;
}

namespace {

// One flat list, row by row, lets two canvases of the same size be compared in a single check.
std::vector<Pixel> PixelsOf(const KitCanvas& c) {
  std::vector<Pixel> all;
  for (int y = 0; y < c.Buffer().Height(); ++y)
    for (int x = 0; x < c.Buffer().Width(); ++x) all.push_back(c.At(x, y));
  return all;
}

}  // namespace

TEST(StyledShapeTest, AShapeDrawnAgainShowsEveryChangeOfItsLookAndItsPlace) {
  // A shape's rendered surface is kept for the paints that follow; drawn again after one of its
  // drawing fields or its rectangle changed, it gives the pixels a first drawing gives (drawn on
  // a thread of its own, which has kept nothing), and the change shows.
  struct Change {
    const char* what;
    void (*apply)(IShapeStyle&, IRECT&);
  };
  const Change changes[] = {
      {"fill colour", [](IShapeStyle& s, IRECT&) { s.mFillColor = IColor(255, 10, 200, 30); }},
      {"outline width", [](IShapeStyle& s, IRECT&) { s.mFrameWidth = 3; }},
      {"outline colour", [](IShapeStyle& s, IRECT&) { s.mFrameColor = kRed; }},
      {"corner radius", [](IShapeStyle& s, IRECT&) { s.mCornerRadius = 12; }},
      {"shadow offset", [](IShapeStyle& s, IRECT&) { s.mShadowDx = 3; }},
      {"shadow colour", [](IShapeStyle& s, IRECT&) { s.mShadowColor = kGreen; }},
      {"shadow off", [](IShapeStyle& s, IRECT&) { s.mShadowOn = false; }},
      {"outline off", [](IShapeStyle& s, IRECT&) { s.mFrameOn = false; }},
      {"shadow blurred", [](IShapeStyle& s, IRECT&) { s.mShadowBlur = true; }},
      {"scale", [](IShapeStyle& s, IRECT&) { s.mScaleX = s.mScaleY = 1.5; }},
      {"rectangle size", [](IShapeStyle&, IRECT& r) { r.right -= 9; }},
      {"rectangle place",
       [](IShapeStyle&, IRECT& r) { r = IRECT(r.left + 5, r.top + 3, r.right + 5, r.bottom + 3); }},
      {"kind", [](IShapeStyle& s, IRECT&) { s.mKind = kShapeRoundFrame; }},
  };
  for (const Change& c : changes) {
    // Style and rectangle are built anew for each row, so that the changes do not add up.
    IShapeStyle s = RoundRect(IColor(220, 168, 173, 177), 5, true, 1, true);
    IRECT rect(13, 7, 97, 51);
    KitCanvas before(130, 90), kept(130, 90), first(130, 90);
    // This first paint leaves a rendered surface behind on this thread, which the second would
    // wrongly show again if the change went unnoticed.
    before.Paint([&](IGraphics* g) { DrawStyledShape(&s, g, rect); });
    c.apply(s, rect);
    kept.Paint([&](IGraphics* g) { DrawStyledShape(&s, g, rect); });
    // The thread is joined at once, so its references to the locals stay valid and the canvas is
    // finished before it is compared.
    std::thread([&] { first.Paint([&](IGraphics* g) { DrawStyledShape(&s, g, rect); }); }).join();
    EXPECT_EQ(PixelsOf(kept), PixelsOf(first)) << c.what;
    // Without this, the check above would also pass for a change that has no visible effect.
    EXPECT_NE(PixelsOf(kept), PixelsOf(before)) << c.what;
  }
}

TEST(StyledShapeTest, DegenerateRectanglesAndUnknownKindsDrawNothing) {
  KitCanvas c(60, 40);
  IShapeStyle plain = RoundRect(kRed, 3, false, 0, false);
  IShapeStyle odd = plain;
  odd.mKind = 42;
  // A default entry has the kind kShapeEmpty, which is a known kind but has nothing to draw.
  IShapeStyle empty;
  c.Paint([&](IGraphics* g) {
    DrawStyledShape(&plain, g, IRECT(20, 10, 20, 30));  // no width
    DrawStyledShape(&plain, g, IRECT(30, 10, 20, 30));  // negative width
    DrawStyledShape(&plain, g, IRECT(20, 10, 40, 5));   // negative height
    DrawStyledShape(&odd, g, IRECT(10, 10, 50, 30));
    DrawStyledShape(&empty, g, IRECT(10, 10, 50, 30));
    DrawStyledShape(nullptr, g, IRECT(10, 10, 50, 30));
  });
  DrawStyledShape(&plain, nullptr, IRECT(10, 10, 50, 30));
  EXPECT_EQ(Changed(c, kBlack), 0);
  // The bounds agree with the drawing: where nothing is drawn they are empty, not the rectangle
  // passed in.
  EXPECT_EQ(StyledShapePaintBounds(&plain, &c.graphics, IRECT(30, 10, 20, 30)), IRECT());
  EXPECT_EQ(StyledShapePaintBounds(&odd, &c.graphics, IRECT(10, 10, 50, 30)), IRECT());
}

TEST(StyledShapeTest, TextsArePlacedInABandOfTheirSize) {
  const IRECT r(4, 10, 80, 31);
  // The rectangle is 21 high. At the top the band ends at 10 + 11 = 21; at the bottom it starts at
  // 31 - 11 = 20. Centred, the middle is 41 / 2 = 20 and half the size is 11 / 2 = 5, so it runs
  // from 15 to 25, one pixel less than the size. Mode 3 gives the whole rectangle.
  EXPECT_EQ(TextBand(r, 11, 0), IRECT(4, 10, 80, 21));
  EXPECT_EQ(TextBand(r, 11, 1), IRECT(4, 15, 80, 25));
  EXPECT_EQ(TextBand(r, 11, 2), IRECT(4, 20, 80, 31));
  EXPECT_EQ(TextBand(r, 11, 3), r);
  EXPECT_EQ(TextBand(IRECT(0, 0, 10, 20), 11, 1), IRECT(0, 5, 10, 15));  // 10 high
}

TEST(StyledShapeTest, ATextTouchesOnlyItsPaintBoundsAndAnEmptyTextNothing) {
  KitCanvas c(200, 60);
  std::vector<IShapeStyle> e;
  AddTextStyle(e, "Loudness Match", nullptr, IColor(255, 126, 129, 132), 12, 1, 0, 1, 3);
  AddTextStyle(e, "", nullptr, kRed, 12, 1, 0, 1, 3);
  AddTextStyle(e, "Ag\xC3\xA9\xFF", nullptr, kRed, 26, 1, 2, 1, 3);  // invalid UTF-8 at the end
  const IRECT narrow(7, 10, 37, 22);  // the text is far wider than its rectangle
  c.Paint([&](IGraphics* g) { DrawStyledShape(&e[1], g, narrow); });
  EXPECT_EQ(Changed(c, kBlack), 0);
  EXPECT_EQ(StyledShapePaintBounds(&e[1], &c.graphics, narrow), IRECT());
  c.Paint([&](IGraphics* g) { DrawStyledShape(&e[0], g, narrow); });
  const IRECT bounds = StyledShapePaintBounds(&e[0], &c.graphics, narrow);
  // Some ink is required first, as a text that drew nothing would pass the containment check
  // below.
  EXPECT_GT(Changed(c, kBlack), 30);
  EXPECT_GT(bounds.right, narrow.right + 40);
  EXPECT_EQ(ChangedOutside(c, bounds, kBlack), 0);
  // The first text has to go, or its pixels could count as lying outside the bounds of the second.
  c.Clear(kBlack);
  const IRECT right(20, 20, 190, 50);
  c.Paint([&](IGraphics* g) { DrawStyledShape(&e[2], g, right); });
  EXPECT_GT(Changed(c, kBlack), 30);
  EXPECT_EQ(ChangedOutside(c, StyledShapePaintBounds(&e[2], &c.graphics, right), kBlack), 0);
}
