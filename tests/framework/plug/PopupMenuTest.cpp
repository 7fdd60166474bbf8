// IPopupMenu.
#include <gtest/gtest.h>

#include "framework/plug/IPopupMenu.h"

namespace {

// Exercises the menu's item list: insertion by index, item flags, separators, submenus and
// numbered display text, with each test building its own menu on the stack and reading the result
// back by index.
TEST(IPopupMenu, InsertPositions) {
  IPopupMenu m;
  m.AddItem("a");
  m.AddItem("b");
  m.AddItem("c");
  m.AddItem("end", 10);  // past the end appends
  m.AddItem("first", -5);  // another negative index puts it first
  // The list is first, a, b, c, end at this point, so index 2 puts "mid" between "a" and "b".
  m.AddItem("mid", 2);
  ASSERT_EQ(m.GetNItems(), 6);
  const char* expected[] = {"first", "a", "mid", "b", "c", "end"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(m.GetItemText(i), expected[i]);
  EXPECT_EQ(m.GetItem(6), nullptr);
  EXPECT_EQ(m.GetItem(-1), nullptr);
  EXPECT_STREQ(m.GetItemText(99), "");
  EXPECT_EQ(m.mChosenIndex, -1);
}

TEST(IPopupMenu, FlagsAndChecks) {
  IPopupMenu m;
  m.AddItem("x", -1, IPopupMenuItem::kDisabled);
  m.AddItem(nullptr);
  m.AddItem("z", -1, IPopupMenuItem::kTitle);
  EXPECT_STREQ(m.GetItemText(1), "");
  EXPECT_TRUE(m.SetItemChecked(0, true));
  EXPECT_EQ(m.GetItem(0)->GetFlags(), IPopupMenuItem::kDisabled | IPopupMenuItem::kChecked);
  EXPECT_FALSE(m.SetItemChecked(3, true));
  // Moves the check to item 2 but touches no other flag, so item 0 stays disabled. An index of -1
  // matches no item and so clears them all.
  m.CheckOnlyItem(2);
  EXPECT_FALSE(m.GetItem(0)->GetChecked());
  EXPECT_TRUE(m.GetItem(0)->GetFlags() & IPopupMenuItem::kDisabled);
  EXPECT_TRUE(m.GetItem(2)->GetChecked());
  EXPECT_TRUE(m.GetItem(2)->GetIsTitle());
  m.CheckOnlyItem(-1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(m.GetItem(i)->GetChecked());
}

TEST(IPopupMenu, SeparatorsKeepPositions) {
  IPopupMenu m;
  m.AddItem("a");
  IPopupMenuItem* sep = m.AddSeparator();
  m.AddItem("b");
  EXPECT_EQ(m.GetItem(1), sep);
  EXPECT_TRUE(sep->GetIsSeparator());
  EXPECT_STREQ(m.GetItemText(2), "b");
}

TEST(IPopupMenu, SubmenusAreNotOwned) {
  IPopupMenu sub;
  sub.AddItem("inner");
  {
    // The inner scope destroys the parent before the submenu is read again.
    IPopupMenu top;
    IPopupMenuItem* item = top.AddSubmenu("More", &sub);
    EXPECT_EQ(item->GetSubmenu(), &sub);
    top.DestroyItems();
    EXPECT_EQ(top.GetNItems(), 0);
  }
  EXPECT_STREQ(sub.GetItemText(0), "inner");  // the submenu survives its parent
}

TEST(IPopupMenu, Prefixes) {
  IPopupMenu m;
  m.AddItem("x");
  EXPECT_EQ(m.ShownItemText(0), "x");
  // The prefix is a digit count for a one-based number, so item 0 shows as 01.
  m.SetPrefix(2);
  EXPECT_EQ(m.ShownItemText(0), "01: x");
  m.SetPrefix(3);
  EXPECT_EQ(m.ShownItemText(0), "001: x");
}

}  // namespace
