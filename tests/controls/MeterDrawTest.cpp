// What the bar meters, the dynamics bar and the meter scales draw, probed at pixel rows worked
// out by hand from the bar's proportions (body from 9.03 % below the top to 4.51 % above the
// bottom, a level at bottom - (int)(fraction x body height)) and read from the editor's log of
// drawn texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "controls/meters/IDynaMeterControl.h"
#include "controls/meters/IMeterControl.h"
#include "controls/meters/IMeterScaleControl.h"
#include "framework/graphics/IPanelControl.h"
#include "platform/imaging/PixelWord.h"
#include "tests/support/ControlsTestPlug.h"
#include "tests/support/WholePaint.h"

namespace {

// The SL bar of the editor at scale 1: body rows 95 (64 + 31) to 403 (418 - 15), 308 high.
const IRECT kBar(376, 64, 408, 418);
// From the bar's 354 rows: 9.03 % is 31.97, cut to 31, and 4.51 % is 15.97, cut to 15. The bottom
// row is exclusive, so the last body row is 402.
constexpr int kBodyTop = 95, kBodyBottom = 403;
// The loudness scale of the editor at scale 1: ticks from row 96 to 402 (306 high).
const IRECT kScale(368, 96, 500, 402);

// The default scale 6 .. -60 with splits 0, -6, -12, -24.
const double kDefaultSplits[4] = {0.0, -6.0, -12.0, -24.0};

// At full alpha premultiplying changes nothing, so this word can be compared with the buffer
// directly, whereas Dim has to premultiply first.
kvimg::Pixel Opaque(int r, int g, int b) { return kvimg::MakeWord(255, r, g, b); }
// A colour at alpha 32 over the cleared (transparent) buffer, as the buffer keeps it.
kvimg::Pixel Dim(int r, int g, int b) { return kvimg::Premultiply(kvimg::MakeWord(32, r, g, b)); }

// A ControlsFixture with an editor large enough for the bar and scale rectangles, which also
// records each text drawn. Tests change a control, call Paint, then probe pixels with At or look
// texts up with Find and Texts.
struct Fixture : ControlsFixture {
  Fixture() : ControlsFixture(832, 446) { graphics->mTextLog = &texts; }
  // The log is detached here because texts, a member of this struct, is destroyed before the base
  // class part that holds the graphics.
  ~Fixture() { graphics->mTextLog = nullptr; }
  kvimg::Pixel At(int x, int y) const { return graphics->GetDrawBitmap()->At(x, y); }
  void Paint() {
    // Clearing first makes the log describe the latest paint alone, so tests can compare exact
    // lists and counts even after painting twice.
    texts.clear();
    PaintAll();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& t : texts) out.push_back(t.text);
    return out;
  }
  // Returns the first match in drawing order, or null if the text was not drawn. The pointer leads
  // into texts, so the next Paint makes it invalid.
  const IGraphics::DrawnText* Find(const std::string& text) const {
    for (const auto& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  }
  std::vector<IGraphics::DrawnText> texts;
};

// Sets only the caption, the empty text and their style. Scale and zone colours stay as the
// constructor leaves them, and the tests count on 6 to -60 dB with red, yellow, green, blue and
// dark blue from the top.
IMeterControl* DefaultBar(Fixture& f) {
  auto* m = f.Add(new IMeterControl(f.plug, kBar, 205, 0));
  const std::string caption = "SL", empty = "---";
  m->SetLabelStyle(IColor(255, 126, 129, 132), 15, &caption, 13, &empty);
  return m;
}

TEST(MeterDrawTest, BarAtMinus12LightsZones5And4Only) {
  Fixture f;
  auto* m = DefaultBar(f);
  ASSERT_EQ(m->mBodyRect, IRECT(376, kBodyTop, 408, kBodyBottom));
  // -12 dB is 48 dB above the minimum: 48/66 x 308 = 224 rows, so the level ends at row 179,
  // exactly on the split between zones 4 and 3. The two -144.1 arguments are peak and hold without
  // a reading.
  m->SetLevels(-12.0, -144.1, -144.1, false, false);
  f.Paint();
  // Zone edges (rows): 1 -> 95, 10/11 -> 123, 9/11 -> 151, 8/11 -> 179 (or 180), 6/11 -> 235.
  EXPECT_EQ(f.At(390, 300), Opaque(0, 0, 128)) << "zone 5 lit";
  // The split at -24 dB lies 36/66 x 308 = 168 rows up, at row 235, so this is the row next to the
  // edge on the zone 5 side.
  EXPECT_EQ(f.At(390, 236), Opaque(0, 0, 128));
  EXPECT_EQ(f.At(390, 200), Opaque(0, 0, 255)) << "zone 4 lit up to the level on its top edge";
  // Row 181 keeps clear of rows 179 and 180, where the rounding of the edge could decide the
  // colour.
  EXPECT_EQ(f.At(390, 181), Opaque(0, 0, 255));
  EXPECT_EQ(f.At(390, 165), Dim(0, 255, 0)) << "zone 3 unlit";
  EXPECT_EQ(f.At(390, 140), Dim(255, 255, 0)) << "zone 2 unlit";
  EXPECT_EQ(f.At(390, 100), Dim(255, 0, 0)) << "zone 1 unlit";
}

TEST(MeterDrawTest, BarAtMinus3LightsZone2UpToTheLevel) {
  Fixture f;
  auto* m = DefaultBar(f);
  m->SetLevels(-3.0, -144.1, -144.1, false, false);
  f.Paint();
  // -3 dB: 57/66 of 308 = 266 rows above the bottom, row 137.
  EXPECT_EQ(f.At(390, 165), Opaque(0, 255, 0)) << "zone 3 lit in full";
  // The -6 split lies 54/66 x 308 = 252 rows up, at row 151, so rows 145 and 139 are above the
  // split and still below the level's row 137.
  EXPECT_EQ(f.At(390, 145), Opaque(255, 255, 0)) << "zone 2 lit from the -6 split";
  EXPECT_EQ(f.At(390, 139), Opaque(255, 255, 0));
  EXPECT_EQ(f.At(390, 134), Dim(255, 255, 0)) << "zone 2 above the level";
  EXPECT_EQ(f.At(390, 110), Dim(255, 0, 0));
}

TEST(MeterDrawTest, SplitsOutOfOrderLeaveNoRowUnpainted) {
  Fixture f;
  auto* m = DefaultBar(f);
  // The default splits in reverse, so that each zone's upper limit lies below its lower one.
  const double rising[4] = {-24.0, -12.0, -6.0, 0.0};
  m->SetScale(0.0, 6.0, rising, -60.0);
  m->SetLevels(-3.0, -144.1, -144.1, false, false);
  f.Paint();
  // Unlit zones are painted too, at alpha 32, so a pixel of 0 can only be a row that no zone
  // covered.
  for (int y = kBodyTop; y < kBodyBottom; ++y) EXPECT_NE(f.At(390, y), 0u) << "row " << y;
}

TEST(MeterDrawTest, LevelsOutsideTheScaleOrWithoutANumber) {
  struct Case {
    double level;
    bool litAtTop;
    bool litAtBottom;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // 12 dB is above the maximum and fills the bar to the top; -70, -144, minus infinity and NaN
  // must all leave it unlit.
  for (const Case& c : {Case{12.0, true, true}, Case{-70.0, false, false}, Case{nan, false, false},
                        Case{-inf, false, false}, Case{-144.0, false, false}}) {
    Fixture f;
    auto* m = DefaultBar(f);
    m->SetLevels(c.level, c.level, c.level, false, false);
    f.Paint();
    // Two truth values are compared: the row must have the lit colour exactly when the case says
    // so. One row inside the top is still zone 1, which reaches down to row 123, and the last body
    // row is zone 5.
    EXPECT_EQ(f.At(390, kBodyTop + 1) == Opaque(255, 0, 0), c.litAtTop) << c.level;
    EXPECT_EQ(f.At(390, kBodyBottom - 1) == Opaque(0, 0, 128), c.litAtBottom) << c.level;
    // Not being lit is not enough: the row must show the dim zone colour, which proves that the
    // background was drawn for NaN and infinity as well.
    if (!c.litAtBottom) {
      EXPECT_EQ(f.At(390, kBodyBottom - 1), Dim(0, 0, 128)) << c.level;
    }
  }
}

TEST(MeterDrawTest, PeakLineIsOnePixelWithItsLevelAboveIt) {
  Fixture f;
  auto* m = DefaultBar(f);
  m->SetLevels(-30.0, -20.0, -144.1, false, false);
  f.Paint();
  // -20 dB: 40/66 of 308 = 186.67 -> 186 rows above the bottom: row 217, inside unlit zone 4.
  const kvimg::Pixel grey = Opaque(127, 127, 127);
  EXPECT_EQ(f.At(390, 217), grey);
  // The rows on both sides keep the unlit zone colour, which proves that the line is one row
  // thick.
  EXPECT_EQ(f.At(390, 216), Dim(0, 0, 255));
  EXPECT_EQ(f.At(390, 218), Dim(0, 0, 255));
  // The value text of this bar reads -30.0, so a text of -20.0 can only belong to the peak line.
  const IGraphics::DrawnText* peak = f.Find("-20.0");
  ASSERT_NE(peak, nullptr);
  // The box is one row high like the line itself, moved up by the value size of 13: rows 204 to
  // 205.
  EXPECT_EQ(peak->rect, IRECT(376, 217 - 13, 408, 218 - 13)) << "value-size rows above the line";
  EXPECT_EQ(peak->colour, ColorWhite);
}

TEST(MeterDrawTest, NoPeakLevelPutsTheLineBelowTheBodyWithoutText) {
  Fixture f;
  auto* m = DefaultBar(f);
  // SetLevels is not called, so the bar is painted with the levels it was constructed with, which
  // must count as no reading.
  m->SetScale(0.0, 6.0, kDefaultSplits, -60.0);
  f.Paint();
  // The bottom is exclusive, so row 403 is the first one outside the body; a line there covers no
  // zone.
  EXPECT_EQ(f.At(390, kBodyBottom), Opaque(127, 127, 127)) << "the row just below the body";
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"SL", "---"}));
}

TEST(MeterDrawTest, ValueTexts) {
  struct Case {
    double level, hold, offset;
    bool showHold;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The printed number is the level minus the offset, with a plus sign above zero: -20 - (-23)
  // gives +3.0. With showHold the hold value is printed instead, unless the level itself has no
  // reading, as with -200 and a hold of 1.5. The limit belongs to the empty side: -143.9 is
  // printed, -144.0 is not.
  const Case cases[] = {
      {-143.9, -144.1, 0.0, false, "-143.9"}, {-144.0, -144.1, 0.0, false, "---"},
      {0.0, -144.1, 0.0, false, "0.0"},       {0.1, -144.1, 0.0, false, "+0.1"},
      {-23.0, -144.1, -23.0, false, "0.0"},   {-20.0, -144.1, -23.0, false, "+3.0"},
      {-2.0, 1.5, 0.0, true, "+1.5"},         {nan, -144.1, 0.0, false, "---"},
      {-2.0, nan, 0.0, true, "---"},          {-200.0, 1.5, 0.0, true, "---"},
  };
  for (const Case& c : cases) {
    Fixture f;
    auto* m = DefaultBar(f);
    m->SetScale(c.offset, 6.0, kDefaultSplits, -60.0);
    // The peak stays at -144.1 in each case so that no peak text is drawn; the count of two texts
    // below depends on it.
    m->SetLevels(c.level, -144.1, c.hold, c.showHold, false);
    f.Paint();
    const IGraphics::DrawnText* t = f.Find(c.text);
    ASSERT_NE(t, nullptr) << c.text;
    EXPECT_EQ(t->rect, m->mValueRect) << c.text;
    EXPECT_EQ(f.texts.size(), 2u) << c.text << ": caption and value, no peak text";
  }
}

TEST(MeterDrawTest, OverLampLitInTheLampColourOnly) {
  Fixture f;
  auto* m = DefaultBar(f);
  // With all five zones in one colour, the lamp's green cannot be confused with a zone.
  const IColor zones[5] = {ColorRed, ColorRed, ColorRed, ColorRed, ColorRed};
  m->SetColors(IColor(255, 10, 200, 30), zones, ColorWhite);
  m->SetScale(0.0, 6.0, kDefaultSplits, -60.0);
  // Lamp rows: 64 + 17 = 81 to 81 + 8.
  f.Paint();
  // An unlit lamp leaves its rectangle untouched, unlike an unlit zone, which is painted dim.
  EXPECT_EQ(f.PaintedIn(m->mLedRect), 0);
  m->SetLevels(-10.0, -10.0, -10.0, false, true);
  f.Paint();
  EXPECT_EQ(m->mLedRect, IRECT(376, 81, 408, 89));
  EXPECT_EQ(f.At(390, 81), Opaque(10, 200, 30));
  // Row 88 is the last lamp row, since the rectangle's bottom of 89 is exclusive.
  EXPECT_EQ(f.At(390, 88), Opaque(10, 200, 30));
}

TEST(MeterDrawTest, AClickSendsTheBarsCommandOnce) {
  // A negative command stands for a bar that sends nothing when clicked, yet it must still ask for
  // a redraw.
  for (int command : {205, 206, 209, -1}) {
    Fixture f;
    auto* m = f.Add(new IMeterControl(f.plug, kBar, command, 0));
    f.PaintAll();
    IMouseMod mod;
    mod.left = true;
    f.graphics->HandleMouseDown(390, 300, &mod);
    // Press and release both reach the bar, and the list below must still hold its command a
    // single time.
    f.graphics->HandleMouseUp(390, 300, &mod);
    std::vector<int> sent;
    for (const auto& c : f.plug->mChanges) sent.push_back(c.idx);
    EXPECT_EQ(sent, command < 0 ? std::vector<int>{} : std::vector<int>{command});
    EXPECT_TRUE(m->mRedraw || m->mDirty) << "a click always asks for a redraw";
  }
}

TEST(MeterDrawTest, BarWithoutRangeDrawsAnEmptyBody) {
  // Maximum and minimum that round to the same whole decibel: no zones, no lines.
  Fixture f;
  auto* m = DefaultBar(f);
  m->SetScale(0.0, -10.2, kDefaultSplits, -9.8);
  // Both limits round to -10. The test is about a range of exactly zero, so it stops here if the
  // rounding ever gives anything else.
  ASSERT_EQ(m->mRange, 0.0);
  m->SetLevels(-10.0, -10.0, -10.0, false, false);
  f.Paint();
  EXPECT_EQ(f.PaintedIn(m->mBodyRect), 0);
  EXPECT_NE(f.Find("-10.0"), nullptr) << "the value is still printed";
}

TEST(MeterDrawTest, BarWithoutHeightDrawsOnlyItsTexts) {
  Fixture f;
  // Top and bottom are both 10, so the body has no rows to share out between zones.
  auto* flat = f.Add(new IMeterControl(f.plug, IRECT(10, 10, 30, 10), -1, 0));
  flat->SetLevels(-10.0, -10.0, -10.0, false, true);
  f.Paint();
  // SetLabelStyle is not called, so the caption is the bar's default text, xxx. The peak of -10
  // adds no second number, because there is no body to place its line in.
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"xxx", "-10.0"}));
  // Black text and untouched pixels both have a red part of 0, so one comparison covers both.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      EXPECT_EQ(kvimg::WordR(f.At(x, y)), 0)
          << "only black text, no zone colour: " << x << "," << y;
}

TEST(MeterDrawTest, NarrowBarTextsStayInsideItsPaintBounds) {
  Fixture f;
  auto* m = f.Add(new IMeterControl(f.plug, IRECT(544, 64, 560, 418), 209, 0));
  const std::string caption = "LFE", empty = "---";
  m->SetLabelStyle(IColor(255, 126, 129, 132), 12, &caption, 9, &empty);
  // The value comes from the hold, and -143.9 is just above the empty limit, so it prints as six
  // characters on a bar 16 pixels wide. The peak adds a second number.
  m->SetLevels(-143.9, -0.1, -143.9, true, false);
  f.Paint();
  const IRECT bounds = m->PaintBounds(f.graphics);
  EXPECT_LT(bounds.left, m->mRECT.left) << "the texts are wider than the bar";
  // Proves first that something is drawn beyond the bar; without it, the zero count for the paint
  // bounds could hold merely because the texts fitted.
  EXPECT_GT(f.PaintedOutside(m->mRECT), 0);
  EXPECT_EQ(f.PaintedOutside(bounds), 0);
}

// Sixty refreshes of a narrow bar and of a scale whose labels reach beyond their rectangles
// leave the editor as one whole paint does: nothing is drawn twice without the background
// beneath it painted again (a label would darken or trail).
TEST(MeterDrawTest, RefreshesLeaveNoTrailsOutsideTheRectangles) {
  Fixture f;
  const IColor grey(255, 40, 40, 40);
  // The opaque panel is the background that has to be painted again beneath texts reaching outside
  // their control.
  f.graphics->AddBackgroundPanel(&grey);
  auto* scale = f.Add(new IMeterScaleControl(f.plug, IRECT(536, 96, 784, 402), 0));
  auto* bar = f.Add(new IMeterControl(f.plug, IRECT(544, 64, 560, 418), 209, 0));
  const std::string caption = "LFE", empty = "---";
  bar->SetLabelStyle(IColor(255, 126, 129, 132), 12, &caption, 9, &empty);
  // Nothing below reads the log, so it is switched off rather than left to grow through sixty
  // refreshes.
  f.graphics->mTextLog = nullptr;
  f.PaintAll();
  for (int i = 0; i < 60; ++i) {
    const double level = -59.0 + i;
    // Every other refresh prints the wide -143.9 and the next a shorter level, so remains of the
    // longer text would show at the sides. The lamp is lit in one refresh out of three.
    bar->SetLevels(level, level + 1.0, i % 2 ? -143.9 : level, true, i % 3 == 0);
    // i is a multiple of 10 here, so the maximum falls in whole steps from 6 to 1 and i % 4
    // alternates between modes 0 and 2, which changes the set of labels each time.
    if (i % 10 == 0) scale->SetScale(0.0, 6.0 - i / 10, -60.0, i % 4);
    f.graphics->Tick();
  }
  // The same state painted once, whole.
  const kvimg::Bitmap& refreshed = *f.graphics->GetDrawBitmap();
  // The refreshed picture is copied because PaintAll draws over the same buffer.
  std::vector<kvimg::Pixel> after;
  for (int y = 0; y < refreshed.Height(); ++y)
    for (int x = 0; x < refreshed.Width(); ++x) after.push_back(refreshed.At(x, y));
  f.PaintAll();
  // Differences are summed so that a failure reports one count instead of a message for each
  // pixel.
  int differing = 0;
  for (int y = 0; y < refreshed.Height(); ++y)
    for (int x = 0; x < refreshed.Width(); ++x)
      differing += after[static_cast<std::size_t>(y * refreshed.Width() + x)] != refreshed.At(x, y);
  EXPECT_EQ(differing, 0);
}

// A bar that changes at every refresh, over a scale and a panel, in one editor painted by the
// draw cycle (its body copied from its unlit and lit looks once the pixels beneath it are
// kept) and in a second one painted whole: the same pixels after every refresh, with opaque
// and translucent zone colours, zones out of order (filled, not copied) and the colours and
// the scale changed on the way, and the bar's colours alone; and with a label over the bar.
TEST(MeterDrawTest, RefreshedBarsLookAsWhenPaintedWhole) {
  struct Case {
    const char* what;
    int litAlpha;
    double splits[4];
    bool label;  // a translucent label over the bar's body, above it in the list
  };
  // The cases differ in what the draw cycle may reuse: opaque zones, zones that let the backdrop
  // through, splits in no usable order, and a translucent control above the bar that has to be
  // blended again after it.
  const Case cases[] = {{"opaque zones", 255, {0.0, -6.0, -12.0, -24.0}, false},
                        {"translucent zones", 150, {0.0, -6.0, -12.0, -24.0}, false},
                        {"zones out of order", 255, {-12.0, 0.0, -30.0, -6.0}, false},
                        {"a label over the bar", 255, {0.0, -6.0, -12.0, -24.0}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct Editor {
      ControlsFixture f{kScale.right, kBar.bottom};
      IMeterControl* bar = nullptr;
      IMeterScaleControl* scale = nullptr;
    } inc, whole;
    // Both editors get the same controls in the same order, panel, scale, bar and label. The order
    // decides what lies on top, so any difference in pixels must come from the way of painting.
    for (Editor* e : {&inc, &whole}) {
      const IColor grey(255, 40, 40, 40);
      e->f.graphics->AddBackgroundPanel(&grey);
      e->scale = e->f.Add(new IMeterScaleControl(e->f.plug, kScale, 0));
      e->bar = e->f.Add(new IMeterControl(e->f.plug, kBar, 205, 0));
      const std::string caption = "SL", empty = "---";
      e->bar->SetLabelStyle(IColor(255, 126, 129, 132), 15, &caption, 13, &empty);
      if (c.label)
        e->f.Add(new IPanelControl(e->f.plug, IRECTResize(kBar.left - 4, 200, kBar.W() + 8, 30),
                                   IColor(120, 255, 255, 255)));
    }
    inc.f.PaintAll();
    for (int i = 0; i < 45; ++i) {
      // The level climbs from -70, below the scale, to 9.3 at i = 44, above the maximum, which is
      // 4 by then. The small i % 3 part keeps the steps uneven.
      const double level = -70.0 + 1.8 * i + (i % 3) * 0.05;
      for (Editor* e : {&inc, &whole}) {
        // At i = 0, 15 and 30 the maximum becomes 6, 5 and 4. As i is part of the colours, each
        // change brings new ones and looks kept from before no longer fit.
        if (i % 15 == 0) {
          IColor zones[5];
          for (int k = 0; k < 5; ++k) zones[k] = IColor(c.litAlpha, 40 * k + i, 200 - 30 * k, 90);
          e->bar->SetColors(ColorRed, zones, ColorWhite);
          e->bar->SetScale(0.0, 6.0 - i / 15, c.splits, -60.0);
          e->scale->SetScale(0.0, 6.0 - i / 15, -60.0, 0);
        } else if (i % 15 == 7) {
          // The bar's colours alone, painted over its kept backdrop.
          IColor zones[5];
          for (int k = 0; k < 5; ++k) zones[k] = IColor(c.litAlpha, 90, 30 * k + i, 200 - 20 * k);
          e->bar->SetColors(ColorRed, zones, ColorWhite);
        }
        // Hold and level take turns as the printed value, and the lamp lights once the level is
        // above -3 dB, so texts and lamp change along with the body.
        e->bar->SetLevels(level, level + 2.0, level - 1.0, i % 2 == 0, level > -3.0);
      }
      // One Tick repaints what has changed in the first editor, while the second is painted in
      // full from the same state.
      inc.f.graphics->Tick();
      painttest::PaintWhole(whole.f.graphics);
      // Whole rows are compared byte by byte, alpha included, and the first differing row ends the
      // test with its refresh and row number.
      const kvimg::Bitmap* a = inc.f.graphics->GetDrawBitmap();
      const kvimg::Bitmap* b = whole.f.graphics->GetDrawBitmap();
      for (int y = 0; y < a->Height(); ++y)
        ASSERT_EQ(std::memcmp(a->Row(y), b->Row(y), sizeof(kvimg::Pixel) * a->Width()), 0)
            << "refresh " << i << ", row " << y;
    }
  }
}

// ---- The dynamics bar ----

IDynaMeterControl* DefaultDyna(Fixture& f) {
  auto* d = f.Add(new IDynaMeterControl(f.plug, kBar, 0));
  const std::string caption = "PLR", empty = "---";
  d->SetLabelStyle(IColor(255, 126, 129, 132), 15, &caption, 13, &empty);
  // In order: the range band and, dimmed, the background; the high ratio; the low ratio; the
  // markers. The plain values make a mixed band colour easy to work out.
  d->SetColors(IColor(255, 0, 0, 200), IColor(255, 200, 0, 0), IColor(255, 0, 200, 0), ColorWhite);
  // The same limits as the default bar, so the row numbers worked out for the level bar hold here
  // too.
  d->SetScale(0.0, 6.0, -60.0);
  return d;
}

TEST(MeterDrawTest, RatioWeightByRatioAndTarget) {
  struct Case {
    double ratio, target, weight;
  };
  // The cases agree with ratio / target - 0.5 held within 0..1: 12/8 gives 1, 8/8 gives 0.5, and
  // 3/8 gives -0.125, hence 0. A target of zero or below must give 1 instead of being divided by.
  for (const Case& c :
       {Case{12.0, 8.0, 1.0}, Case{8.0, 8.0, 0.5}, Case{3.0, 8.0, 0.0}, Case{4.0, 8.0, 0.0},
        Case{20.0, 8.0, 1.0}, Case{5.0, 0.0, 1.0}, Case{5.0, -2.0, 1.0}}) {
    EXPECT_DOUBLE_EQ(IDynaMeterControl::RatioWeight(c.ratio, c.target), c.weight)
        << c.ratio << " / " << c.target;
  }
}

TEST(MeterDrawTest, RatioBandColourMarkersAndLabels) {
  struct Case {
    double ratio;
    kvimg::Pixel band;
  };
  // Ratio 12 takes the high colour, 3 the low one, 8 the even mix (100, 100, 0).
  for (const Case& c : {Case{12.0, Opaque(200, 0, 0)}, Case{3.0, Opaque(0, 200, 0)},
                        Case{8.0, Opaque(100, 100, 0)}}) {
    Fixture f;
    auto* d = DefaultDyna(f);
    // The outer markers stand half the target away from the centre: 8 / 2 = 4 dB around -20 gives
    // -16 and -24, labelled 4.0 and -4.0.
    d->SetValues(c.ratio, 0.0, 8.0, -20.0, IDynaMeterControl::kModePLR, true);
    f.Paint();
    // Centre -20 dB at row 217; the band reaches 1.5 dB either way at least (7 rows per dB).
    EXPECT_EQ(f.At(390, 212), c.band) << c.ratio;
    EXPECT_EQ(f.At(390, 217), Opaque(255, 255, 255)) << "centre marker";
    // Markers at -16 (p 44/66: 205.33 -> row 198) and -24 (p 36/66: 168 -> row 235).
    EXPECT_EQ(f.At(390, 198), Opaque(255, 255, 255));
    // The lower marker fills row 235, so its label box ends at the exclusive row 236 and shares
    // that row with it.
    EXPECT_EQ(f.At(390, 235), Opaque(255, 255, 255));
    const IGraphics::DrawnText* upper = f.Find("4.0");
    const IGraphics::DrawnText* lower = f.Find("-4.0");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->rect, IRECT(376, 198, 408, 198 + 13)) << "just below the upper marker";
    EXPECT_EQ(lower->rect, IRECT(376, 236 - 13, 408, 236)) << "just above the lower marker";
  }
}

TEST(MeterDrawTest, DynamicsTexts) {
  struct Case {
    double low, high, target;
    int mode;
    bool valid;
    std::vector<std::string> texts;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Range mode prints the high level, the low level and their difference, -22 - (-30) = +8.0;
  // equal levels leave just 0.0. The ratio modes print half the target both ways, then the ratio,
  // and a NaN ratio keeps the two labels. Invalid values or an unknown mode leave the caption
  // alone.
  const Case cases[] = {
      {-30.0, -22.0, 0.0, IDynaMeterControl::kModeRange, true, {"PLR", "-22.0", "-30.0", "+8.0"}},
      {-25.0, -25.0, 0.0, IDynaMeterControl::kModeRange, true, {"PLR", "0.0"}},
      {-144.0, -144.0, 0.0, IDynaMeterControl::kModeRange, true, {"PLR", "0.0"}},
      {0.0, 0.0, 8.0, IDynaMeterControl::kModePSR, true, {"PLR", "4.0", "-4.0", "0.0"}},
      {-0.7, 0.0, 8.0, IDynaMeterControl::kModePLR, true, {"PLR", "4.0", "-4.0", "-0.7"}},
      {nan, 0.0, 8.0, IDynaMeterControl::kModePLR, true, {"PLR", "4.0", "-4.0", "---"}},
      {12.0, 0.0, 8.0, IDynaMeterControl::kModePLR, false, {"PLR"}},
      {12.0, 0.0, 8.0, 3, true, {"PLR"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    auto* d = DefaultDyna(f);
    d->SetValues(c.low, c.high, c.target, -20.0, c.mode, c.valid);
    f.Paint();
    EXPECT_EQ(f.Texts(), c.texts) << c.low << " mode " << c.mode;
  }
}

TEST(MeterDrawTest, RangeBandSpansTheRange) {
  Fixture f;
  auto* d = DefaultDyna(f);
  // The centre argument of 0 dB would be at row 123, far above the band; in range mode the two
  // levels alone place it.
  d->SetValues(-30.0, -22.0, 0.0, 0.0, IDynaMeterControl::kModeRange, true);
  f.Paint();
  // -22: 38/66 of 308 = 177.33 -> row 226; -30: 30/66 -> 140 -> row 263.
  EXPECT_EQ(f.At(390, 240), Opaque(0, 0, 200));
  // The band includes the high level's row and excludes the low level's: rows 226 to 262 are
  // filled, and 263 is background again.
  EXPECT_EQ(f.At(390, 226), Opaque(0, 0, 200));
  EXPECT_EQ(f.At(390, 225), Dim(0, 0, 200)) << "background above the band";
  EXPECT_EQ(f.At(390, 263), Dim(0, 0, 200)) << "background from the low level down";
  EXPECT_EQ(f.Find("-22.0")->rect, IRECT(376, 226, 408, 226 + 13)) << "inside the band's top";
  EXPECT_EQ(f.Find("-30.0")->rect, IRECT(376, 263 - 13, 408, 263)) << "inside its bottom";
}

TEST(MeterDrawTest, DynamicsBarWithoutRangeShowsNoBand) {
  Fixture f;
  auto* d = DefaultDyna(f);
  // Equal limits give a range of zero, so no level can be turned into a row; the background and
  // the value text must still appear.
  d->SetScale(0.0, -10.0, -10.0);
  d->SetValues(10.0, 0.0, 0.0, -10.0, IDynaMeterControl::kModePLR, true);
  f.Paint();
  EXPECT_EQ(f.At(390, 300), Dim(0, 0, 200)) << "background only";
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"PLR", "+10.0"}));
}

// ---- The meter scale ----

std::vector<std::string> Labels(std::initializer_list<double> levels) {
  std::vector<std::string> out;
  char text[16];
  for (double d : levels) {
    // Zero takes the format without a sign, so it is expected as 0.0 and never as +0.0.
    std::snprintf(text, sizeof text, d > 0 ? "+%.1f" : "%.1f", d);
    out.push_back(text);
  }
  return out;
}

TEST(MeterDrawTest, ScaleLabelsByModeAndRange) {
  struct Case {
    const char* name;
    double max, min;
    int mode;
    std::vector<std::string> labels;  // in drawing order, the unit last
  };
  auto with = [](std::vector<std::string> v, const char* unit) {
    v.push_back(unit);
    return v;
  };
  // Mode 0 draws the inner labels first, then maximum, minimum and 0, the last one left out when 0
  // is off the scale. The step grows with the range: 3 dB up to 44, 6 dB at 45, 12 dB at 66. Inner
  // labels close to an end are dropped, such as -42 above -44. Modes 1 to 3 have their own lists
  // and do not label the ends.
  const Case cases[] = {
      {"Std 66", 6, -60, 0, with(Labels({-12, -24, -36, -48, 6, -60, 0}), "LUFS")},
      {"Std 44", 0, -44, 0,
       with(Labels({-3, -6, -9, -12, -15, -18, -21, -24, -27, -30, -33, -36, -39, 0, -44, 0}),
            "LUFS")},
      {"Std 45", 0, -45, 0, with(Labels({-6, -12, -18, -24, -30, -36, 0, -45, 0}), "LUFS")},
      {"Std below zero", -10, -40, 0,
       with(Labels({-15, -18, -21, -24, -27, -30, -33, -36, -10, -40}), "LUFS")},
      {"EBU", 6, -60, 1, with(Labels({6, 3, 0, -3, -6, -9, -18, -23, -27, -36, -45, -54}), "LUFS")},
      {"BS1770", 6, -60, 2,
       with(Labels({6, 3, 0, -3, -6, -9, -18, -24, -27, -36, -45, -54}), "LUFS")},
      {"K-System", 6, -60, 3,
       with(Labels({4, 0, -4, -8, -12, -16, -20, -24, -28, -32, -36, -40, -44}), "LUFS")},
      {"mode 7", 6, -60, 7, {"LUFS"}},
      {"no range", -10.2, -9.8, 0, {"LUFS"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    auto* s = f.Add(new IMeterScaleControl(f.plug, kScale, 0));
    const std::string unit = "LUFS";
    s->SetLabelStyle(10, IColor(255, 126, 129, 132), IColor(128, 126, 129, 132),
                     IColor(64, 126, 129, 132), IColor(32, 126, 129, 132), &unit);
    s->SetScale(0.0, c.max, c.min, c.mode);
    f.Paint();
    EXPECT_EQ(f.Texts(), c.labels) << c.name;
    // A list holding just the unit marks the cases without a scale. The unit is drawn outside
    // kScale, so the rectangle must stay empty.
    if (c.labels.size() == 1) {
      EXPECT_EQ(f.PaintedIn(kScale), 0) << c.name << ": no ticks";
    }
  }
}

TEST(MeterDrawTest, ScaleLabelAndUnitBoxesAndTickRows) {
  Fixture f;
  // No style or scale is set, so this also pins the defaults: labels of size 10, the unit dBFS and
  // a scale from 6 to -60.
  auto* s = f.Add(new IMeterScaleControl(f.plug, kScale, 0));
  f.Paint();
  // -12 dB: 48/66 of 306 = 222.5 -> row 180; label 10 high centred on it, right edge at 366.
  EXPECT_EQ(f.Find("-12.0")->rect, IRECT(368 - 30 - 2, 175, 366, 180));
  // The unit shares the labels' columns, 30 wide with a gap of 2 to the scale's left edge, and
  // starts 5 rows below its bottom.
  EXPECT_EQ(f.Find("dBFS")->rect, IRECT(336, 402 + 5, 366, 402 + 5 + 15));
  // Unlabelled ticks every 6 dB: -6 at row 152 (250.4 rows up); -3 (row 138) has none.
  EXPECT_NE(f.At(450, 152), 0u);
  // -3 dB lies 57/66 x 306 = 264.3 rows up, at row 138. Column 450 is well inside the scale, so no
  // label can reach the probe.
  EXPECT_EQ(f.At(450, 138), 0u);
  EXPECT_EQ(f.PaintedOutside(s->PaintBounds(f.graphics)), 0);
  EXPECT_LT(s->PaintBounds(f.graphics).left, 368 - 20) << "the labels lie left of the scale";
}

}  // namespace
