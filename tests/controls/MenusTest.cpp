// The popup menus: the text they show, the menu they open, the value a choice or the wheel
// gives, and the GUI-scale menu's direct hand-off.
#include <gtest/gtest.h>

#include "controls/kit/StyleSet.h"
#include "controls/menus/IMyPopupMenu_SVG1.h"
#include "framework/plug/IPopupMenu.h"
#include "tests/support/ControlsTestPlug.h"

namespace {

// Gives the menus under test a look with two layers, an empty style below and a text style above,
// and a single state. The text layer matters because ShownText is what most of these tests
// compare.
IStyleSet TextLook() {
  IStyleSet set;
  set.mLayers.resize(2);
  AddEmptyStyle(set.mLayers[0].mEntries);
  AddTextStyle(set.mLayers[1].mEntries, nullptr, nullptr, ColorWhite, 14, 0, 1, 1, 3);
  set.mNumStates = 1;
  return set;
}

}  // namespace

TEST(MenusTest, AChoiceSetsItsValueAndTheCheckMarkFollowsTheParameter) {
  ControlsFixture f;
  IStyleSet look = TextLook();
  f.plug->GetParam(ControlsTestPlug::kMode)->mValue = 2.0;
  auto* menu =
      f.Add(new IMyPopupMenu_SVG1(f.plug, IRECT(10, 10, 90, 30), ControlsTestPlug::kMode, &look));
  EXPECT_EQ(menu->ShownText(), "Auto");
  EXPECT_EQ(menu->mNumItems, 3);
  // One answer is queued for two clicks: the first click takes entry 1, and the second finds the
  // queue empty, which counts as dismissing the menu.
  f.graphics->mMenuAnswers.push_back(1);
  IMouseMod mod(true);
  f.graphics->HandleMouseDown(20, 20, &mod);
  ASSERT_EQ(f.graphics->mMenus.size(), 1u);
  EXPECT_EQ(f.graphics->mMenus[0].items, (std::vector<std::string>{"Off", "On", "Auto"}));
  // The check mark sits on entry 2 because the parameter still holds 2 when the menu opens; the
  // choice is applied afterwards.
  EXPECT_EQ(f.graphics->mMenus[0].flags, (std::vector<int>{0, 0, IPopupMenuItem::kChecked}));
  EXPECT_EQ(f.graphics->mMenus[0].rect, IRECT(10, 10, 90, 30));
  // The control holds the choice scaled to 0..1 and the parameter holds the plain index: entry 1
  // of three gives 1 / (3 - 1) = 0.5.
  EXPECT_DOUBLE_EQ(menu->mValue, 0.5);
  EXPECT_EQ(f.plug->GetParam(ControlsTestPlug::kMode)->mValue, 1.0);
  EXPECT_EQ(menu->ShownText(), "On");
  // A dismissed menu changes nothing but sends the value again.
  const std::size_t changes = f.plug->mChanges.size();
  f.graphics->HandleMouseDown(20, 20, &mod);
  EXPECT_DOUBLE_EQ(menu->mValue, 0.5);
  EXPECT_EQ(f.plug->mChanges.size(), changes + 1);
}

TEST(MenusTest, AWheelNotchUpMovesToTheLowerValueAndStopsAtTheEnds) {
  struct Case {
    double from;
    int notches;
    double to;
  };
  // Notches are subtracted and the result is held within 0..2: 2 - 5 = -3 ends at 0, 2 - (-1) = 3
  // ends at 2, and 0 - (-1) gives 1.
  const Case cases[] = {{1, 1, 0}, {0, 1, 0}, {2, -1, 2}, {2, 5, 0}, {0, -1, 1}};
  for (const Case& c : cases) {
    ControlsFixture f;
    IStyleSet look = TextLook();
    f.plug->GetParam(ControlsTestPlug::kMode)->mValue = c.from;
    auto* menu =
        f.Add(new IMyPopupMenu_SVG1(f.plug, IRECT(0, 0, 50, 20), ControlsTestPlug::kMode, &look));
    IMouseMod mod;
    menu->HandleMouseWheel(5, 5, &mod, c.notches);
    EXPECT_EQ(f.plug->GetParam(ControlsTestPlug::kMode)->mValue, c.to)
        << c.from << " " << c.notches;
  }
}

TEST(MenusTest, TheScaleMenuHandsItsChoiceOverDirectlyAndIgnoresTheWheel) {
  ControlsFixture f;
  IStyleSet look = TextLook();
  auto* menu = f.Add(
      new IMyPopupMenuGUIScale_SVG1(f.plug, IRECT(0, 0, 50, 20), ControlsTestPlug::kScale, &look));
  EXPECT_EQ(menu->ShownText(), "100%");
  f.graphics->mMenuAnswers.push_back(4);  // "150%"
  IMouseMod mod(true);
  menu->HandleMouseDown(5, 5, &mod);
  // Entry 4 becomes 0.4, which is 4 / 10, so the parameter's highest index is 10.
  EXPECT_DOUBLE_EQ(menu->mValue, 0.4);
  EXPECT_EQ(f.plug->GetParam(ControlsTestPlug::kScale)->mValue, 4.0);
  menu->HandleMouseWheel(5, 5, &mod, 3);
  EXPECT_EQ(f.plug->GetParam(ControlsTestPlug::kScale)->mValue, 4.0);
  // Counted after the wheel call, so that the difference below comes from the dismissed menu
  // alone.
  const std::size_t changes = f.plug->mChanges.size();
  menu->HandleMouseDown(5, 5, &mod);  // dismissed: the same value once more
  EXPECT_EQ(f.plug->mChanges.size(), changes + 1);
  EXPECT_EQ(f.plug->GetParam(ControlsTestPlug::kScale)->mValue, 4.0);
}

TEST(MenusTest, ADisplayTextOfMoreThanTwentyCharactersIsCutInTheBox) {
  // The two texts lie on either side of the limit: twenty characters fit as they are, the
  // twenty-first is dropped, and both show the same box text.
  for (const char* text : {"12345678901234567890", "123456789012345678901"}) {
    ControlsFixture f;
    IStyleSet look = TextLook();
    IParam* p = f.plug->GetParam(ControlsTestPlug::kPage);
    p->AddDisplayText(0, text);
    p->AddDisplayText(1, "short");
    IMyPopupMenu_SVG1 menu(f.plug, IRECT(0, 0, 50, 20), ControlsTestPlug::kPage, &look);
    EXPECT_EQ(menu.ShownText(), "12345678901234567890");
    EXPECT_STREQ(menu.mMenu.GetItemText(0), text);  // the menu shows it whole
  }
}
