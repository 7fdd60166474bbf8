// The value boxes: a value the user changes reaches the plug-in with the editor's user-gesture
// flag raised, and the flag is down again right after; values from the plug-in raise nothing.
// The stepped box moves in whole steps of its parameter.
#include <gtest/gtest.h>

#include "controls/buttons/IParameterButton_SVG1.h"
#include "controls/buttons/IParameterButton_SVG1Stepped.h"
#include "controls/kit/StyleSet.h"
#include "tests/support/ControlsTestPlug.h"

TEST(ValueBoxTest, UserChangesReachThePlugInAsGestures) {
  struct Case {
    const char* what;
    bool shift, control;
    int wheel;   // notches; 0: a drag of dragY pixels instead
    int dragY;   // positive downwards
    double delta;
  };
  // A box 20 pixels high with gearing 4.
  const Case cases[] = {
      {"wheel", false, false, 1, 0, 0.01},
      {"shift wheel", true, false, 1, 0, 0.001},
      {"control wheel", false, true, -1, 0, -0.05},
      {"drag up", false, false, 0, -20, 0.25},
      {"shift drag up", true, false, 0, -20, 0.025},
      {"control drag down", false, true, 0, 20, -0.5},
  };
  for (const Case& c : cases) {
    ControlsFixture f;
    auto* box = f.Add(new IParameterButton_SVG1(f.plug, IRECT(10, 10, 70, 30),
                                                ControlsTestPlug::kOut, nullptr));
    box->mValue = 0.6;
    IMouseMod mod(true, false, c.shift, c.control);
    if (c.wheel != 0)
      box->HandleMouseWheel(20, 20, &mod, c.wheel);
    else
      box->HandleMouseDrag(20, 20, 0, c.dragY, &mod);
    EXPECT_NEAR(box->mValue, 0.6 + c.delta, 1e-12) << c.what;
    EXPECT_NEAR(f.plug->GetParam(ControlsTestPlug::kOut)->mValue, 0.6 + c.delta, 1e-9) << c.what;
    ASSERT_EQ(f.plug->mChanges.size(), 1u) << c.what;
    EXPECT_EQ(f.plug->mChanges[0].idx, ControlsTestPlug::kOut);
    EXPECT_TRUE(f.plug->mChanges[0].gesture) << c.what;
    EXPECT_FALSE(f.graphics->mUserGesture) << c.what;
  }
}

TEST(ValueBoxTest, EnteredValueIsAGestureAndValuesFromThePlugInAreNot) {
  ControlsFixture f;
  auto* box = f.Add(new IParameterButton_SVG1(f.plug, IRECT(10, 10, 70, 30), ControlsTestPlug::kOut,
                                              nullptr));
  box->ApplyValueFromUser(0.3);
  ASSERT_EQ(f.plug->mChanges.size(), 1u);
  EXPECT_TRUE(f.plug->mChanges[0].gesture);
  EXPECT_FALSE(f.graphics->mUserGesture);
  EXPECT_TRUE(box->mRedraw);
  box->ApplyValueFromUser(0.3);  // unchanged: nothing
  EXPECT_EQ(f.plug->mChanges.size(), 1u);

  // The automation outputs come from the plug-in: the box takes the value, tells nobody.
  box->SetHidden(true);
  f.graphics->SetControlValueFromPlug(f.graphics->NControls() - 1, 0.8);
  EXPECT_DOUBLE_EQ(box->mValue, 0.8);
  EXPECT_EQ(f.plug->mChanges.size(), 1u);
  EXPECT_FALSE(f.graphics->mUserGesture);
}

// A value the plug-in pushes back into the box while the mouse is held (a level kept in order)
// leaves the gesture standing: the changes after it are still the user's.
TEST(ValueBoxTest, APushBackDuringAHeldMouseKeepsTheGesture) {
  ControlsFixture f;
  auto* box = f.Add(new IParameterButton_SVG1(f.plug, IRECT(10, 10, 70, 30), ControlsTestPlug::kOut,
                                              nullptr));
  f.graphics->mUserGesture = true;
  box->ApplyValueFromUser(0.4);
  EXPECT_TRUE(f.graphics->mUserGesture);
  f.graphics->mUserGesture = false;
  box->ApplyValueFromUser(0.5);
  EXPECT_FALSE(f.graphics->mUserGesture);
  ASSERT_EQ(f.plug->mChanges.size(), 2u);
  EXPECT_TRUE(f.plug->mChanges[1].gesture);
}

TEST(ValueBoxTest, AZeroSizedBoxDoesNotTurnADragIntoNaN) {
  ControlsFixture f;
  auto* box = f.Add(new IParameterButton_SVG1(f.plug, IRECT(10, 10, 10, 10), ControlsTestPlug::kOut,
                                              nullptr));
  box->mValue = 0.4;
  IMouseMod mod(true);
  box->HandleMouseDown(10, 10, &mod);  // a drag without movement
  EXPECT_DOUBLE_EQ(box->mValue, 0.4);
  EXPECT_NEAR(f.plug->GetParam(ControlsTestPlug::kOut)->mValue, 0.4, 1e-12);
}

TEST(ValueBoxTest, SteppedBoxMovesInWholeSteps) {
  struct Case {
    const char* what;
    double start;  // plain value of the -20 .. 20 parameter
    bool shift, control;
    int wheel;  // notches; 0: one upward drag of `up` pixels
    int up;
    double expected;
  };
  // A 60 x 20 box: the drag length is 60 pixels.
  const Case cases[] = {
      {"10 px", 0.0, false, false, 0, 10, 0.0},
      {"60 px", 0.0, false, false, 0, 60, 1.0},
      {"shift 30 px", 0.0, true, false, 0, 30, 0.0},
      {"shift 31 px", 0.0, true, false, 0, 31, 0.1},
      {"control 4 px", 0.0, false, true, 0, 4, 0.0},
      {"control 5 px", 0.0, false, true, 0, 5, 3.0},
      {"wheel up at 0.4", 0.4, false, false, 1, 0, 1.0},
      {"shift wheel up at 0.4", 0.4, true, false, 1, 0, 0.5},
      {"wheel down at -20", -20.0, false, false, -1, 0, -20.0},
  };
  for (const Case& c : cases) {
    ControlsFixture f;
    auto* box = f.Add(new IParameterButton_SVG1Stepped(f.plug, IRECT(0, 0, 60, 20),
                                                       ControlsTestPlug::kLevel, nullptr));
    const IParam* p = f.plug->GetParam(ControlsTestPlug::kLevel);
    box->mValue = p->ToNormalized(c.start);
    IMouseMod mod(true, false, c.shift, c.control);
    if (c.wheel != 0)
      box->HandleMouseWheel(5, 5, &mod, c.wheel);
    else
      box->HandleMouseDrag(5, 5, 0, -c.up, &mod);
    EXPECT_NEAR(p->FromNormalizedRaw(box->mValue), c.expected, 1e-9) << c.what;
    ASSERT_EQ(f.plug->mChanges.size(), 1u) << c.what;
    EXPECT_TRUE(f.plug->mChanges[0].gesture) << c.what;
    EXPECT_FALSE(f.graphics->mUserGesture) << c.what;
  }
}

TEST(ValueBoxTest, SteppedBoxCollectsSmallDragsUntilAStep) {
  ControlsFixture f;
  auto* box = f.Add(new IParameterButton_SVG1Stepped(f.plug, IRECT(0, 0, 60, 20),
                                                     ControlsTestPlug::kLevel, nullptr));
  const IParam* p = f.plug->GetParam(ControlsTestPlug::kLevel);
  box->mValue = p->ToNormalized(0.0);
  IMouseMod mod(true);
  for (int i = 0; i < 5; ++i) box->HandleMouseDrag(5, 5, 0, -10, &mod);  // 50 px: no step yet
  EXPECT_NEAR(p->FromNormalizedRaw(box->mValue), 0.0, 1e-9);
  EXPECT_NEAR(box->mDragAccum, 50.0 / 60.0, 1e-12);
  box->HandleMouseDrag(5, 5, 0, -10, &mod);  // 60 px in all: one step, collection cleared
  EXPECT_NEAR(p->FromNormalizedRaw(box->mValue), 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(box->mDragAccum, 0.0);
}

TEST(ValueBoxTest, TheTextEntryOpensOverTheValueTextHalfATextSizeTaller) {
  // A centred text of 18 in a box 24 high: the band runs 3 .. 21 below the box's top, the entry
  // to 21 + 9.
  IStyleSet look;
  look.mLayers.resize(1);
  AddTextStyle(look.mLayers[0].mEntries, nullptr, nullptr, ColorWhite, 18, 0, 1, 1, 3);
  look.mNumStates = 1;
  for (bool doubleClick : {false, true}) {
    ControlsFixture f;
    auto* box = f.Add(new IParameterButton_SVG1Stepped(f.plug, IRECT(10, 10, 70, 34),
                                                       ControlsTestPlug::kLevel, &look));
    box->mPromptDisabled = false;
    box->mMaxEntryLength = 8;
    IMouseMod right(false, true);
    if (doubleClick)
      box->HandleDoubleClick(20, 20, &right);
    else
      box->HandleMouseDown(20, 20, &right);
    ASSERT_EQ(f.graphics->mTextEntries.size(), 1u);
    const auto& entry = f.graphics->mTextEntries[0];
    EXPECT_EQ(entry.rect, IRECT(10, 13, 70, 40));
    EXPECT_EQ(entry.maxLength, 8);
    EXPECT_EQ(entry.text, "0.0");
    EXPECT_EQ(box->mText.mSize, 18);  // the entry takes the box's text style
    EXPECT_EQ(box->ValueText(), "0.0");
  }
  // While prompting stays disabled no entry opens.
  ControlsFixture f;
  auto* box = f.Add(new IParameterButton_SVG1Stepped(f.plug, IRECT(10, 10, 70, 34),
                                                     ControlsTestPlug::kLevel, &look));
  IMouseMod right(false, true);
  box->HandleMouseDown(20, 20, &right);
  EXPECT_TRUE(f.graphics->mTextEntries.empty());
}
