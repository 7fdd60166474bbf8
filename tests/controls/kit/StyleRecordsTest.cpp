// The style records, their primitives, the rescale and the deletion.
#include <gtest/gtest.h>

#include "controls/kit/StyleSet.h"

namespace {
// The three colours are distinct, so one stored in another's field shows up in the comparisons.
const IColor kFill(255, 10, 20, 30);
const IColor kFrame(200, 1, 2, 3);
const IColor kShadow(191, 20, 20, 20);
}  // namespace

TEST(StyleRecordsTest, EntriesStartAsTheDefaultsAndPrimitivesReturnTheirIndex) {
  std::vector<IShapeStyle> entries;
  EXPECT_EQ(AddEmptyStyle(entries), 0);
  EXPECT_EQ(AddRectStyle(entries, kFill, false, kFrame, 2, false, kShadow, 1, 2), 1);
  // The reference is taken after both appends, since a growing vector may move its entries and
  // leave an earlier reference dangling.
  const IShapeStyle& e = entries[0];
  EXPECT_TRUE(e.mEnabled);
  EXPECT_EQ(e.mKind, kShapeEmpty);
  EXPECT_EQ(e.mFillColor, IColor(255, 0, 0, 0));
  EXPECT_EQ(e.mFrameWidth, 0);
  EXPECT_FALSE(e.mShadowBlur);
  EXPECT_FALSE(e.mNoMargin);
  EXPECT_EQ(e.mScaleX, 1.0);
  EXPECT_STREQ(e.mTextStyle.mFontName, "Verdana");
  EXPECT_EQ(e.mTextStyle.mSize, 12);
  EXPECT_EQ(e.mTextStyle.mAlign, 1);
  EXPECT_EQ(e.mTextStyle.mVAlign, 0);
  EXPECT_EQ(e.mTextStyle.mEntryBackground, IColor(255, 255, 255, 255));
  EXPECT_EQ(e.mRect, IRECT());
}

TEST(StyleRecordsTest, RoundRectsDropTheWidthAndOffsetsOfWhatIsOffRectanglesKeepThem) {
  std::vector<IShapeStyle> entries;
  // Entries 0 and 2 get the same numbers and differ only in the two switches; entry 1 has both
  // switches off like entry 0 but is a plain rectangle.
  AddRoundRectStyle(entries, kFill, 5, false, kFrame, 2, false, kShadow, 1, 2);
  AddRectStyle(entries, kFill, false, kFrame, 2, false, kShadow, 1, 2);
  AddRoundRectStyle(entries, kFill, 5, true, kFrame, 2, true, kShadow, 1, 2);
  EXPECT_EQ(entries[0].mKind, kShapeRoundRect);
  EXPECT_EQ(entries[0].mCornerRadius, 5);
  EXPECT_EQ(entries[0].mFrameWidth, 0);
  EXPECT_EQ(entries[0].mShadowDx, 0);
  EXPECT_EQ(entries[0].mShadowDy, 0);
  EXPECT_EQ(entries[0].mFrameColor, kFrame);  // colours are kept either way
  EXPECT_EQ(entries[1].mKind, kShapeRect);
  EXPECT_EQ(entries[1].mFrameWidth, 2);
  EXPECT_EQ(entries[1].mShadowDx, 1);
  EXPECT_EQ(entries[1].mShadowDy, 2);
  EXPECT_TRUE(entries[2].mFrameOn);
  EXPECT_EQ(entries[2].mFrameWidth, 2);
  EXPECT_EQ(entries[2].mShadowDy, 2);
  EXPECT_EQ(entries[2].mShadowColor, kShadow);
}

TEST(StyleRecordsTest, TextsKeepTheirArgumentsAndOnlyValidAlignmentsReachTheTextStyle) {
  std::vector<IShapeStyle> entries;
  static const char kFace[] = "A face name longer than thirty-one characters";
  AddTextStyle(entries, "LIM", kFace, IColor(128, 194, 195, 196), 14, 1, 5, 1, 3);
  AddTextStyle(entries, nullptr, nullptr, kFill, 10, 0, 2, 0, 0);
  const IShapeStyle& t = entries[0];
  EXPECT_EQ(t.mKind, kShapeText);
  EXPECT_EQ(t.mText, "LIM");
  EXPECT_EQ(t.mFontFace, kFace);
  EXPECT_EQ(t.mFillColor, IColor(128, 194, 195, 196));
  EXPECT_EQ(t.mTextStyle.mColor, IColor(128, 194, 195, 196));
  EXPECT_EQ(t.mBaseTextSize, 14);
  EXPECT_EQ(t.mTextStyle.mSize, 14);
  EXPECT_EQ(t.mTextStyle.mStyle, 1);
  EXPECT_EQ(t.mTextStyle.mQuality, 3);
  // The invalid 5 is kept in mTextAlign, while mTextStyle.mAlign holds 1; the valid 2 of the
  // second entry does reach its text style.
  EXPECT_EQ(t.mTextAlign, 5);
  EXPECT_EQ(t.mTextStyle.mAlign, 1);
  EXPECT_EQ(t.mTextVAlign, 1);
  EXPECT_EQ(t.mTextStyle.mVAlign, 0);  // the drawing places the text itself
  // The text style holds only the first 31 characters of the face; the full name survives in
  // mFontFace.
  EXPECT_EQ(std::string(t.mTextStyle.mFontName), std::string(kFace).substr(0, 31));
  EXPECT_FALSE(t.mFrameOn);
  // Null text becomes an empty string, and a null face leaves the default font name in place.
  EXPECT_EQ(entries[1].mText, "");
  EXPECT_STREQ(entries[1].mTextStyle.mFontName, "Verdana");
  EXPECT_EQ(entries[1].mTextStyle.mAlign, 2);
}

struct ScaleCase {
  double sx, sy;
  int baseSize, size;
  IRECT base, scaled;
};

class ScaleStyleSetTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleStyleSetTest, TextSizeFollowsTheVerticalScaleAndRectanglesTruncateTowardZero) {
  const ScaleCase c = GetParam();
  IStyleSet set;
  set.mLayers.resize(2);
  AddTextStyle(set.mLayers[0].mEntries, "x", nullptr, kFill, c.baseSize, 0, 1, 1, 3);
  AddEmptyStyle(set.mLayers[1].mEntries);
  set.mLayers[1].mVisible = false;  // scaled all the same
  set.mLayers[1].mEntries[0].mEnabled = false;
  for (IStyleLayer& l : set.mLayers) {
    l.mEntries[0].mBaseRect = c.base;
    l.mEntries[0].mBaseTextRect = c.base;
    // A non-null pointer is enough here: the loop after the scaling checks that it has been reset,
    // so that a font made for the old size is not used again.
    l.mEntries[0].mTextStyle.mCachedFont = reinterpret_cast<kvimg::Font*>(&set);
  }
  ScaleStyleSet(&set, c.sx, c.sy);
  const IShapeStyle& e = set.mLayers[0].mEntries[0];
  EXPECT_EQ(e.mTextStyle.mSize, c.size);
  EXPECT_EQ(e.mScaleX, c.sx);
  EXPECT_EQ(e.mScaleY, c.sy);
  for (const IStyleLayer& l : set.mLayers) {
    EXPECT_EQ(l.mEntries[0].mRect, c.scaled);
    EXPECT_EQ(l.mEntries[0].mTextRect, c.scaled);
    EXPECT_EQ(l.mEntries[0].mTextStyle.mCachedFont, nullptr);
  }
}

// The first case tells truncation from rounding and from flooring: 15 x 1.5 = 22.5 gives 22, and
// -3 x 1.5 = -4.5 gives -4, not -5. The second has unequal scales: the text size takes the
// vertical one, 13 x 0.5 = 6.5 to 6, while x doubles and y halves, so 25 becomes 50 and 9 becomes
// 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleStyleSetTest,
    ::testing::Values(ScaleCase{1.5, 1.5, 15, 22, IRECT(-3, 0, 10, 7), IRECT(-4, 0, 15, 10)},
                      ScaleCase{2.0, 0.5, 13, 6, IRECT(1, 3, 25, 9), IRECT(2, 1, 50, 4)},
                      ScaleCase{0.5, 0.5, 25, 12, IRECT(25, -25, 51, 5), IRECT(12, -12, 25, 2)},
                      ScaleCase{3.0, 3.0, 10, 30, IRECT(), IRECT()}));

TEST(StyleRecordsTest, ASetThatIsNotScalableAndASetWithoutLayersStayAsTheyAre) {
  IStyleSet fixed;
  fixed.mScalable = false;
  fixed.mLayers.resize(1);
  AddTextStyle(fixed.mLayers[0].mEntries, "x", nullptr, kFill, 15, 0, 1, 1, 3);
  auto* font = reinterpret_cast<kvimg::Font*>(&fixed);
  // A set that the scaling skips must keep its cached font too, since its text size has not
  // changed.
  fixed.mLayers[0].mEntries[0].mTextStyle.mCachedFont = font;
  ScaleStyleSet(&fixed, 2.0, 2.0);
  EXPECT_EQ(fixed.mLayers[0].mEntries[0].mTextStyle.mSize, 15);
  EXPECT_EQ(fixed.mLayers[0].mEntries[0].mScaleX, 1.0);
  EXPECT_EQ(fixed.mLayers[0].mEntries[0].mTextStyle.mCachedFont, font);
  IStyleSet empty;
  ScaleStyleSet(&empty, 2.0, 2.0);
  EXPECT_TRUE(empty.mLayers.empty());
  // A null set leaves no result to check; the call only has to return.
  ScaleStyleSet(nullptr, 2.0, 2.0);
}

TEST(StyleRecordsTest, DestroyEmptiesASetAndDeleteEmptiesTheList) {
  IStyleSetList sets;
  for (int i = 0; i < 3; ++i) sets.push_back(std::make_unique<IStyleSet>());
  sets[1]->mLayers.resize(2);
  AddTextStyle(sets[1]->mLayers[0].mEntries, "text", nullptr, kFill, 12, 0, 1, 1, 3);
  EXPECT_EQ(StyleSetAt(sets, 1), sets[1].get());
  // An index past either end gives null instead of reading outside the list.
  EXPECT_EQ(StyleSetAt(sets, 3), nullptr);
  EXPECT_EQ(StyleSetAt(sets, -1), nullptr);
  // Destroying drops the layers but leaves the IStyleSet object in the list, which still owns it;
  // that is why sets[1] can be read on the next line. DeleteStyleSets then empties the list
  // itself.
  DestroyStyleSet(sets[1].get());
  EXPECT_TRUE(sets[1]->mLayers.empty());
  DestroyStyleSet(sets[0].get());  // without layers: nothing to free
  DeleteStyleSets(sets);
  EXPECT_TRUE(sets.empty());
  EXPECT_EQ(StyleSetAt(sets, 0), nullptr);
}
