// The 110 style sets as the style tables fill them.
#include <gtest/gtest.h>

#include <set>

#include "controls/kit/StyleSet.h"
#include "editor/styles/FillStyleSets.h"

namespace {

// The colours handed to the build all differ from each other, so a set that takes the wrong one
// fails its comparison.
const IColor kLabel(255, 20, 21, 22);
const IColor kSpare(255, 30, 30, 30);
// Only the red part differs, by 1 from box to box, which makes a shifted index visible.
const IColor kValueBg[6] = {IColor(255, 1, 0, 0), IColor(255, 2, 0, 0), IColor(255, 3, 0, 0),
                            IColor(255, 4, 0, 0), IColor(255, 5, 0, 0), IColor(255, 6, 0, 0)};
const IColor kTab(255, 148, 150, 160);
const IColor kDark(255, 19, 19, 19);

// Fills 110 fresh sets for each test, so that no test sees changes made by another.
struct Filled {
  Filled() {
    for (int i = 0; i < 110; ++i) sets.push_back(std::make_unique<IStyleSet>());
    StyleBuildColours c;
    c.mReadoutLabel = kLabel;
    c.mReadoutSpare = kSpare;
    for (int i = 0; i < 6; ++i) c.mValueBackground[i] = kValueBg[i];
    FillStyleSets(sets, c);
  }
  IStyleSet& operator[](int k) { return *sets[static_cast<std::size_t>(k)]; }
  // Uses at() for the layer and the state, so a missing one throws and fails the test where []
  // would read past the end.
  const IShapeStyle& Entry(int set, int layer, int state) {
    return (*this)[set].mLayers.at(static_cast<std::size_t>(layer)).mEntries.at(static_cast<std::size_t>(state));
  }
  IStyleSetList sets;
};

}  // namespace

// Sets in neither list below must have exactly one state: set 24 expects 2, set 28 expects 0 and
// set 0 expects 1.
TEST(ControlStylesTest, EverySetHasTheNumberOfStatesOfItsLook) {
  Filled f;
  const std::set<int> two = {24, 25, 26, 27, 29, 30, 31, 32, 36, 37, 38, 39, 40, 41, 42,
                             44, 45, 53, 54, 55, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67,
                             98, 99, 100, 101, 102, 105, 106, 107};
  const std::set<int> none = {2, 3, 5, 6, 7, 8, 28, 33, 43, 52, 56, 57, 68, 103, 104, 109};
  for (int k = 0; k < 110; ++k) {
    const int expected = two.count(k) ? 2 : none.count(k) ? 0 : 1;
    EXPECT_EQ(f[k].mNumStates, expected) << "set " << k;
    // Layers and states go together: a set without states has no layers, and a set with states has
    // at least one.
    EXPECT_EQ(f[k].mLayers.empty(), expected == 0) << "set " << k;
    EXPECT_TRUE(f[k].mScalable);
    for (const IStyleLayer& l : f[k].mLayers) {
      EXPECT_TRUE(l.mVisible);
      // Only an upper bound, because a layer may hold fewer entries than the set has states when
      // they share a look. Set 42 has two states but a single text entry.
      EXPECT_LE(static_cast<int>(l.mEntries.size()), f[k].mNumStates);
    }
  }
}

TEST(ControlStylesTest, ValueBoxSet42HasAFramedAndAPlainBoxAndOneText) {
  Filled f;
  // The sizes are fatal checks, as the entries read below exist only if they hold.
  ASSERT_EQ(f[42].mLayers.size(), 2u);
  ASSERT_EQ(f[42].mLayers[0].mEntries.size(), 2u);
  ASSERT_EQ(f[42].mLayers[1].mEntries.size(), 1u);
  const IShapeStyle& framed = f.Entry(42, 0, 0);
  EXPECT_EQ(framed.mKind, kShapeRoundRect);
  EXPECT_EQ(framed.mFillColor, kDark);
  EXPECT_EQ(framed.mCornerRadius, 1);
  EXPECT_TRUE(framed.mFrameOn);
  EXPECT_EQ(framed.mFrameColor, IColor(255, 63, 68, 73));
  EXPECT_EQ(framed.mFrameWidth, 1);
  EXPECT_FALSE(framed.mShadowOn);
  // State 1 keeps the box but drops its frame, with the width at 0 as well as the switch off.
  const IShapeStyle& plain = f.Entry(42, 0, 1);
  EXPECT_FALSE(plain.mFrameOn);
  EXPECT_EQ(plain.mFrameWidth, 0);
  const IShapeStyle& text = f.Entry(42, 1, 0);
  EXPECT_EQ(text.mKind, kShapeText);
  // The set carries only the style of the text and no words of its own; the contact sheet test
  // treats such a set as one whose control draws its own text.
  EXPECT_EQ(text.mText, "");
  EXPECT_EQ(text.mFontFace, nullptr);
  EXPECT_EQ(text.mTextStyle.mColor, IColor(255, 208, 209, 211));
  EXPECT_EQ(text.mBaseTextSize, 18);
  EXPECT_EQ(text.mTextVAlign, 1);
  EXPECT_EQ(text.mTextQuality, 3);
  // Set 45 has its text in the same place, layer 1, at size 12 instead of 18.
  EXPECT_EQ(f.Entry(45, 1, 0).mBaseTextSize, 12);
  // Set 0: an empty slot under a text, one state.
  ASSERT_EQ(f[0].mLayers.size(), 2u);
  EXPECT_EQ(f.Entry(0, 0, 0).mKind, kShapeEmpty);
  EXPECT_EQ(f.Entry(0, 1, 0).mBaseTextSize, 15);
}

TEST(ControlStylesTest, TabsSwapTheirColoursBetweenTheirStates) {
  Filled f;
  const char* const captions[] = {"Main 1", "Main 2", "Alerts 1", "Alerts 2", "GUI1", "GUI2"};
  // Six tabs are numbered in a row and the seventh stands apart at 107.
  for (int k : {36, 37, 38, 39, 40, 41, 107}) {
    const IShapeStyle& off = f.Entry(k, 0, 0);
    const IShapeStyle& on = f.Entry(k, 0, 1);
    // At rest the tab is dark with frame and text in the tab colour; selected, it is filled with
    // the tab colour, its text turns dark and the frame goes.
    EXPECT_EQ(off.mFillColor, kDark);
    EXPECT_EQ(off.mFrameColor, kTab);
    EXPECT_EQ(on.mFillColor, kTab);
    EXPECT_FALSE(on.mFrameOn);
    EXPECT_EQ(f.Entry(k, 1, 0).mTextStyle.mColor, kTab);
    EXPECT_EQ(f.Entry(k, 1, 1).mTextStyle.mColor, kDark);
    EXPECT_EQ(f.Entry(k, 1, 1).mBaseTextSize, 18);
    // Set 38 takes captions[2], "Alerts 1". Set 107 is handled first, because 107 - 36 = 71 lies
    // far beyond the six captions.
    const std::string caption = k == 107 ? "Misc" : captions[k - 36];
    EXPECT_EQ(f.Entry(k, 1, 0).mText, caption);
    EXPECT_EQ(f.Entry(k, 1, 1).mText, caption);
  }
}

TEST(ControlStylesTest, ButtonsTakeTheLookOfTheirFamilyWithTheirCaptionAndSize) {
  struct Case {
    int set;
    const char* caption;
    int size;
    int fontStyle;
  };
  // The rows mix both font styles, 1 for bold and 0 for normal, with sizes from 11 to 14.
  const Case cases[] = {{24, "IL", 14, 1}, {27, "LIM", 12, 1}, {32, "LRA", 14, 0},
                        {58, "AlLM", 11, 0}, {100, "Default", 12, 0}, {66, "Clear", 14, 0}};
  Filled f;
  for (const Case& c : cases) {
    // Caption, size and font style must be the same in both states, so a press never changes the
    // wording or the size of the text.
    for (int state = 0; state < 2; ++state) {
      const IShapeStyle& t = f.Entry(c.set, 1, state);
      EXPECT_EQ(t.mText, c.caption) << c.set;
      EXPECT_EQ(t.mBaseTextSize, c.size) << c.set;
      EXPECT_EQ(t.mFontStyle, c.fontStyle) << c.set;
    }
  }
  // The pressed match button casts a shadow; at rest it has none.
  EXPECT_FALSE(f.Entry(24, 0, 0).mShadowOn);
  EXPECT_TRUE(f.Entry(24, 0, 1).mShadowOn);
  EXPECT_EQ(f.Entry(24, 0, 1).mShadowColor, IColor(191, 20, 20, 20));
  EXPECT_EQ(f.Entry(24, 0, 1).mShadowDx, 1);
  EXPECT_EQ(f.Entry(24, 0, 1).mShadowDy, 2);
  // The first number of a colour is its alpha, so the caption at rest is drawn at about half
  // strength.
  EXPECT_EQ(f.Entry(24, 1, 0).mTextStyle.mColor, IColor(128, 194, 195, 196));
  // The check box shows one box in both states; only its mark changes.
  EXPECT_EQ(f[64].mLayers[0].mEntries.size(), 1u);
  // The unchecked mark is a space and not an empty text, so the set still counts as having its own
  // text.
  EXPECT_EQ(f.Entry(64, 1, 0).mText, " ");
  EXPECT_EQ(f.Entry(64, 1, 1).mText, "X");
}

TEST(ControlStylesTest, ReadoutSetsTakeTheReadoutColoursOfTheBuild) {
  Filled f;
  // Three runs of six sets follow the same order: for i = 2, set 94 has the third background, and
  // sets 88 and 82 have the label colour.
  for (int i = 0; i < 6; ++i) {
    const IShapeStyle& bg = f.Entry(92 + i, 0, 0);
    EXPECT_EQ(bg.mFillColor, kValueBg[i]);
    EXPECT_EQ(bg.mCornerRadius, 3);
    EXPECT_EQ(bg.mFrameWidth, 2);
    EXPECT_EQ(f.Entry(86 + i, 0, 0).mTextStyle.mColor, kLabel);
    EXPECT_EQ(f.Entry(80 + i, 0, 0).mTextStyle.mColor, kLabel);
  }
  for (int k : {71, 72, 73, 74}) EXPECT_EQ(f.Entry(k, 0, 0).mTextStyle.mColor, kLabel);
  EXPECT_EQ(f.Entry(4, 0, 0).mFillColor, kSpare);
  // These texts stay white whatever readout colours the build is given.
  for (int k : {9, 11, 13, 15, 17, 19, 75, 76, 77, 78, 79})
    EXPECT_EQ(f.Entry(k, 0, 0).mTextStyle.mColor, IColor(255, 255, 255, 255)) << k;
  // From 9 to 20 the numbers alternate, odd for a value text and even for a cell.
  for (int k : {10, 12, 14, 16, 18, 20}) {
    const IShapeStyle& cell = f.Entry(k, 0, 0);
    EXPECT_EQ(cell.mFillColor, IColor(255, 168, 173, 177));
    EXPECT_EQ(cell.mCornerRadius, 5);
    EXPECT_TRUE(cell.mShadowOn);
  }
  const IShapeStyle& panel = f.Entry(21, 0, 0);
  EXPECT_EQ(panel.mFillColor, IColor(255, 39, 39, 39));
  EXPECT_EQ(panel.mFrameColor, IColor(128, 13, 13, 13));
  EXPECT_EQ(panel.mShadowDy, 2);
  // The value texts are right-aligned and bold; the time is normal and smaller.
  EXPECT_EQ(f.Entry(9, 0, 0).mTextStyle.mAlign, 2);
  EXPECT_EQ(f.Entry(9, 0, 0).mTextStyle.mStyle, 1);
  EXPECT_EQ(f.Entry(19, 0, 0).mBaseTextSize, 22);
  EXPECT_EQ(f.Entry(19, 0, 0).mTextStyle.mStyle, 0);
  // The dialogue frame: nothing at rest, a translucent violet frame when dialogue is present.
  EXPECT_FALSE(f.Entry(105, 0, 0).mFrameOn);
  EXPECT_EQ(f.Entry(105, 0, 1).mFrameColor, IColor(192, 255, 128, 255));
  EXPECT_EQ(f.Entry(105, 0, 1).mFrameWidth, 3);
}

// The tables go up to set 109, but a list of 30 must be filled for 0 to 29 without being
// lengthened or read past its end. Sets 21 and 24 show that the ones it holds are still filled.
TEST(ControlStylesTest, AShortListGetsTheSetsItHolds) {
  IStyleSetList sets;
  for (int i = 0; i < 30; ++i) sets.push_back(std::make_unique<IStyleSet>());
  FillStyleSets(sets, StyleBuildColours{});
  EXPECT_EQ(sets.size(), 30u);
  EXPECT_EQ(sets[24]->mNumStates, 2);
  EXPECT_EQ(sets[21]->mLayers.size(), 1u);
}
