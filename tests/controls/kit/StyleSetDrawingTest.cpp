// Drawing a style set: the state a value selects and the entry each layer shows in it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/KitCanvas.h"
#include "controls/kit/StyleSet.h"
#include "controls/kit/StyleSetDrawing.h"
#include "framework/graphics/IControl.h"

using kvimg::MakeWord;

namespace {

// Draws through DrawStyleSetState, with the control's mValue choosing the state. The set is
// borrowed, so it must outlive the control, and it may be null.
class SetControl : public IControl {
 public:
  SetControl(IStyleSet* set, IRECT r) : IControl(nullptr, IRECTResize(r.left, r.top, r.W(), r.H())), mSet(set) {}
  bool Draw(IGraphics* g) override { return DrawStyleSetState(*this, mSet, g); }
  IStyleSet* mSet;
};

// Radius 0 without outline or shadow gives a flat fill, so a pixel in the middle shows the entry's
// colour alone.
void Box(IStyleLayer& layer, const IColor& fill) {
  AddRoundRectStyle(layer.mEntries, fill, 0, false, ColorBlack, 0, false, ColorBlack, 0, 0);
}

// Layer 1: red at rest, green on; layer 2: one half-white veil for every state.
IStyleSet TwoStateSet() {
  IStyleSet set;
  set.mLayers.resize(2);
  Box(set.mLayers[0], IColor(255, 255, 0, 0));
  Box(set.mLayers[0], IColor(255, 0, 255, 0));
  Box(set.mLayers[1], IColor(128, 255, 255, 255));
  // The number of states is a field of its own and need not match a layer's entries: layer 2 has
  // one entry for two states.
  set.mNumStates = 2;
  return set;
}

// (20, 15) is the middle of the control's rectangle, well away from its edges. The value is
// written straight into mValue, so values outside 0..1 can be tried as well.
kvimg::Pixel DrawnCentre(IStyleSet* set, double value) {
  KitCanvas c(40, 30);
  SetControl control(set, IRECT(5, 5, 35, 25));
  control.mValue = value;
  c.Paint([&](IGraphics* g) { control.Draw(g); });
  return c.At(20, 15);
}

}  // namespace

TEST(StyleSetDrawingTest, TheValueSelectsTheNearestState) {
  struct Case {
    double value;
    int states, state;
  };
  // The value times (states - 1) goes to the nearest whole number, halves up: 0.25 of 3 states is
  // 0.25 x 2 = 0.5, state 1, and 0.24 is 0.48, state 0. Huge values have to be limited before a
  // conversion to int, which is undefined out of range; NaN and counts of 0 or 1 give state 0.
  const Case cases[] = {{0.5, 2, 1},  {0.49, 2, 0}, {-1.0, 2, 0}, {2.0, 2, 1},  {0.25, 3, 1},
                        {0.24, 3, 0}, {0.75, 3, 2}, {1.0, 1, 0},  {1.0, 0, 0},  {1e300, 2, 1},
                        {-1e300, 2, 0}, {std::nan(""), 2, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(StateForValue(c.value, c.states), c.state) << c.value << " of " << c.states;
}

TEST(StyleSetDrawingTest, EachLayerShowsItsEntryForTheStateOrItsLast) {
  IStyleSet set = TwoStateSet();
  // White at alpha 128 leaves a channel of 255 as it is and lifts a channel of 0 to 255 x 128 /
  // 255 = 128.
  const kvimg::Pixel redVeiled = MakeWord(255, 255, 128, 128), greenVeiled = MakeWord(255, 128, 255, 128);
  EXPECT_EQ(DrawnCentre(&set, 0.0), redVeiled);
  EXPECT_EQ(DrawnCentre(&set, 1.0), greenVeiled);
  EXPECT_EQ(DrawnCentre(&set, 7.0), greenVeiled);  // a state beyond the last shows the last
  set.mLayers[1].mEntries[0].mEnabled = false;
  EXPECT_EQ(DrawnCentre(&set, 0.0), MakeWord(255, 255, 0, 0));
  set.mLayers[1].mEntries[0].mEnabled = true;
  // With the first layer hidden the veil falls on the black backdrop, giving 128 in each colour
  // channel.
  set.mLayers[0].mVisible = false;
  EXPECT_EQ(DrawnCentre(&set, 0.0), MakeWord(255, 128, 128, 128));
  IStyleLayer empty;
  EXPECT_EQ(LayerEntry(empty, 0), nullptr);
  // A state past the end falls back to the last entry, but a negative one gives null.
  EXPECT_EQ(LayerEntry(set.mLayers[1], 5), &set.mLayers[1].mEntries[0]);
  EXPECT_EQ(LayerEntry(set.mLayers[1], -1), nullptr);
}

TEST(StyleSetDrawingTest, NoSetAnEmptySetAndEmptyLayersDrawNothing) {
  const kvimg::Pixel black = MakeWord(255, 0, 0, 0);
  EXPECT_EQ(DrawnCentre(nullptr, 0.0), black);
  IStyleSet none;
  EXPECT_EQ(DrawnCentre(&none, 1.0), black);
  none.mLayers.resize(3);
  none.mNumStates = 2;  // a count that no layer backs
  EXPECT_EQ(DrawnCentre(&none, 1.0), black);
  EXPECT_EQ(StyleTextEntry(&none), nullptr);
  EXPECT_EQ(StyleLayersPaintBounds(&none, 1, nullptr, IRECT(0, 0, 10, 10)), IRECT());
  KitCanvas c(40, 30);
  c.Paint([&](IGraphics* g) { EXPECT_FALSE(DrawStyleText(&none, g, IRECT(0, 0, 40, 30), "x")); });
}

TEST(StyleSetDrawingTest, TheControlTextTakesTheStyleOfTheLastLayersFirstEntry) {
  IStyleSet set = TwoStateSet();
  set.mLayers.emplace_back();
  AddTextStyle(set.mLayers.back().mEntries, "", nullptr, IColor(255, 1, 2, 3), 18, 1, 2, 1, 3);
  // This second entry differs in each style value, so taking the style from it by mistake would
  // show in the copy.
  AddTextStyle(set.mLayers.back().mEntries, "", nullptr, IColor(255, 9, 9, 9), 30, 0, 0, 0, 0);
  KitCanvas c(120, 40);
  IText copy;
  c.Paint([&](IGraphics* g) { EXPECT_TRUE(DrawStyleText(&set, g, IRECT(0, 0, 120, 40), "-23.0", &copy)); });
  EXPECT_EQ(copy.mColor, IColor(255, 1, 2, 3));
  EXPECT_EQ(copy.mSize, 18);
  EXPECT_EQ(copy.mAlign, 2);
  EXPECT_NE(copy.mCachedFont, nullptr);
  // The font used for the drawing is stored in the entry as well as in the copy, so a later draw
  // can use it again.
  EXPECT_EQ(set.mLayers.back().mEntries[0].mTextStyle.mCachedFont, copy.mCachedFont);
  // Right-aligned: the ink ends near the right edge, in the centred band of 18.
  const IRECT ink = StyleTextPaintBounds(&set, &c.graphics, IRECT(0, 0, 120, 40), "-23.0");
  EXPECT_GE(ink.right, 120);
  EXPECT_LE(ink.top, 11);
  EXPECT_GE(ink.bottom, 29);
  EXPECT_EQ(StyleTextPaintBounds(&set, &c.graphics, IRECT(0, 0, 120, 40), ""), IRECT());
}

namespace {

// One text entry of size 18, centred in both directions, at GUI scale 2.
IStyleSet CaptionSet(const char* caption) {
  IStyleSet set;
  set.mLayers.emplace_back();
  AddTextStyle(set.mLayers.back().mEntries, caption, nullptr, IColor(255, 255, 255, 255), 18, 0,
               1, 1, 3);
  set.mNumStates = 1;
  // Scaling comes last, because it works on the entries already in the set; it turns the size of
  // 18 into 36.
  ScaleStyleSet(&set, 2.0, 2.0);
  return set;
}

// The rows of the canvas that hold any ink.
IRECT InkOf(const KitCanvas& c) {
  IRECT ink;
  // The captions are white on black, so red alone tells ink from backdrop; the threshold of 40
  // leaves out faint edge pixels. The result bounds the ink in both directions, not just its rows.
  for (int y = 0; y < c.Buffer().Height(); ++y)
    for (int x = 0; x < c.Buffer().Width(); ++x)
      if (kvimg::WordR(c.At(x, y)) > 40) ink = ink.Union(IRECT(x, y, x + 1, y + 1));
  return ink;
}

}  // namespace

TEST(StyleSetDrawingTest, ATextSizeOfItsOwnIsScaledAsTheStylesSizeAndPlacesItsBand) {
  struct Case {
    int baseSize;  // 0: the style's
    int drawn;     // the size at GUI scale 2
  };
  // The size passed in is unscaled: 12 x 2 = 24, drawn in a band from 40 - 12 = 28 to 40 + 12 =
  // 52.
  const Case cases[] = {{0, 36}, {12, 24}, {18, 36}, {17, 34}};
  for (const Case& k : cases) {
    IStyleSet set = CaptionSet(nullptr);
    KitCanvas c(200, 80);
    std::vector<IGraphics::DrawnText> log;
    c.graphics.mTextLog = &log;
    IText copy;
    c.Paint([&](IGraphics* g) {
      EXPECT_TRUE(DrawStyleText(&set, g, IRECT(0, 0, 200, 80), "Ag", &copy, k.baseSize));
    });
    // The log is declared after the canvas and so is destroyed first; the canvas must not keep a
    // pointer to it.
    c.graphics.mTextLog = nullptr;
    ASSERT_EQ(log.size(), 1u) << k.baseSize;
    EXPECT_EQ(log[0].style.mSize, k.drawn) << k.baseSize;
    EXPECT_EQ(copy.mSize, k.drawn) << k.baseSize;
    // The band of the drawn size, centred in the rectangle.
    EXPECT_EQ(log[0].rect, IRECT(0, 40 - k.drawn / 2, 200, 40 + k.drawn / 2)) << k.baseSize;
    // The entry keeps its own size.
    EXPECT_EQ(set.mLayers[0].mEntries[0].mTextStyle.mSize, 36);
    // The ink of the smaller size is smaller, and the paint bounds cover it.
    const IRECT ink = InkOf(c);
    const IRECT bounds = StyleTextPaintBounds(&set, &c.graphics, IRECT(0, 0, 200, 80), "Ag",
                                              k.baseSize);
    // The right and bottom of a rectangle are exclusive, so the last ink pixel lies one before
    // them.
    EXPECT_TRUE(bounds.Contains(ink.left, ink.top) &&
                bounds.Contains(ink.right - 1, ink.bottom - 1))
        << k.baseSize;
    EXPECT_LE(ink.H(), k.drawn) << k.baseSize;
    EXPECT_GT(ink.H(), k.drawn / 2) << k.baseSize;
  }
}

TEST(StyleSetDrawingTest, ATextWiderThanItsRectangleIsDrawnWholeAtItsSize) {
  // A 40-pixel box, a caption several times as wide: nothing is cut and nothing shrinks.
  IStyleSet set = CaptionSet("Momentary (ML)");
  KitCanvas c(400, 80);
  std::vector<IGraphics::DrawnText> log;
  c.graphics.mTextLog = &log;
  const IRECT box(180, 20, 220, 60);
  c.Paint([&](IGraphics* g) { DrawStyleLayers(&set, 0, g, box, nullptr); });
  c.graphics.mTextLog = nullptr;
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].style.mSize, 36);
  const IRECT ink = InkOf(c);
  // The text is centred on the box, so it has to stick out on both sides.
  EXPECT_LT(ink.left, box.left - 60);
  EXPECT_GT(ink.right, box.right + 60);
  const IRECT bounds = StyleLayersPaintBounds(&set, 0, &c.graphics, box);
  EXPECT_LE(bounds.left, ink.left);
  EXPECT_GE(bounds.right, ink.right);
}

TEST(StyleSetDrawingTest, ALayersCaptionTakesTheSizeGivenForItsButton) {
  IStyleSet set = CaptionSet("Alerts 1");
  KitCanvas c(300, 80);
  std::vector<IGraphics::DrawnText> log;
  c.graphics.mTextLog = &log;
  c.Paint([&](IGraphics* g) {
    DrawStyleLayers(&set, 0, g, IRECT(0, 0, 300, 80), nullptr, 17);
    // Without a size of its own the second call draws at 36 again: the 17 of the first is not kept
    // in the entry.
    DrawStyleLayers(&set, 0, g, IRECT(0, 0, 300, 80), nullptr);
  });
  c.graphics.mTextLog = nullptr;
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].style.mSize, 34);
  EXPECT_EQ(log[1].style.mSize, 36);
  EXPECT_LT(StyleLayersPaintBounds(&set, 0, &c.graphics, IRECT(0, 0, 300, 80), 17).W(),
            StyleLayersPaintBounds(&set, 0, &c.graphics, IRECT(0, 0, 300, 80)).W());
}
