// Mouse, wheel, key and file-drop routing with capture and host notifications; parameter
// synchronisation; value menus and text entry; ParseValueText; resizing and rescaling.
#include <gtest/gtest.h>

#include "framework/plug/IPopupMenu.h"
#include "tests/support/GfxTestPlug.h"

namespace {
using Log = std::vector<std::string>;
}

// Controls are hit-tested from the highest index down, so where "low" and "high" overlap the later
// one wins. The mouse-down captures it, and the capture then decides who gets the gesture,
// whatever lies under the pointer.
TEST(EditorRoutingTest, HigherIndexGetsTheMouseAndHostBracketsTheGesture) {
  EditorFixture f;
  f.graphics->AddBackgroundPanel(&ColorBlack);
  f.Add(IRECT(0, 0, 100, 100), 0, "low");
  f.Add(IRECT(50, 50, 150, 100), 3, "high");
  IMouseMod mod(true);
  // (60, 60) lies inside both probes: "low" ends at 100,100 and "high" starts at 50,50.
  f.graphics->HandleMouseDown(60, 60, &mod);
  EXPECT_TRUE(f.graphics->mUserGesture);
  f.graphics->HandleMouseDrag(60, 60, &mod);  // same position: no drag
  f.graphics->HandleMouseDrag(65, 58, &mod);
  f.graphics->HandleMouseDrag(10, 10, &mod);  // outside: still the captured control
  f.graphics->HandleMouseUp(10, 10, &mod);
  EXPECT_FALSE(f.graphics->mUserGesture);
  // Drag deltas are counted from the previous mouse position, not from the press: 60,60 to 65,58
  // gives 5,-2, and 65,58 to 10,10 gives -55,-48. The unmoved drag leaves no entry.
  EXPECT_EQ(f.log, (Log{"high down 60,60", "high drag 5,-2 65,58", "high drag -55,-48 10,10",
                        "high up 10,10"}));
  // The host hears of the gesture by parameter index, once at each end. The drags add nothing to
  // this list.
  EXPECT_EQ(f.plug->mEvents, (Log{"touch 3", "release 3"}));
  EXPECT_EQ(f.graphics->mMouseCapture, -1);
}

// Without a capture the mouse-up is routed by position. The host is told of the release even
// though no touch came before it.
TEST(EditorRoutingTest, MouseUpWithoutCaptureGoesToControlUnderPointer) {
  EditorFixture f;
  f.Add(IRECT(0, 0, 100, 100), 2, "a");
  IMouseMod mod(true);
  f.graphics->HandleMouseUp(5, 5, &mod);
  EXPECT_EQ(f.log, (Log{"a up 5,5"}));
  EXPECT_EQ(f.plug->mEvents, (Log{"release 2"}));
  f.graphics->HandleMouseUp(150, 5, &mod);  // nothing there
  EXPECT_EQ(f.log.size(), 1u);
}

// Both probes cover the same rectangle, so each event shows whether the upper one was skipped: a
// skipped control lets the event fall through to the one below, it does not swallow it.
TEST(EditorRoutingTest, HiddenAndGrayedGetNothingDrawSuppressedStillDoes) {
  EditorFixture f;
  f.graphics->AddBackgroundPanel(&ColorBlack);
  ProbeControl* under = f.Add(IRECT(0, 0, 100, 100), -1, "under");
  ProbeControl* top = f.Add(IRECT(0, 0, 100, 100), -1, "top");
  IMouseMod mod(true);
  top->SetHidden(true);
  f.graphics->HandleMouseDown(5, 5, &mod);
  top->SetHidden(false);
  top->SetGrayed(true);
  f.graphics->HandleMouseWheel(5, 5, &mod, 2);
  // True comes from "under", which took the key in place of the grayed control above it.
  EXPECT_TRUE(f.graphics->HandleKeyDown(5, 5, KEY_SPACE));
  top->SetGrayed(false);
  top->SuppressDraw(true);
  // Suppressing the draw affects painting only, so "top" is again the first hit.
  f.graphics->HandleDoubleClick(6, 6, &mod);
  EXPECT_EQ(f.log, (Log{"under down 5,5", "under wheel 2 w 5,5", "under key 0 5,5",
                        "top dbl 6,6"}));
  (void)under;
}

// The return value tells the caller whether a control used the key. The background panel is found
// at the point but reports the key as unused, which gives the same answer as an empty editor.
TEST(EditorRoutingTest, KeysOverBackgroundOrNothingReturnFalse) {
  EditorFixture f;
  f.graphics->AddBackgroundPanel(&ColorBlack);
  f.Add(IRECT(10, 10, 20, 20), -1, "k");
  EXPECT_FALSE(f.graphics->HandleKeyDown(50, 50, KEY_UPARROW));  // the panel
  EXPECT_TRUE(f.graphics->HandleKeyDown(15, 15, KEY_UPARROW));
  EditorFixture empty;
  EXPECT_FALSE(empty.graphics->HandleKeyDown(1, 1, KEY_UPARROW));
  EXPECT_FALSE(empty.graphics->HandleDoubleClick(1, 1, nullptr));
}

TEST(EditorRoutingTest, CapturedControlGetsWheelAndKeys) {
  EditorFixture f;
  f.graphics->AddBackgroundPanel(&ColorBlack);
  f.Add(IRECT(10, 10, 20, 20), -1, "cap");
  f.Add(IRECT(30, 10, 40, 20), -1, "other");
  IMouseMod mod(true);
  f.graphics->HandleMouseDown(15, 15, &mod);
  // (35, 15) lies over "other", yet the press at (15, 15) has captured "cap". The captured control
  // receives the pointer position unchanged, even though it is outside its own rectangle.
  f.graphics->HandleMouseWheel(35, 15, &mod, -1);
  f.graphics->HandleKeyDown(35, 15, KEY_ALPHA_A);
  EXPECT_EQ(f.log, (Log{"cap down 15,15", "cap wheel -1 w 35,15", "cap key 15 35,15"}));
}

TEST(EditorRoutingTest, MouseOverAndOutOnlyWhileEnabled) {
  EditorFixture f;
  f.Add(IRECT(0, 0, 10, 10), -1, "a");
  f.Add(IRECT(20, 0, 30, 10), -1, "b");
  IMouseMod mod;
  // With mHandleMouseOver off the call returns false before it reaches a control, so nothing is
  // logged.
  EXPECT_FALSE(f.graphics->HandleMouseOver(5, 5, &mod));
  EXPECT_TRUE(f.log.empty());
  f.graphics->mHandleMouseOver = true;
  EXPECT_TRUE(f.graphics->HandleMouseOver(5, 5, &mod));
  f.graphics->HandleMouseOver(15, 5, &mod);  // nothing there: no change, no mouse-out
  f.graphics->HandleMouseOver(25, 5, &mod);
  // The new control hears of the mouse before the old one is told that it left, and the mouse-out
  // carries 0,0 instead of a position. Leaving "a" for the gap at x 15 logs nothing, so its
  // mouse-out comes only once "b" is entered.
  EXPECT_EQ(f.log, (Log{"a over 5,5", "b over 25,5", "a out 0,0"}));
  // There is no background panel here, so "a" has index 0 and "b" index 1.
  EXPECT_EQ(f.graphics->mMouseOver, 1);
}

TEST(EditorRoutingTest, FileDropsOnlyWhenAccepted) {
  EditorFixture f;
  f.graphics->AddBackgroundPanel(&ColorBlack);
  f.Add(IRECT(0, 0, 10, 10), -1, "d");
  f.graphics->HandleFileDrop("/x", 5, 5);
  f.graphics->mAcceptDrops = true;
  f.graphics->HandleFileDrop("/y", 5, 5);
  f.graphics->HandleFileDrop("/z", 50, 50);  // the panel takes no drops
  // The first drop came while mAcceptDrops was still false. The entry shows 0,0 although the file
  // was dropped at 5,5.
  EXPECT_EQ(f.log, (Log{"d drop /y 0,0"}));
}

TEST(EditorRoutingTest, ParamIdxAtPoint) {
  EditorFixture f;
  f.graphics->AddBackgroundPanel(&ColorBlack);
  f.Add(IRECT(0, 0, 10, 10), 2);
  f.Add(IRECT(20, 0, 30, 10), -1);
  EXPECT_EQ(f.graphics->GetParamIdxAt(5, 5), 2);
  // GetParamIdxAt also remembers the index it found. Taking it resets the memory to -1, so a
  // second take finds nothing.
  EXPECT_EQ(f.graphics->TakeLastClickedParamIdx(), 2);
  EXPECT_EQ(f.graphics->TakeLastClickedParamIdx(), -1);
  EXPECT_EQ(f.graphics->GetParamIdxAt(25, 5), -1);
  EXPECT_EQ(f.graphics->GetParamIdxAt(100, 50), -1);  // the panel
}

TEST(EditorRoutingTest, ParseValueText) {
  struct Case {
    const char* text;
    double value;
  };
  // A "k" multiplies by 1000 and may also stand for the decimal point: "2k5" is 2.5 times 1000.
  // Text without a number gives 0, as does a null pointer.
  const Case cases[] = {{"2k5", 2500.0}, {"1.5k", 1500.0}, {"1.5K", 1500.0}, {"12", 12.0},
                        {"-12.5", -12.5}, {"", 0.0},        {"abc", 0.0},     {"3k", 3000.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(IGraphics::ParseValueText(c.text), c.value) << c.text;
  EXPECT_DOUBLE_EQ(IGraphics::ParseValueText(nullptr), 0.0);
}

TEST(EditorRoutingTest, TextEntryCommitSetsParameter) {
  EditorFixture f;
  ProbeControl* freq = f.Add(IRECT(0, 0, 60, 20), 2);
  freq->mPromptDisabled = false;
  freq->mMaxEntryLength = 8;
  freq->BeginTextEntry();
  ASSERT_EQ(f.graphics->mTextEntries.size(), 1u);
  // The entry opens with the parameter's current value as its text.
  EXPECT_EQ(f.graphics->mTextEntries[0].text, "1000");
  f.graphics->CommitTextEntry("2k5");
  EXPECT_DOUBLE_EQ(f.plug->GetParam(2)->mValue, 2500.0);
  // The parameter holds the real value while the control holds the normalised one: 2500 of 20000
  // is 0.125.
  EXPECT_DOUBLE_EQ(freq->mValue, 2500.0 / 20000.0);
  f.plug->GetParam(2)->mShowNegated = true;
  // A parameter shown negated has its sign turned back on entry, so the typed -300 is stored as
  // 300.
  f.graphics->ApplyTextEntryResult(freq, f.plug->GetParam(2), "-300");
  EXPECT_DOUBLE_EQ(f.plug->GetParam(2)->mValue, 300.0);
  f.graphics->ApplyTextEntryResult(freq, nullptr, "5");  // no parameter: nothing
  EXPECT_DOUBLE_EQ(f.plug->GetParam(2)->mValue, 300.0);
}

TEST(EditorRoutingTest, AFreeTextEntryKeepsWholeCharactersUpToItsLength) {
  EditorFixture f;
  ProbeControl* name = f.Add(IRECT(0, 0, 60, 20));
  name->mMaxEntryLength = 3;
  IText style;
  IRECT r(0, 0, 60, 20);
  // With no parameter given, the committed text goes to the control itself, which keeps it in
  // mEntered.
  f.graphics->CreateTextEntry(name, &style, &r, "", nullptr);
  f.graphics->CommitTextEntry("a\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC");  // a, e acute, two euro signs
  // The limit counts characters, not bytes: one, two and three bytes make the three characters
  // kept, six bytes in all, and the second euro sign is dropped whole.
  EXPECT_EQ(name->mEntered, "a\xC3\xA9\xE2\x82\xAC");
  // Bytes that make no character count as one each and are kept as they came.
  f.graphics->CommitTextEntry("\xE2\x82\xAC\xFF\xE2\x82\xAC");
  EXPECT_EQ(name->mEntered, "\xE2\x82\xAC\xFF\xE2\x82\xAC");
  name->mMaxEntryLength = 2;
  f.graphics->CreateTextEntry(name, &style, &r, "", nullptr);
  // Two euro signs fill the limit of 2, so the incomplete sequence after them is cut off.
  f.graphics->CommitTextEntry("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82");
  EXPECT_EQ(name->mEntered, "\xE2\x82\xAC\xE2\x82\xAC");
}

TEST(EditorRoutingTest, EnumEntryIsAValueMenu) {
  EditorFixture f;
  ProbeControl* mode = f.Add(IRECT(0, 0, 60, 20), 1);
  mode->mPromptDisabled = false;
  // One answer is queued, for the first menu. The second menu finds the queue empty, which stands
  // for a dismissal.
  f.graphics->mMenuAnswers.push_back(2);
  mode->BeginTextEntry();
  ASSERT_EQ(f.graphics->mMenus.size(), 1u);
  // Everything read through this reference is read before the next BeginTextEntry, which adds a
  // second entry to mMenus.
  const auto& menu = f.graphics->mMenus[0];
  EXPECT_EQ(menu.items, (Log{"Off", "On", "Auto"}));
  // The check mark is on the current value, 1, and the queued answer 2 then selects "Auto".
  EXPECT_EQ(menu.flags, (std::vector<int>{0, IPopupMenuItem::kChecked, 0}));
  EXPECT_EQ(menu.rect, IRECT(0, 0, 60, 20));  // the control's own rectangle
  EXPECT_DOUBLE_EQ(f.plug->GetParam(1)->mValue, 2.0);
  mode->BeginTextEntry();  // dismissed: nothing changes
  EXPECT_DOUBLE_EQ(f.plug->GetParam(1)->mValue, 2.0);
  // Text for an enum parameter is matched against its display names, so "Off" gives 0.
  f.graphics->ApplyTextEntryResult(mode, f.plug->GetParam(1), "Off");
  EXPECT_DOUBLE_EQ(f.plug->GetParam(1)->mValue, 0.0);
  f.graphics->BeginTextEntry(nullptr, f.plug->GetParam(1), &mode->mRECT);  // null: nothing
  // Two menus came from the two calls on the control; the call with a null control added none.
  EXPECT_EQ(f.graphics->mMenus.size(), 2u);
}

TEST(EditorRoutingTest, ParameterSyncBothWays) {
  EditorFixture f;
  ProbeControl* a = f.Add(IRECT(0, 0, 10, 10), 0);
  ProbeControl* b = f.Add(IRECT(10, 0, 20, 10), 0);
  // The last argument false means the value is in the parameter's own units and must be normalised
  // for the controls: (0 + 60) / 72.
  f.graphics->SetParamControlsFromPlug(0, 0.0, false);  // 0 dB of -60 .. 12
  EXPECT_DOUBLE_EQ(a->mValue, 60.0 / 72.0);
  f.graphics->SetParamControlsFromPlug(0, 12.0, false);
  EXPECT_DOUBLE_EQ(a->mValue, 1.0);
  EXPECT_DOUBLE_EQ(b->mValue, 1.0);
  EXPECT_TRUE(f.plug->mChanged.empty());  // nothing sent back
  f.graphics->SetParameterFromPlugAndNotify(0, -60.0, false);
  EXPECT_DOUBLE_EQ(a->mValue, 0.0);
  EXPECT_DOUBLE_EQ(f.plug->GetParam(0)->mValue, -60.0);
  // Unlike SetParamControlsFromPlug, this call sets the parameter and reports the change. Index 0
  // appears twice, and two controls are bound to it.
  EXPECT_EQ(f.plug->mChanged, (std::vector<int>{0, 0}));
  f.graphics->SetControlValueFromPlug(7, 0.5);  // outside the list: ignored
  f.graphics->SetControlValueFromPlug(-1, 0.5);
}

TEST(EditorRoutingTest, RescaleControlsSkipsFixedControlsAndReentry) {
  EditorFixture f(832, 446);
  f.graphics->AddBackgroundPanel(&ColorBlack);
  struct Reenter : ProbeControl {
    using ProbeControl::ProbeControl;
    // The count goes up before the nested call, so a second pass through this control would show
    // up in mCalls as well as in the scaled rectangle.
    void Rescale(double sx, double sy) override {
      ++mCalls;
      IControl::Rescale(sx, sy);
      GetGraphics()->RescaleControls(0, 0, 9.0, 9.0);  // returns at once
    }
    int mCalls = 0;
  };
  auto* r = new Reenter(f.plug, IRECT(10, 20, 110, 70));
  f.graphics->AppendControl(r);
  f.graphics->RescaleControls(832, 446, 1.5, 1.5);
  EXPECT_EQ(r->mCalls, 1);
  // Each edge is scaled once by 1.5 from 10,20,110,70. Had the nested call run, its factor of 9
  // would show here, and its 0 would have replaced the offset checked next.
  EXPECT_EQ(r->mRECT, IRECT(15, 30, 165, 105));
  EXPECT_EQ(r->mOffsetX, 832);
  EXPECT_EQ(f.graphics->GetControl(0)->mRECT, IRECT(0, 0, 832, 446));
  EXPECT_DOUBLE_EQ(f.graphics->GetControl(0)->mScaleX, 1.0);
}

TEST(EditorRoutingTest, ClearedControlsLeaveNoStaleIndices) {
  EditorFixture f;
  f.graphics->mHandleMouseOver = true;
  f.Add(IRECT(0, 0, 50, 50), 2);
  f.Add(IRECT(50, 0, 100, 50), 3);
  IMouseMod mod(true);
  // The next three calls set the hover index, the last clicked parameter and the capture, all from
  // the second control, so that clearing has something to reset.
  f.graphics->HandleMouseOver(60, 10, &mod);
  f.graphics->GetParamIdxAt(60, 10);
  f.graphics->HandleMouseDown(60, 10, &mod);
  ASSERT_EQ(f.graphics->mMouseOver, 1);
  f.graphics->ClearControlsAndBitmaps();
  EXPECT_EQ(f.plug->mGUIResets, 1);
  EXPECT_EQ(f.graphics->mMouseOver, -1);
  EXPECT_EQ(f.graphics->mMouseCapture, -1);
  EXPECT_EQ(f.graphics->TakeLastClickedParamIdx(), -1);
  // A smaller list afterwards: the old indices would point past its end.
  f.log.clear();
  f.Add(IRECT(0, 0, 10, 10), -1, "new");
  f.graphics->HandleMouseOver(5, 5, &mod);
  f.graphics->HandleMouseDrag(7, 7, &mod);
  f.graphics->HandleMouseUp(7, 7, &mod);
  // The drag is missing because the old capture is gone and a drag needs one. The mouse-up still
  // arrives, since without a capture it goes by position.
  EXPECT_EQ(f.log, (Log{"new over 5,5", "new up 7,7"}));
}

TEST(EditorRoutingTest, ResizeModeZeroEmptiesTheListOthersKeepIt) {
  EditorFixture f;
  f.Add(IRECT(0, 0, 10, 10));
  // The draw bitmap takes the new size in both modes; only the control list is treated
  // differently.
  EXPECT_TRUE(f.graphics->Resize(300, 150, 1));
  EXPECT_EQ(f.graphics->NControls(), 1);
  EXPECT_EQ(f.graphics->GetDrawBitmap()->Width(), 300);
  EXPECT_TRUE(f.graphics->Resize(400, 200, 0));
  EXPECT_EQ(f.graphics->NControls(), 0);
  EXPECT_EQ(f.graphics->GetDrawBitmap()->Height(), 200);
  ASSERT_EQ(f.plug->mResizes.size(), 2u);
  EXPECT_EQ(f.plug->mResizes[1].mode, 0);
}

TEST(EditorRoutingTest, DoubleClickReleasesCaptureWithoutHostNotification) {
  EditorFixture f;
  ProbeControl* level = f.Add(IRECT(0, 0, 50, 50), 3, "lvl");
  IMouseMod mod(true);
  f.graphics->HandleMouseDown(5, 5, &mod);
  level->mValue = 0.9;
  // Drops the touch sent by the mouse-down, so the list checked below holds only what the double
  // click itself sends.
  f.plug->mEvents.clear();
  EXPECT_FALSE(f.graphics->HandleDoubleClick(5, 5, &mod));
  EXPECT_EQ(f.graphics->mMouseCapture, -1);
  EXPECT_TRUE(f.plug->mEvents.empty());
  // The 0.9 was written to the control alone, so 0.5 here shows that the double click overwrote
  // it.
  EXPECT_DOUBLE_EQ(level->mValue, 0.5);  // the parameter's default, pushed
  EXPECT_DOUBLE_EQ(f.plug->GetParam(3)->mValue, 0.5);
}
