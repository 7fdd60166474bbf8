// The control base: defaults, values from the plug-in and the user, clamping, the dirty and
// redraw flags, hiding and greying, hit tests and text entry.
#include <gtest/gtest.h>

#include "tests/support/GfxTestPlug.h"

TEST(ControlBaseTest, ConstructionTakesPlainRectAndNormalisedDefault) {
  EditorFixture f;
  ProbeControl* level = f.Add(IRECT(10, 20, 60, 40), 3);
  // The rectangle given is taken as left, top, right, bottom; the area that answers the mouse
  // starts out equal to it.
  EXPECT_EQ(level->mRECT, IRECT(10, 20, 60, 40));
  EXPECT_EQ(level->mHitRect, level->mRECT);
  EXPECT_DOUBLE_EQ(level->mDefaultValue, 0.5);
  EXPECT_TRUE(level->mDirty);
  EXPECT_TRUE(level->mPromptDisabled);
  EXPECT_EQ(level->mMaxEntryLength, 7);
  ProbeControl* free = f.Add(IRECT(0, 0, 5, 5));
  // A control without a parameter starts with a negative default, which lies outside 0 to 1 and so
  // stands for "none yet".
  EXPECT_LT(free->mDefaultValue, 0.0);
}

TEST(ControlBaseTest, DoubleClickRestoresDefaultAndPushes) {
  EditorFixture f;
  ProbeControl* level = f.Add(IRECT(10, 20, 60, 40), 3);
  // Written straight to the field, so the plug-in hears nothing until the double click; the entry
  // found in mChanged below can only come from that.
  level->mValue = 0.9;
  IMouseMod mod;
  level->HandleDoubleClick(0, 0, &mod);
  EXPECT_DOUBLE_EQ(level->mValue, 0.5);
  EXPECT_DOUBLE_EQ(f.plug->GetParam(3)->mValue, 0.5);
  ASSERT_FALSE(f.plug->mChanged.empty());
  EXPECT_EQ(f.plug->mChanged.back(), 3);
}

TEST(ControlBaseTest, ControlWithoutParamTakesFirstPlugValueAsDefault) {
  EditorFixture f;
  ProbeControl* c = f.Add(IRECT(0, 0, 5, 5));
  IMouseMod mod;
  c->mValue = 0.3;
  c->HandleDoubleClick(0, 0, &mod);
  EXPECT_DOUBLE_EQ(c->mValue, 0.3);  // ignored: no default yet
  // A new control starts dirty, so the mark has to go first or the check after the first value
  // would prove nothing.
  c->ClearDirty();
  c->ApplyValueFromPlug(0.7);
  EXPECT_DOUBLE_EQ(c->mValue, 0.7);
  EXPECT_DOUBLE_EQ(c->mDefaultValue, 0.7);
  EXPECT_FALSE(c->mDirty);  // the first value marks nothing
  // Only the first value becomes the default: 0.2 changes the value and marks the control, yet the
  // double click below goes back to 0.7.
  c->ApplyValueFromPlug(0.2);
  EXPECT_TRUE(c->mDirty);
  EXPECT_TRUE(c->mRedraw);
  c->HandleDoubleClick(0, 0, &mod);
  EXPECT_DOUBLE_EQ(c->mValue, 0.7);
}

TEST(ControlBaseTest, UserValueIsClampedAndSentOnlyWhenChanged) {
  EditorFixture f;
  ProbeControl* level = f.Add(IRECT(10, 20, 60, 40), 3);
  level->ApplyValueFromUser(0.0);  // equals the current value: nothing happens
  EXPECT_TRUE(f.plug->mChanged.empty());
  // Clamped before it is stored or sent: 1.3 arrives everywhere as 1.0. The single post also shows
  // that the 0.0 above sent none.
  level->ApplyValueFromUser(1.3);
  EXPECT_DOUBLE_EQ(level->mValue, 1.0);
  EXPECT_DOUBLE_EQ(f.plug->GetParam(3)->mValue, 1.0);
  ASSERT_EQ(f.plug->mPosted.size(), 1u);
  EXPECT_DOUBLE_EQ(f.plug->mPosted[0].second, 1.0);
}

TEST(ControlBaseTest, RedrawAsksForOneMorePaint) {
  EditorFixture f;
  ProbeControl* c = f.Add(IRECT(0, 0, 5, 5), 3);
  c->ClearDirty();
  // This control has a parameter and thus a default already, so even its first value from the
  // plug-in marks it.
  c->ApplyValueFromPlug(0.25);
  ASSERT_TRUE(c->NeedsRedraw());
  c->ClearDirty();
  EXPECT_TRUE(c->NeedsRedraw());  // the redraw request
  c->ClearDirty();
  EXPECT_FALSE(c->NeedsRedraw());
}

TEST(ControlBaseTest, HitTestEdgesAndZeroRect) {
  EditorFixture f;
  ProbeControl* c = f.Add(IRECT(10, 20, 30, 40));
  // Left and top edges belong to the control, right (30) and bottom (40) do not, so neighbours
  // sharing an edge never both answer.
  EXPECT_TRUE(c->HitTest(10, 20));
  EXPECT_FALSE(c->HitTest(30, 25));
  EXPECT_FALSE(c->HitTest(15, 40));
  c->mHitRect = IRECT();
  EXPECT_FALSE(c->HitTest(0, 0));
}

TEST(ControlBaseTest, GreyingDimsAndOnlySetGrayedBlocksTheMouse) {
  EditorFixture f;
  f.graphics->AddBackgroundPanel(&ColorBlack);
  ProbeControl* c = f.Add(IRECT(10, 10, 50, 50), -1, "c");
  // The grey look only lowers the blend weight to 0.25; the press below still reaches the control
  // and is logged.
  c->SetGrayedLook(true);
  EXPECT_FLOAT_EQ(c->mBlend.mWeight, 0.25f);
  IMouseMod mod(true);
  f.graphics->HandleMouseDown(20, 20, &mod);
  ASSERT_EQ(f.log.size(), 1u);
  c->SetGrayed(true);
  EXPECT_FLOAT_EQ(c->mBlend.mWeight, 0.25f);
  f.graphics->HandleMouseDown(20, 20, &mod);
  EXPECT_EQ(f.log.size(), 1u);
  c->SetGrayed(false);
  EXPECT_FLOAT_EQ(c->mBlend.mWeight, 1.0f);
}

TEST(ControlBaseTest, RightClickOpensEntryOnlyWhenPromptEnabled) {
  EditorFixture f;
  ProbeControl* gain = f.Add(IRECT(10, 20, 70, 40), 0);
  IMouseMod right(false, true);
  gain->HandleMouseDown(15, 25, &right);
  EXPECT_TRUE(f.graphics->mTextEntries.empty());
  gain->mPromptDisabled = false;
  gain->HandleMouseDown(15, 25, &right);
  ASSERT_EQ(f.graphics->mTextEntries.size(), 1u);
  const IRECT box = f.graphics->mTextEntries[0].rect;
  EXPECT_EQ(box, IRECT(20, 22, 60, 38));  // 40 x 16 centred on (40, 30)
  EXPECT_EQ(f.graphics->mTextEntries[0].text, "-6.0");
  EXPECT_TRUE(gain->mRedraw);
}

TEST(ControlBaseTest, AuxValues) {
  EditorFixture f;
  ProbeControl* c = f.Add(IRECT(0, 0, 5, 5));
  c->AddAuxParam(2);
  c->AddAuxParam(3);
  // The index is the place in the order of adding, not the parameter number: parameter 3 was added
  // second, hence 1.
  EXPECT_EQ(c->AuxParamIdx(3), 1);
  EXPECT_EQ(c->AuxParamIdx(1), -1);
  c->ClearDirty();
  c->ApplyAuxValueFromPlug(1, 0.0);  // unchanged
  EXPECT_FALSE(c->mDirty);
  // Here 3 is a parameter number; the editor finds the control through its auxiliary entry, as it
  // has no main parameter.
  f.graphics->SetParamControlsFromPlug(3, 0.75, true);
  EXPECT_DOUBLE_EQ(c->mAuxParams[1].mValue, 0.75);
  EXPECT_TRUE(c->mDirty);
  c->ApplyAuxValueFromPlug(5, 1.0);  // no such entry: ignored
}
