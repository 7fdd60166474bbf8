// The Carbon view over the window-system stand-in: drawing, events, keys, help tags, text
// entry, popup menus and the timer.
#include <unistd.h>
#include <gtest/gtest.h>

#include "framework/plug/IPopupMenu.h"
#include "tests/framework/graphics/mac/MacFixture.h"

using wsys::kModCommand;
using wsys::kModControl;
using wsys::kModOption;
using wsys::kModShift;

namespace {
// Puts the Carbon view through its painting, mouse, keyboard and help tag paths by injecting
// events and running timer ticks. Painting is judged by single pixels of the window's screen,
// input by the lines that probe controls write to the fixture's log. A tick paints what is marked
// dirty, so the drawing tests open the view, let one tick paint everything, and then change
// controls and tick again. The two colours are those of a probe control and of the background
// panel.
const kvimg::Pixel kRed = kvimg::MakeWord(255, 255, 0, 0);
const kvimg::Pixel kBlue = kvimg::MakeWord(255, 0, 0, 255);
}  // namespace

TEST(CarbonView, DrawsIntoTheScreenAtEachScaleAndReopensWithTheSameControls) {
  for (double scale : {1.0, 2.0}) {
    MacFixture<> f(scale);
    f.Add(IRECT(10, 10, 50, 40));
    f.Open();
    EXPECT_STREQ(f.graphics->GetGUIAPI(), "Carbon Composited GUI");
    EXPECT_TRUE(f.graphics->IsEditorWindowOpen());
    f.Ticks(1);
    // Controls are placed in editor units and the screen is counted in device pixels, so positions
    // are multiplied by s; at scale 2 the screen is 400 wide.
    const int s = static_cast<int>(scale);
    ASSERT_EQ(f.window->Screen().Width(), 200 * s);
    EXPECT_EQ(f.window->Screen().At(10 * s, 10 * s), kRed);
    // Right and bottom edges are exclusive: at scale 1 the last red pixel is 49, 39, and 50, 40 is
    // background.
    EXPECT_EQ(f.window->Screen().At(50 * s - 1, 40 * s - 1), kRed);
    EXPECT_EQ(f.window->Screen().At(50 * s, 40 * s), kBlue);
    EXPECT_EQ(f.window->Screen().At(5 * s, 95 * s), kBlue);  // the right way up
    ASSERT_TRUE(f.window->WriteSnapshot(testing::TempDir() + "carbon_snap_" + std::to_string(getpid()) + ".png"));

    const int n = f.graphics->NControls();
    // Closing has to remove the timer and the event handlers, which would otherwise call into a
    // closed view. The controls belong to the editor and stay, so the reopened view finds the same
    // number.
    f.graphics->CloseEditorWindow();
    EXPECT_FALSE(f.graphics->IsEditorWindowOpen());
    EXPECT_EQ(wsys::MainEventLoop().TimerCount(), 0);
    EXPECT_EQ(f.window->HandlerCount(), 0);
    f.Open();
    EXPECT_EQ(f.graphics->NControls(), n);
    EXPECT_EQ(wsys::MainEventLoop().TimerCount(), 1);
  }
}

// After the first paint a tick paints the control that changed alone, and the window shows
// the editor anew only there: what else is on the screen stays.
TEST(CarbonView, ATickPaintsAndShowsWhatChangedAlone) {
  MacFixture<> f;
  ProbeControl* changing = f.Add(IRECT(10, 10, 50, 40));
  ProbeControl* steady = f.Add(IRECT(120, 10, 160, 40));
  f.Open();
  f.Ticks(1);
  // Taken after the first paint, which draws both controls, so that any further draw shows up as a
  // difference.
  const int steadyDraws = steady->mDraws;
  const kvimg::Pixel mark = kvimg::MakeWord(255, 1, 2, 3);
  // Written straight to the screen, and only after the first paint, which would have covered it.
  f.window->Screen().Row(80)[150] = mark;  // not the editor's: stays unless the editor is shown there
  changing->mColor = ColorGreen;
  // The new colour reaches the screen because the control is marked; steady is not marked and must
  // not be drawn again.
  changing->MarkDirty(false);
  f.Ticks(1);
  EXPECT_EQ(f.window->Screen().At(20, 20), ColorWord(ColorGreen));
  EXPECT_EQ(f.window->Screen().At(150, 80), mark);
  EXPECT_EQ(steady->mDraws, steadyDraws);
}

// Two controls apart that change in one tick are painted in two passes, and only those reach
// the screen, at either backing scale: the screen between them, within the window system's
// invalid rectangle that holds both, is left as it was (it holds the editor's pixels already).
TEST(CarbonView, ATickShowsOnlyTheAreasItPainted) {
  for (double scale : {1.0, 2.0}) {
    MacFixture<> f(scale);
    ProbeControl* left = f.Add(IRECT(10, 10, 50, 40));
    ProbeControl* right = f.Add(IRECT(120, 10, 160, 40));
    f.Open();
    f.Ticks(1);
    const int s = static_cast<int>(scale);
    const kvimg::Pixel mark = kvimg::MakeWord(255, 1, 2, 3);
    // Column 80 is between the right edge 50 and the left edge 120, and row 20 crosses both
    // controls. Showing the union of the two areas would wipe the mark out.
    f.window->Screen().Row(20 * s)[80 * s] = mark;  // between the two, inside their union
    left->mColor = ColorGreen;
    left->MarkDirty(false);
    right->mColor = ColorGreen;
    right->MarkDirty(false);
    f.Ticks(1);
    // The first and last pixel of each control have to be green, and the pixel just past its right
    // edge still background, so the painted area is exact at both scales.
    for (const IRECT& r : {left->mRECT, right->mRECT}) {
      EXPECT_EQ(f.window->Screen().At(r.left * s, r.top * s), ColorWord(ColorGreen)) << scale;
      EXPECT_EQ(f.window->Screen().At(r.right * s - 1, r.bottom * s - 1), ColorWord(ColorGreen))
          << scale;
      EXPECT_EQ(f.window->Screen().At(r.right * s, r.top * s), kBlue) << scale;
    }
    EXPECT_EQ(f.window->Screen().At(80 * s, 20 * s), mark) << scale;
  }
}

TEST(CarbonView, WithoutCompositingTheDrawEventPaintsNothing) {
  MacFixture<> f(1.0, 0);
  f.Add(IRECT(10, 10, 50, 40));
  f.Open();
  EXPECT_STREQ(f.graphics->GetGUIAPI(), "Carbon Non-Composited GUI");
  EXPECT_NE(f.window->RootControl(), nullptr);
  f.Ticks(1);
  // The pixel is still 0, so not even the blue background panel was painted.
  EXPECT_EQ(f.window->Screen().At(20, 20), 0u);
  IRECT r(0, 0, 10, 10);
  EXPECT_FALSE(f.graphics->BlitToScreen(&r));  // no drawing context outside a draw event
}

TEST(CarbonView, MousePointsLoseTheTitleBarAndThePaneOffset) {
  MacFixture<> f;
  f.Add(IRECT(10, 10, 50, 40));
  f.Open();
  f.in.MouseDown(20, 15);
  f.in.MouseUp(21, 16);
  f.in.MouseDrag(22, 17);  // no capture any more: nothing
  f.graphics->CloseEditorWindow();
  f.Open(10, 5);
  // The pane offset is subtracted as well: 30.9 - 10 and 25.9 - 5 are both 20.9, which is cut to
  // 20.
  f.in.MouseDown(30.9, 25.9);  // truncated
  EXPECT_EQ(f.log, (std::vector<std::string>{"probe down 20,15", "probe up 21,16",
                                             "probe down 20,20"}));
}

TEST(CarbonView, ModifierRules) {
  struct Case {
    int button;
    std::uint32_t mods;
    bool right, shift, control, option;
  } cases[] = {
      {1, 0, false, false, false, false},
      {2, 0, true, false, false, false},
      {1, kModCommand, true, false, false, false},
      {1, kModShift | kModOption, false, true, false, true},
      {1, kModControl, false, false, true, false},
  };
  for (const Case& c : cases) {
    MacFixture<> f;
    auto* m = f.Add<ModControl>(IRECT(10, 10, 50, 40));
    f.Open();
    f.in.MouseDown(20, 20, c.mods, c.button);
    // The left flag is set in every case here, for button 2 too, so a handler must look at the
    // right flag to tell the clicks apart. Command turns button 1 into a right click; Control does
    // not.
    EXPECT_TRUE(m->mLastMod.left);
    EXPECT_EQ(m->mLastMod.right, c.right) << c.button << " " << c.mods;
    EXPECT_EQ(m->mLastMod.shift, c.shift);
    EXPECT_EQ(m->mLastMod.control, c.control);
    EXPECT_EQ(m->mLastMod.option, c.option);
    EXPECT_FALSE(m->mLastMod.wheel);
  }
}

TEST(CarbonView, ControlRightClickOnAParameterGoesToTheHost) {
  MacFixture<> f;
  f.Add(IRECT(10, 10, 50, 40), 2);
  f.Add(IRECT(60, 10, 90, 40));
  f.Open();
  // The view leaves this click unhandled, so the window passes it on and the control sees nothing.
  // The parameter index is kept for the host to take.
  EXPECT_EQ(f.in.MouseDown(20, 20, kModControl, 2), wsys::kEventNotHandled);
  EXPECT_TRUE(f.log.empty());
  ASSERT_EQ(f.window->mPassedOn.size(), 1u);
  EXPECT_EQ(f.graphics->TakeLastClickedParamIdx(), 2);
  // Command makes button 1 a right click, so this is the same gesture over a control whose
  // parameter index is -1.
  f.in.MouseDown(70, 20, kModControl | kModCommand);  // no parameter there: an ordinary click
  EXPECT_EQ(f.log, (std::vector<std::string>{"probe down 70,20"}));
}

TEST(CarbonView, DoubleClickIsNotASecondMouseDown) {
  MacFixture<> f;
  f.Add(IRECT(10, 10, 50, 40));
  f.Open();
  // The second press arrives as a double click in place of a mouse-down, while both releases are
  // delivered.
  f.in.DoubleClick(20, 20);
  EXPECT_EQ(f.log, (std::vector<std::string>{"probe down 20,20", "probe up 20,20",
                                             "probe dbl 20,20", "probe up 20,20"}));
}

TEST(CarbonView, OnlyTheVerticalWheelIsHandled) {
  MacFixture<> f;
  f.Add(IRECT(10, 10, 50, 40));
  f.Open();
  // The horizontal axis is refused and leaves no line in the log; the vertical one reaches the
  // control with its delta of 2.
  EXPECT_EQ(f.in.Wheel(20, 20, -3, wsys::kWheelAxisX), wsys::kEventNotHandled);
  EXPECT_EQ(f.in.Wheel(20, 20, 2), wsys::kNoErr);
  EXPECT_EQ(f.log, (std::vector<std::string>{"probe wheel 2 w 20,20"}));
}

TEST(CarbonView, KeyTable) {
  // The expected keys run from 5 for 0 to 14 for 9, and from 15 for A to 40 for Z in either case;
  // -1 marks a key that is not taken. The arrows come with character 0, so their code alone tells
  // them apart.
  struct Case {
    int code;
    char c;
    int key;
  } cases[] = {{49, ' ', 0},  {126, 0, 1},  {125, 0, 2},  {123, 0, 3},  {124, 0, 4},
               {29, '0', 5},  {25, '9', 14}, {0, 'A', 15}, {6, 'Z', 40}, {0, 'a', 15},
               {6, 'z', 40},  {36, '\r', -1}, {27, '-', -1}, {53, 27, -1}};
  for (const Case& c : cases) EXPECT_EQ(IGraphicsCarbon::KeyCodeOf(c.code, c.c), c.key) << c.c;

  MacFixture<> f;
  f.Add(IRECT(10, 10, 50, 40));
  f.Open();
  // A key is delivered with the last mouse position, so the pointer is put over the control first.
  // The letter b then gives 15 + 1 = 16.
  f.in.MouseMove(25, 30);
  EXPECT_EQ(f.in.Key(0, 'b'), wsys::kNoErr);
  EXPECT_EQ(f.in.Key(27, '-'), wsys::kEventNotHandled);  // back to the host
  EXPECT_EQ(f.log, (std::vector<std::string>{"probe key 16 25,30"}));
}

TEST(CarbonView, HelpTagShowsAfter90TicksAndGoesAfter600More) {
  MacFixture<> f;
  f.graphics->mEnableTooltips = true;
  f.graphics->mHandleMouseOver = true;
  auto* c = f.Add(IRECT(10, 10, 50, 40));
  c->mTooltip = "Gain";
  f.Open();
  // Uses up the immediate first tick; otherwise the countdown below would be off by one.
  f.Ticks(0);
  f.in.MouseMove(20, 15);
  c->mTooltip = "changed";  // the pending tag keeps its own copy
  auto& tags = f.Services().mTags;
  f.Ticks(89);
  EXPECT_TRUE(tags.empty());
  f.Ticks(1);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].text, "Gain");
  EXPECT_EQ(tags[0].side, 19);
  EXPECT_DOUBLE_EQ(tags[0].screenAt.x, 100 + 20);
  // The tag is placed from the pointer, not from the control: the same x, and 23 below it.
  EXPECT_DOUBLE_EQ(tags[0].screenAt.y, 100 + 15 + 23);
  f.Ticks(599);
  EXPECT_TRUE(f.Services().TagVisible());
  f.Ticks(1);
  EXPECT_FALSE(f.Services().TagVisible());
  // The pointer has not moved since, and the expired tag does not come back.
  f.Ticks(700);
  EXPECT_EQ(tags.size(), 1u);
}

TEST(CarbonView, MovingToAnotherControlRestartsTheCountdownAndAClickHidesTheTag) {
  MacFixture<> f;
  f.graphics->mEnableTooltips = true;
  f.graphics->mHandleMouseOver = true;
  f.Add(IRECT(10, 10, 50, 40))->mTooltip = "one";
  f.Add(IRECT(60, 10, 90, 40))->mTooltip = "two";
  f.Open();
  f.Ticks(0);
  f.in.MouseMove(20, 15);
  f.Ticks(60);
  f.in.MouseMove(70, 15);
  // The 60 ticks over the first control do not count: 60 + 89 is well past 90, yet no tag appears
  // until the pointer has been over the second control for 90.
  f.Ticks(89);
  EXPECT_TRUE(f.Services().mTags.empty());
  f.Ticks(1);
  ASSERT_EQ(f.Services().mTags.size(), 1u);
  EXPECT_EQ(f.Services().mTags[0].text, "two");
  f.in.MouseDown(70, 15);
  EXPECT_FALSE(f.Services().TagVisible());
}
