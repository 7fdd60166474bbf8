// What the plug-in core writes into and reads from the custom controls: their starting
// fields, the text replacement rule, the frame of an image strip, and the switch, radio and
// meter behaviour it relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controls/buttons/IBitmapControlExt.h"
#include "controls/buttons/IBitmapControl_SVG1.h"
#include "controls/meters/IDynaMeterControl.h"
#include "controls/graph/IGraphControl.h"
#include "controls/meters/IMeterControl.h"
#include "controls/buttons/IRadioButtonsControl7_SVG1.h"
#include "controls/buttons/ISwitchControl_SVG1.h"
#include "controls/buttons/ITextControl_SVG1.h"
#include "history/HistoryList.h"
#include "controls/kit/StyleSet.h"
#include "tests/support/ControlsTestPlug.h"

// Controls built with new go through f.Add, which hands back the typed pointer for direct field
// checks, while controls that live on the stack are never added.
TEST(ControlStateTest, FieldsTheCoreWritesStartAtTheirRestValues) {
  ControlsFixture f;
  auto* meter = f.Add(new IMeterControl(f.plug, IRECT(10, 10, 30, 190), 205, 0));
  EXPECT_DOUBLE_EQ(meter->mLevel, -144.1);
  EXPECT_DOUBLE_EQ(meter->mPeakLevel, -144.1);
  EXPECT_DOUBLE_EQ(meter->mHoldLevel, -144.1);
  EXPECT_EQ(meter->mShowHold, 0);
  EXPECT_DOUBLE_EQ(meter->mOver, 0.0);
  // The 205 given to the constructor does not land in mParamIdx. It stays at -1, so the meter is
  // bound to no parameter.
  EXPECT_EQ(meter->mParamIdx, -1);

  auto* dyna = f.Add(new IDynaMeterControl(f.plug, IRECT(40, 10, 60, 190), 0));
  EXPECT_DOUBLE_EQ(dyna->mLow, 0.0);
  EXPECT_DOUBLE_EQ(dyna->mHigh, 0.0);
  EXPECT_DOUBLE_EQ(dyna->mTarget, 0.0);
  EXPECT_DOUBLE_EQ(dyna->mCenter, 0.0);
  EXPECT_EQ(dyna->mMode, 0);
  EXPECT_FALSE(dyna->mValid);

  HistoryList history(100), memory(100);
  auto* graph = f.Add(new IGraphControl(f.plug, IRECT(100, 10, 390, 190), 226, 1.0, 0, &history,
                                        &memory, &f.plug->mPlugLock));
  // Scroll 1 is the running state and both ends rest at 0. Calling SetScroll(0) is what fills them
  // from the record count.
  EXPECT_EQ(graph->View().Scroll(), 1);
  EXPECT_EQ(graph->View().FrozenEnd(), 0);
  EXPECT_EQ(graph->View().ViewEnd(), 0);
  EXPECT_FALSE(graph->View().Hover());
  // Pointers are compared here, not contents: the graph refers to the caller's lists, so these
  // must stay alive as long as it reads them.
  EXPECT_EQ(graph->HistoryShown(), &history);
  EXPECT_EQ(graph->MemoryShown(), &memory);
  EXPECT_EQ(graph->PlugMutex(), &f.plug->mPlugLock);
  EXPECT_EQ(graph->mParamIdx, -1);
  // Without an explicit mutex the graph uses the plug-in's.
  IGraphControl own(f.plug, IRECT(0, 0, 10, 10), 226, 1.0, 0, &history);
  EXPECT_EQ(own.PlugMutex(), &f.plug->mPlugLock);

  auto* text = f.Add(new ITextControl_SVG1(f.plug, IRECT(0, 0, 50, 20), nullptr, nullptr));
  // A null initial text is stored as the empty string, so mStr can be compared without a null
  // case.
  EXPECT_EQ(text->mStr, "");
  EXPECT_EQ(text->mParamIdx, -1);
}

TEST(ControlStateTest, GraphStopsAtTheRecordCountAndResetsToZero) {
  ControlsFixture f;
  HistoryList history(100);
  for (int i = 0; i < 7; ++i) history.Append(HistoryRecord{});
  auto* graph = f.Add(new IGraphControl(f.plug, IRECT(0, 0, 100, 100), 226, 1.0, 0, &history));
  // Stopping takes both ends from the list's count at this moment. Seven records were appended
  // before the call, so both become 7; records appended after it would not be in these numbers.
  graph->SetScroll(0);
  EXPECT_EQ(graph->View().Scroll(), 0);
  EXPECT_EQ(graph->View().FrozenEnd(), 7);
  EXPECT_EQ(graph->View().ViewEnd(), 7);
  IMouseMod mod;
  graph->HandleMouseUp(50, 50, &mod);  // the pointer let go over it: the readout shows
  // The flag is cleared first so that mDirty, checked at the end, can only have been set by
  // ResetView.
  graph->ClearDirty();
  graph->ResetView();
  // The ends return to 0 although the list still holds its seven records: the reset concerns the
  // view, not the history.
  EXPECT_EQ(graph->View().FrozenEnd(), 0);
  EXPECT_EQ(graph->View().ViewEnd(), 0);
  EXPECT_FALSE(graph->View().Hover());
  EXPECT_TRUE(graph->mDirty);
  // Being bound to no parameter, marking it dirty reaches nothing of the plug-in.
  EXPECT_TRUE(f.plug->mChanges.empty());
}

TEST(ControlStateTest, TextIsReplacedAndMarkedDirtyOnlyWhenItDiffers) {
  ControlsFixture f;
  auto* text = f.Add(new ITextControl_SVG1(f.plug, IRECT(0, 0, 50, 20), nullptr, "---"));
  // The flag is cleared before the first call, so that whatever it held after construction cannot
  // pass for an effect of SetText.
  text->ClearDirty();
  ASSERT_FALSE(text->mDirty);

  // SetText returns whether the text changed, and the dirty flag follows that answer. Repeating
  // the shown text costs no redraw.
  EXPECT_FALSE(text->SetText("---"));
  EXPECT_FALSE(text->mDirty);
  EXPECT_EQ(text->mStr, "---");

  EXPECT_TRUE(text->SetText("-23.0"));
  EXPECT_TRUE(text->mDirty);
  EXPECT_EQ(text->mStr, "-23.0");

  text->ClearDirty();
  EXPECT_FALSE(text->SetText("-23.0"));
  EXPECT_FALSE(text->mDirty);
  // A text that differs only after a common prefix, and the null text, count as changes.
  EXPECT_TRUE(text->SetText("-23.01"));
  // Null is taken as the empty string. Replacing "-23.01" by it is a change, but the SetText("")
  // further down is not, because the stored text is already empty.
  EXPECT_TRUE(text->SetText(nullptr));
  EXPECT_EQ(text->mStr, "");
  text->ClearDirty();
  EXPECT_FALSE(text->SetText(""));
  EXPECT_FALSE(text->mDirty);
  EXPECT_TRUE(f.plug->mChanges.empty());
}

// Frames count from 1. The expected numbers follow 1 + round(value * (frames - 1)), held within 1
// and the frame count. For 0.5 on 5 frames that is 1 + 2 = 3; for 0.49 on 2 frames, 0.49 rounds
// down to 0 and gives frame 1.
TEST(ControlStateTest, FrameOfAValue) {
  struct Case {
    double value;
    int frames;
    int frame;
  };
  // The odd rows fix the limits: values outside 0 to 1 stop at the first or last frame, zero
  // frames still give 1, NaN gives 1, and 1e300 must be limited before it becomes an int, which
  // could not hold it.
  const Case cases[] = {
      {0.0, 4, 1},         {1.0 / 3.0, 4, 2},  {2.0 / 3.0, 4, 3}, {1.0, 4, 4},
      {0.49, 2, 1},        {0.5, 2, 2},        {0.5, 5, 3},       {1.7, 4, 4},
      {-0.4, 4, 1},        {0.7, 1, 1},        {0.7, 0, 1},       {1e300, 4, 4},
      {std::numeric_limits<double>::quiet_NaN(), 4, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IBitmapControlExt::FrameForValue(c.value, c.frames), c.frame)
        << c.value << " on " << c.frames << " frames";
}

TEST(ControlStateTest, ImageStripControlTakesOneFrameAtGuiScaleOne) {
  ControlsFixture f;
  // A vertical strip of 4 frames stored at 3x: 60 x 240 pixels, so one frame is 20 x 20.
  kvimg::MemBitmap pixels(60, 240);
  IImage strip(&pixels, 4);
  strip.mScaleX = strip.mScaleY = 3.0;
  // The caller gives only the top left corner, and the size comes from the strip: 60 / 3 = 20 wide
  // and 240 / 4 / 3 = 20 high, so the rect ends at 25, 27.
  auto* led = f.Add(new IBitmapControlExt(f.plug, 5, 7, &strip, 0));
  EXPECT_EQ(led->mRECT, IRECT(5, 7, 25, 27));
  EXPECT_EQ(led->mOrigImage.N, 4);
  // The same strip with its frames side by side.
  IImage wide(&pixels, 3, true);
  // The scale was not set on this strip, and the expected size is in plain pixels: three frames
  // share the width, 60 / 3 = 20, and each keeps the full height of 240.
  IBitmapControlExt row(f.plug, 0, 0, &wide, 0);
  EXPECT_EQ(row.mRECT, IRECT(0, 0, 20, 240));
  // No image: a control of no size that draws nothing and does not fail.
  IBitmapControlExt none(f.plug, 3, 4, nullptr, 0);
  EXPECT_EQ(none.mRECT.W(), 0);
  EXPECT_TRUE(none.Draw(f.graphics));
}

TEST(ControlStateTest, ValuesFromThePlugInPickTheStripFrame) {
  ControlsFixture f;
  // Four stacked 10 x 10 frames, frame k (1-based) filled with grey 40 * k.
  kvimg::MemBitmap pixels(10, 40);
  for (int k = 0; k < 4; ++k)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) pixels.Row(k * 10 + y)[x] = kvimg::MakeWord(255, 40 * (k + 1), 40 * (k + 1), 40 * (k + 1));
  IImage strip(&pixels, 4);
  auto* led = f.Add(new IBitmapControlExt(f.plug, 20, 20, &strip, 0));
  // The control just added is the last one, so its index is the count less one. Adding another
  // control before this line would point it elsewhere.
  const int idx = f.graphics->NControls() - 1;
  const double values[] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
  for (int k = 0; k < 4; ++k) {
    f.graphics->SetControlValueFromPlug(idx, values[k]);
    EXPECT_EQ(led->CurrentFrame(), k + 1);
    // The painting has to come between setting the value and reading the pixel, since the bitmap
    // holds the previous frame until then. Pixel 25, 25 lies in the middle of the control, which
    // covers 20 to 30 both ways.
    f.PaintAll();
    EXPECT_EQ(f.graphics->GetDrawBitmap()->At(25, 25),
              kvimg::MakeWord(255, 40 * (k + 1), 40 * (k + 1), 40 * (k + 1)))
        << "value " << values[k];
  }
}

TEST(ControlStateTest, SwitchStepsThroughItsPositionsAndTellsThePlugIn) {
  ControlsFixture f;
  auto* sw = f.Add(new ISwitchControl_SVG1(f.plug, IRECT(0, 0, 20, 20), ControlsTestPlug::kSwitch,
                                           nullptr));
  IMouseMod mod(true);
  // Without a style set the switch has two positions. It starts at 0 and wraps after the last one:
  // 0 to 1, back to 0, then 1.
  const double twoPositions[] = {1.0, 0.0, 1.0};
  for (double expected : twoPositions) {
    sw->HandleMouseDown(5, 5, &mod);
    EXPECT_DOUBLE_EQ(sw->mValue, expected);
  }
  EXPECT_DOUBLE_EQ(f.plug->GetParam(ControlsTestPlug::kSwitch)->mValue, 1.0);
  // Every click is reported, also the one that returns the switch to 0, so three clicks make three
  // changes.
  EXPECT_EQ(f.plug->mChanges.size(), 3u);

  IStyleSet three;
  three.mNumStates = 3;
  ISwitchControl_SVG1 tri(f.plug, IRECT(0, 0, 20, 20), -1, &three);
  // Three states lie 1 / (3 - 1) = 0.5 apart, so the clicks go 0.5, 1.0 and then wrap to 0. The
  // index of -1 binds this switch to no parameter, yet its value still steps.
  const double threePositions[] = {0.5, 1.0, 0.0};
  for (double expected : threePositions) {
    tri.HandleMouseDown(5, 5, &mod);
    EXPECT_NEAR(tri.mValue, expected, 1e-12);
  }
}

TEST(ControlStateTest, TriggerSwitchFiresItsParameterThroughMarkDirty) {
  ControlsFixture f;
  // The hidden trigger: no look, an empty rect that never hits.
  auto* trigger = f.Add(new ISwitchControl_SVG1(f.plug, IRECT(), ControlsTestPlug::kSwitch, nullptr));
  trigger->SetHidden(true);
  EXPECT_FALSE(trigger->HitTest(0, 0));
  // Neither being hidden nor having an empty rect stops the report. The parameter change is sent
  // although no click took place and the test never set a value.
  trigger->MarkDirty(true);
  ASSERT_EQ(f.plug->mChanges.size(), 1u);
  EXPECT_EQ(f.plug->mChanges[0].idx, ControlsTestPlug::kSwitch);
}

TEST(ControlStateTest, RadioButtonsShareTheExtentAndAClickSelectsOne) {
  struct Case {
    int width;
    int size;
    int pitch;
  };
  // Each button is width / 7 wide, rounded down. At 706 the 6 pixels left over go one to each of
  // the six gaps, so the pitch is 101 and the last button ends at 10 + 606 + 100 = 716, the right
  // edge. At 703 the 3 left over are too few to share and stay free at the right.
  const Case cases[] = {{700, 100, 100}, {703, 100, 100}, {706, 100, 101}};
  for (const Case& c : cases) {
    ControlsFixture f(800, 100);
    auto* tabs = f.Add(new IRadioButtonsControl7_SVG1(f.plug, IRECT(10, 5, 10 + c.width, 25),
                                                      ControlsTestPlug::kPage, nullptr));
    // This has to be an ASSERT: the loop below indexes seven rects and must not run on a shorter
    // list.
    ASSERT_EQ(tabs->mButtonRects.size(), 7u);
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(tabs->mButtonRects[static_cast<std::size_t>(i)],
                IRECT(10 + i * c.pitch, 5, 10 + i * c.pitch + c.size, 25))
          << c.width << " button " << i;
  }
  ControlsFixture f(800, 100);
  auto* tabs = f.Add(new IRadioButtonsControl7_SVG1(f.plug, IRECT(0, 0, 700, 20),
                                                    ControlsTestPlug::kPage, nullptr));
  IMouseMod mod(true);
  tabs->HandleMouseDown(350, 10, &mod);  // the fourth button
  // The value is the button index over the last index, 3 / 6 = 0.5, whereas the plug-in's
  // parameter ends up holding the plain index, 3.
  EXPECT_DOUBLE_EQ(tabs->mValue, 0.5);
  EXPECT_EQ(tabs->SelectedButton(), 3);
  EXPECT_DOUBLE_EQ(f.plug->GetParam(ControlsTestPlug::kPage)->mValue, 3.0);
  // Outside every button the current value is sent again.
  tabs->HandleMouseDown(750, 10, &mod);
  EXPECT_DOUBLE_EQ(tabs->mValue, 0.5);
  EXPECT_EQ(f.plug->mChanges.size(), 2u);
  // The plug-in only shows and hides it.
  tabs->SetHidden(true);
  EXPECT_TRUE(tabs->mHide);
}

TEST(ControlStateTest, MeterLevelsAndClick) {
  ControlsFixture f;
  auto* meter = f.Add(new IMeterControl(f.plug, IRECT(10, 10, 30, 190), ControlsTestPlug::kCommand, 0));
  meter->ClearDirty();
  // The three levels all differ, so a mix-up of level, peak and hold in the argument order would
  // show in the checks below. The over flag is stored as a double, true becoming 1.0.
  meter->SetLevels(-12.0, -3.0, -6.0, true, true);
  EXPECT_DOUBLE_EQ(meter->mLevel, -12.0);
  EXPECT_DOUBLE_EQ(meter->mPeakLevel, -3.0);
  EXPECT_DOUBLE_EQ(meter->mHoldLevel, -6.0);
  EXPECT_EQ(meter->mShowHold, 1);
  EXPECT_DOUBLE_EQ(meter->mOver, 1.0);
  EXPECT_TRUE(meter->mDirty);
  EXPECT_TRUE(f.plug->mChanges.empty());  // no parameter: dirty only
  IMouseMod mod(true);
  // The click, unlike SetLevels, does reach the plug-in, under the command index given to the
  // constructor.
  meter->HandleMouseDown(15, 50, &mod);
  ASSERT_EQ(f.plug->mChanges.size(), 1u);
  EXPECT_EQ(f.plug->mChanges[0].idx, ControlsTestPlug::kCommand);
  IMeterControl silent(f.plug, IRECT(0, 0, 10, 100), -1, 0);
  silent.HandleMouseDown(5, 5, &mod);
  EXPECT_EQ(f.plug->mChanges.size(), 1u);
  // With -1 as its command the click sends nothing, which the unchanged count shows, but the meter
  // still asks to be redrawn.
  EXPECT_TRUE(silent.mRedraw);
}

TEST(ControlStateTest, PanelStateFollowsItsValue) {
  ControlsFixture f;
  IStyleSet two;
  two.mNumStates = 2;
  IBitmapControl_SVG1 panel(f.plug, IRECT(0, 0, 40, 20), &two);
  panel.ApplyValueFromPlug(0.0);
  EXPECT_EQ(panel.CurrentState(), 0);
  panel.ApplyValueFromPlug(1.0);
  EXPECT_EQ(panel.CurrentState(), 1);
  // Without a style set there are no states to choose from, so even the value 1.0 leaves the panel
  // at state 0.
  IBitmapControl_SVG1 none(f.plug, IRECT(0, 0, 40, 20), nullptr);
  none.ApplyValueFromPlug(1.0);
  EXPECT_EQ(none.CurrentState(), 0);
}
