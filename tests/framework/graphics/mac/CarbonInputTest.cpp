// Text entry, popup menus and the size change from the timer in the Carbon view.
#include <gtest/gtest.h>

#include "framework/plug/IPopupMenu.h"
#include "tests/framework/graphics/mac/MacFixture.h"

namespace {
// Drives text entry, popup menus and a resize from the idle call, using injected keys, clicks and
// timer ticks. A text entry opens over a control, takes the keyboard focus, filters what is typed,
// and ends by handing its text to the control or dropping it. Menus take their answers from a
// queue that must be filled before the menu opens, because CreateIPopupMenu returns the choice
// itself. The resize test closes the view inside that view's own timer tick and leaves it to the
// event loop's next turn to open another.
struct EntryCase {
  int paramIdx;  // -1: a free text entry
  int maxLength;
  const char* typed;
  const char* held;
};
}  // namespace

TEST(CarbonTextEntry, FiltersByParameterKindAndLength) {
  // Parameter 1 is an enum, parameter 0 a double.
  const EntryCase cases[] = {
      {1, 7, "1.5", "15"},  {0, 7, "1,5", "15"},      {0, 7, "-1.5k", "-1.5"},
      {-1, 7, "12345678", "1234567"}, {-1, 3, "a.b,c", "a.b"},
      // The limit counts characters; one that is begun is finished, none is cut.
      {-1, 2, "a\xC3\xA9\xE2\x82\xAC", "a\xC3\xA9"},
      {-1, 3, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
      {-1, 3, "ab\xC3\xA9\x08\x08x", "ax"},  // a backspace takes a whole character back
  };
  for (const EntryCase& c : cases) {
    MacFixture<> f;
    auto* ctl = f.Add(IRECT(10, 10, 50, 40), c.paramIdx);
    ctl->mMaxEntryLength = c.maxLength;
    f.Open();
    IText style;
    IRECT r(10, 10, 50, 30);
    // The parameter passed here selects the filter. The enum drops the point of 1.5 and holds 15;
    // the double keeps sign and point but drops a comma or a letter; null means free text, limited
    // by length alone.
    f.graphics->CreateTextEntry(ctl, &style, &r, "", c.paramIdx >= 0 ? f.plug->GetParam(c.paramIdx) : nullptr);
    ASSERT_TRUE(f.graphics->CarbonView()->TextEntryOpen());
    EXPECT_EQ(f.window->KeyboardFocus(), f.graphics->CarbonView()->TextEntryView());
    f.in.Text(c.typed);
    // In the last case a, b and a two-byte letter are held. Two backspaces leave a, and x makes
    // ax; erasing byte by byte would have given abx.
    EXPECT_EQ(f.graphics->CarbonView()->TextEntryView()->mText, c.held) << c.typed;
  }
}

TEST(CarbonTextEntry, ReturnAndClicksElsewhereCommitWheelAndDeactivationDiscard) {
  enum How { kReturn, kEnter, kClickElsewhere, kWheel, kDeactivate };
  struct Case {
    How how;
    bool committed;
  } cases[] = {{kReturn, true}, {kEnter, true}, {kClickElsewhere, true}, {kWheel, false},
               {kDeactivate, false}};
  for (const Case& c : cases) {
    MacFixture<> f;
    auto* ctl = f.Add(IRECT(10, 10, 50, 40));
    f.Open();
    IText style;
    IRECT r(10, 10, 50, 30);
    f.graphics->CreateTextEntry(ctl, &style, &r, "old", nullptr);
    f.in.Text("new");  // replaces the selected initial text
    // A click inside the field is the field's own.
    EXPECT_EQ(f.in.MouseDown(20, 20), wsys::kEventNotHandled);
    switch (c.how) {
      case kReturn: f.in.Key(wsys::kKeyReturn, '\r'); break;
      // The Enter key brings character 3 instead of a carriage return and has to commit as well.
      case kEnter: f.in.Key(wsys::kKeyEnter, 3); break;
      // This point is outside both the field and its control.
      case kClickElsewhere: f.in.MouseDown(150, 80); break;
      case kWheel: f.in.Wheel(150, 80, 1); break;
      case kDeactivate: f.in.Deactivate(); break;
    }
    EXPECT_FALSE(f.graphics->CarbonView()->TextEntryOpen());
    // However the entry ends, the window's focus and the user focus flag are both given up.
    EXPECT_EQ(f.window->KeyboardFocus(), nullptr);
    EXPECT_FALSE(f.window->mUserFocus);
    EXPECT_EQ(ctl->mEntered, c.committed ? "new" : "") << c.how;
  }
}

TEST(CarbonTextEntry, CommittedTextSetsTheParameterAndASecondEntryIsIgnored) {
  MacFixture<> f;
  auto* ctl = f.Add(IRECT(10, 10, 50, 40), 0);
  f.Open();
  IText style;
  IRECT r(10, 10, 50, 30);
  f.graphics->CreateTextEntry(ctl, &style, &r, "-6.0", f.plug->GetParam(0));
  // With an entry open this call changes nothing: the field keeps its text and also its parameter,
  // which the commit below still sets although null is passed here.
  f.graphics->CreateTextEntry(ctl, &style, &r, "x", nullptr);
  EXPECT_EQ(f.graphics->CarbonView()->TextEntryView()->mText, "-6.0");
  // The initial text is selected, so typing replaces it and Return commits -12, not the two texts
  // joined.
  f.in.Text("-12");
  f.in.Key(wsys::kKeyReturn, '\r');
  EXPECT_DOUBLE_EQ(f.plug->GetParam(0)->mValue, -12.0);
}

TEST(CarbonTextEntry, NoEntryWithoutCompositing) {
  // Attributes 0 leave out the compositing flag, and in such a window CreateTextEntry opens no
  // field.
  MacFixture<> f(1.0, 0);
  auto* ctl = f.Add(IRECT(10, 10, 50, 40));
  f.Open();
  IRECT r(10, 10, 50, 30);
  f.graphics->CreateTextEntry(ctl, nullptr, &r, "x", nullptr);
  EXPECT_FALSE(f.graphics->CarbonView()->TextEntryOpen());
}

namespace {
// Opens its menu on mouse-down, as menu controls do.
class MenuControl : public ProbeControl {
 public:
  using ProbeControl::ProbeControl;
  void HandleMouseDown(int x, int y, IMouseMod* mod) override {
    ProbeControl::HandleMouseDown(x, y, mod);
    // Runs inside the mouse-down, so the menu has been answered before the control's handler
    // returns. The result is kept for the test to read afterwards.
    mResult = mGraphics->CreateIPopupMenu(mMenu, &mRECT);
  }
  IGraphics* mGraphics = nullptr;
  IPopupMenu* mMenu = nullptr;
  IPopupMenu* mResult = nullptr;
};
}  // namespace

TEST(CarbonPopup, OpensBelowTheRectangleAndReturnsTheChosenSubmenu) {
  MacFixture<> f;
  f.Open(3, 4);
  IPopupMenu top, sub;
  // Item numbers get two digits. The separator shows no number but is counted, which makes the
  // third item 03.
  top.SetPrefix(2);
  top.AddItem("a");
  top.AddSeparator();
  top.AddSubmenu("more", &sub);
  sub.AddItem("x");
  sub.AddItem("y");
  sub.AddItem("z", -1, IPopupMenuItem::kChecked);
  // The first answer takes item 2 of the top menu and then item 2 of the submenu, z. The second is
  // an empty path, which dismisses the menu.
  f.Services().mMenuAnswers = {{2, 2}, {}};
  IRECT r(20, 30, 60, 45);
  // The result is the menu that holds the chosen item, not the one that was opened, so the index
  // is read from sub.
  EXPECT_EQ(f.graphics->CreateIPopupMenu(&top, &r), &sub);
  EXPECT_EQ(sub.GetChosenItemIdx(), 2);
  const auto& shown = f.Services().mMenus.at(0);
  // The window's content starts at 100, 100 on the screen. Adding the pane offset and the
  // rectangle gives x = 123 and y = 154, five below the bottom edge.
  EXPECT_DOUBLE_EQ(shown.screenAt.x, 100 + 3 + 20);
  EXPECT_DOUBLE_EQ(shown.screenAt.y, 100 + 4 + 45 + 5);
  EXPECT_EQ(shown.items, (std::vector<std::string>{"01: a", "", "03: more"}));
  EXPECT_EQ(f.graphics->CreateIPopupMenu(&top, &r), nullptr);  // dismissed
  IPopupMenu empty;
  EXPECT_EQ(f.graphics->CreateIPopupMenu(&empty, &r), nullptr);
  EXPECT_EQ(f.Services().mMenus.size(), 2u);  // an empty menu is never shown
}

TEST(CarbonPopup, AMenuOpenedOnMouseDownStillEndsTheGesture) {
  MacFixture<> f;
  auto* ctl = f.Add<MenuControl>(IRECT(10, 10, 50, 40), 1);
  IPopupMenu menu;
  menu.AddItem("Off");
  menu.AddItem("On");
  ctl->mGraphics = f.graphics;
  ctl->mMenu = &menu;
  f.Open();
  f.Services().mMenuAnswers = {{1}};
  f.in.MouseDown(20, 20);
  f.in.MouseUp(20, 20);  // taken by the menu's own tracking
  EXPECT_EQ(ctl->mResult, &menu);
  // The control's mouse-up went to the menu, so the gesture must be closed without it; otherwise
  // the parameter would stay touched.
  EXPECT_EQ(f.plug->mEvents, (std::vector<std::string>{"touch 1", "release 1"}));
  EXPECT_FALSE(f.graphics->mUserGesture);
}

namespace {
// Its idle refresh resizes the editor; the host closes the view at once and opens it again on
// its next turn, at the new size.
class ResizingPlug : public GfxTestPlug {
 public:
  void OnEditorIdle() override {
    GfxTestPlug::OnEditorIdle();
    if (mResizeOnIdle) {
      // Cleared before the call, so that idle calls after the reopening do not resize again.
      mResizeOnIdle = false;
      GraphicsOf(this)->Resize(300, 150, 0);
    }
  }
  bool ResizeEditor(int w, int h, int mode) override {
    GfxTestPlug::ResizeEditor(w, h, mode);
    auto* g = static_cast<IGraphicsMac*>(GraphicsOf(this));
    // This runs within the view's own timer tick, so the view is already gone when OnEditorIdle
    // returns to it.
    g->CloseEditorWindow();
    // Everything the next turn needs is captured by value, because w, h and g are locals that end
    // with this call.
    wsys::MainEventLoop().PostNextTurn([g, w, h, win = mWindow] {
      // The window keeps its position and takes the new size before the view is opened in it.
      win->SetContentBounds({win->ContentBounds().x, win->ContentBounds().y, double(w), double(h)});
      g->OpenInCarbonWindow(win, nullptr, 0, 0);
    });
    return true;
  }
  bool mResizeOnIdle = false;
  wsys::Window* mWindow = nullptr;
};
}  // namespace

TEST(CarbonTimer, AResizeFromTheIdleCallClosesTheViewSafelyAndTheHostReopensIt) {
  MacFixture<ResizingPlug> f;
  f.plug->mWindow = f.window.get();
  f.Open();
  // Uses up the tick that comes at once after opening, so that Ticks(1) below is exactly one.
  f.Ticks(0);
  IGraphicsCarbon* first = f.graphics->CarbonView();
  f.plug->mResizeOnIdle = true;
  f.Ticks(1);  // the tick deletes its own view; the next turn opens a new one
  ASSERT_NE(f.graphics->CarbonView(), nullptr);
  EXPECT_EQ(f.plug->mResizes.size(), 1u);
  EXPECT_EQ(f.graphics->CarbonView()->GetView()->Frame().w, 300);
  // The closed view's timer is gone and the new view's is the one left; with both running, the
  // three ticks below would give more than three idle calls.
  EXPECT_EQ(wsys::MainEventLoop().TimerCount(), 1);
  (void)first;
  const int idles = f.plug->mEditorIdles;
  f.Ticks(3);
  EXPECT_EQ(f.plug->mEditorIdles, idles + 3);
  EXPECT_EQ(f.window->Screen().Width(), 300);
}
