// The click buttons, the image switches and the set-up tabs: what a click sends, what it shows
// and what degenerate sizes do.
#include <gtest/gtest.h>

#include "controls/buttons/IBitmapControlClick.h"
#include "controls/buttons/IBitmapControlClickNew_SVG1.h"
#include "controls/buttons/IControlClick.h"
#include "controls/buttons/IRadioButtonsControl7_SVG1.h"
#include "controls/buttons/ISwitchControl_Ext.h"
#include "controls/kit/StyleSet.h"
#include "tests/support/ControlsTestPlug.h"

namespace {

// The commands (ids at or beyond the parameter count) the plug-in received.
std::vector<int> Commands(const ControlsTestPlug& p) {
  std::vector<int> ids;
  for (const auto& c : p.mChanges)
    if (c.idx >= ControlsTestPlug::kNumParams) ids.push_back(c.idx);
  return ids;
}

// A strip of `frames` stacked frames of 10 x 10 at GUI scale 1.0 (30 x 30 each, stored at 3x).
IImage Strip(int frames) {
  IImage image;
  image.W = 30;
  image.H = 30 * frames;
  image.N = frames;
  image.mScaleX = image.mScaleY = 3.0;
  return image;
}

// One layer of plain boxes, one colour per state.
IStyleSet Boxes(std::initializer_list<IColor> states) {
  IStyleSet set;
  set.mLayers.resize(1);
  for (const IColor& c : states)
    AddRoundRectStyle(set.mLayers[0].mEntries, c, 0, false, c, 0, false, c, 0, 0);
  set.mNumStates = static_cast<int>(states.size());
  return set;
}

}  // namespace

TEST(ButtonsTest, APushButtonSendsOnMouseDownAndShowsPushedUntilTheRelease) {
  ControlsFixture f;
  IStyleSet look = Boxes({ColorRed, ColorGreen});
  auto* b = f.Add(new IBitmapControlClickNew_SVG1(f.plug, IRECT(10, 10, 40, 30), &look, 200));
  f.graphics->Tick();
  IMouseMod mod(true);
  f.graphics->HandleMouseDown(20, 20, &mod);
  EXPECT_EQ(Commands(*f.plug), std::vector<int>{200});
  EXPECT_EQ(b->mValue, 1.0);
  // The pushed look shows at the next tick, without anything else asking for a paint.
  ASSERT_TRUE(f.graphics->Tick());
  EXPECT_EQ(f.graphics->mScreen.At(20, 20), ColorWord(ColorGreen));
  f.graphics->HandleMouseDrag(200, 150, &mod);
  f.graphics->HandleMouseUp(200, 150, &mod);  // released outside: still released
  EXPECT_EQ(b->mValue, 0.0);
  ASSERT_TRUE(f.graphics->Tick());
  EXPECT_EQ(f.graphics->mScreen.At(20, 20), ColorWord(ColorRed));
  EXPECT_EQ(Commands(*f.plug).size(), 1u);
  // Without a command it still pushes, and sends nothing.
  IBitmapControlClickNew_SVG1 silent(f.plug, IRECT(0, 0, 10, 10), &look, -1);
  silent.HandleMouseDown(5, 5, &mod);
  EXPECT_EQ(silent.mValue, 1.0);
  EXPECT_EQ(Commands(*f.plug).size(), 1u);
}

TEST(ButtonsTest, ClickAreasAndImageButtonsSendOncePerDoubleClick) {
  ControlsFixture f;
  auto* area = f.Add(new IControlClick(f.plug, IRECT(0, 0, 50, 50), 204));
  IImage two = Strip(2);
  auto* reset = f.Add(new IBitmapControlClick(f.plug, 100, 0, &two, 193));
  EXPECT_EQ(reset->mRECT, IRECT(100, 0, 110, 10));
  IMouseMod mod(true);
  for (IControl* c : {static_cast<IControl*>(area), static_cast<IControl*>(reset)}) {
    const int x = c->mRECT.left + 2, y = c->mRECT.top + 2;
    f.graphics->HandleMouseDown(x, y, &mod);
    f.graphics->HandleMouseUp(x, y, &mod);
    f.graphics->HandleDoubleClick(x, y, &mod);
    f.graphics->HandleMouseUp(x, y, &mod);
  }
  EXPECT_EQ(Commands(*f.plug), (std::vector<int>{204, 193}));
  reset->HandleMouseDown(101, 1, &mod);
  EXPECT_EQ(reset->CurrentFrame(), 2);
  reset->HandleMouseUp(101, 1, &mod);
  EXPECT_EQ(reset->CurrentFrame(), 1);
}

TEST(ButtonsTest, ImageSwitchesStepThroughTheirFrames) {
  ControlsFixture f;
  IImage three = Strip(3);
  auto* sw = f.Add(new ISwitchControl_Ext(f.plug, 0, 0, ControlsTestPlug::kSwitch, &three));
  EXPECT_EQ(sw->mParamIdx, ControlsTestPlug::kSwitch);
  IMouseMod mod(true);
  for (double expected : {0.5, 1.0, 0.0}) {
    sw->HandleMouseDown(1, 1, &mod);
    EXPECT_NEAR(sw->mValue, expected, 1e-12);
  }
  // A double click is a click and a second step.
  f.graphics->HandleMouseDown(1, 1, &mod);
  f.graphics->HandleDoubleClick(1, 1, &mod);
  EXPECT_NEAR(sw->mValue, 1.0, 1e-12);
  EXPECT_EQ(f.plug->mChanges.back().idx, ControlsTestPlug::kSwitch);

  // The layout switch sets its parameter itself and takes no second step.
  IImage two = Strip(2);
  auto* layout = f.Add(new ISwitchControl_Layout(f.plug, 20, 0, ControlsTestPlug::kMode, &two));
  const std::size_t before = f.plug->mChanges.size();
  f.graphics->HandleMouseDown(21, 1, &mod);
  f.graphics->HandleDoubleClick(21, 1, &mod);
  EXPECT_EQ(layout->mValue, 1.0);
  ASSERT_EQ(f.plug->mChanges.size(), before + 1);
  EXPECT_EQ(f.plug->GetParam(ControlsTestPlug::kMode)->mValue, 2.0);
  EXPECT_TRUE(layout->mRedraw);
}

TEST(ButtonsTest, TheSelectedTabShowsTheSecondEntryOfEachLayer) {
  ControlsFixture f(800, 100);
  IStyleSet look = Boxes({ColorRed, ColorGreen});
  IStyleSet single = Boxes({ColorBlue});  // one entry: shown for the selected tab too
  IStyleSet* looks[IRadioButtonsControl7_SVG1::kNumStyles] = {&look, &look, &look,  &look,
                                                              &look, &look, &single};
  auto* tabs = f.Add(
      new IRadioButtonsControl7_SVG1(f.plug, IRECT(0, 0, 700, 20), ControlsTestPlug::kPage, looks));
  tabs->mValue = 0.5;
  f.PaintAll();
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(f.graphics->GetDrawBitmap()->At(50 + 100 * i, 10),
              ColorWord(i == 3 ? ColorGreen : ColorRed))
        << i;
  EXPECT_EQ(f.graphics->GetDrawBitmap()->At(650, 10), ColorWord(ColorBlue));
  tabs->mValue = 1.0;
  f.PaintAll();
  EXPECT_EQ(f.graphics->GetDrawBitmap()->At(650, 10), ColorWord(ColorBlue));
}

TEST(ButtonsTest, ARowOfOneButtonAndAZeroWideRowDivideByNothing) {
  ControlsFixture f;
  IStyleSet look = Boxes({ColorRed, ColorGreen});
  IStyleSet* looks[IRadioButtonsControl7_SVG1::kNumStyles] = {&look, &look, &look, &look,
                                                              &look, &look, &look};
  auto* one = f.Add(new IRadioButtonsControl7_SVG1(f.plug, IRECT(10, 10, 110, 30),
                                                   ControlsTestPlug::kPage, looks));
  one->mNumButtons = 1;
  one->LayoutButtons();
  ASSERT_EQ(one->mButtonRects.size(), 1u);
  EXPECT_EQ(one->mButtonRects[0], IRECT(10, 10, 110, 30));
  IMouseMod mod(true);
  one->HandleMouseDown(50, 20, &mod);
  EXPECT_EQ(one->mValue, 0.0);
  EXPECT_EQ(one->SelectedButton(), 0);
  auto* flat = f.Add(new IRadioButtonsControl7_SVG1(f.plug, IRECT(10, 40, 10, 60),
                                                    ControlsTestPlug::kPage, looks));
  EXPECT_EQ(flat->mButtonRects[3], IRECT(10, 40, 10, 60));
  one->mNumButtons = 0;
  one->LayoutButtons();
  EXPECT_TRUE(one->mButtonRects.empty());
  one->HandleMouseDown(50, 20, &mod);  // sends the value it has
  f.PaintAll();                        // and draws nothing
  EXPECT_EQ(f.PaintedIn(IRECT(10, 10, 110, 30)), 0);
}
