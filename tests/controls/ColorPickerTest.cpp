// The colour picker: the swatch and its inverse caption, the three ways of changing the colour
// (shift-click inverts, a right click opens the hex entry, any other click the colour dialog)
// and what the hex entry accepts.
#include <gtest/gtest.h>

#include "controls/pickers/IColorPicker1.h"
#include "tests/support/ControlsTestPlug.h"

namespace {

constexpr int kOrange = 0xFF8000;

struct PickerFixture : ControlsFixture {
  PickerFixture() {
    plug->GetParam(ControlsTestPlug::kColor)->mValue = kOrange;
    IText entry(12, ColorWhite, "Verdana");
    IText caption(16, ColorBlack, "Verdana", IText::kStyleBold);
    picker = Add(new IColorPicker1(plug, IRECT(20, 20, 84, 44), ControlsTestPlug::kColor, entry,
                                   caption, "Color", 1, 2));
  }
  int Param() const { return static_cast<int>(plug->GetParam(ControlsTestPlug::kColor)->mValue); }
  void Click(IMouseMod mod) { graphics->HandleMouseDown(50, 30, &mod); }
  IColorPicker1* picker;
};

IMouseMod Mods(bool right, bool shift) {
  IMouseMod m(!right);
  m.right = right;
  m.shift = shift;
  return m;
}

TEST(ColorPickerTest, DrawsTheParametersColourWithTheCaptionInItsInverse) {
  PickerFixture f;
  f.PaintAll();
  // Left of the caption, inside the frame: the swatch colour itself.
  EXPECT_EQ(f.graphics->GetDrawBitmap()->At(24, 32), kvimg::MakeWord(255, 255, 128, 0));
  // The outline is black.
  EXPECT_EQ(f.graphics->GetDrawBitmap()->At(52, 20) & 0xFFFFFF00u, 0u);
  EXPECT_EQ(f.picker->mCaptionText.mColor, IColor(255, 0, 127, 255));
  // Some caption pixels are drawn in the inverse colour.
  int inverse = 0;
  for (int y = 20; y < 44; ++y)
    for (int x = 20; x < 84; ++x)
      inverse += f.graphics->GetDrawBitmap()->At(x, y) == kvimg::MakeWord(255, 0, 127, 255);
  EXPECT_GT(inverse, 10);
}

TEST(ColorPickerTest, ShiftClickInvertsAndASecondOneRestores) {
  PickerFixture f;
  f.Click(Mods(false, true));
  EXPECT_EQ(f.Param(), 0x007FFF);
  EXPECT_EQ(f.plug->mChanges.back().idx, ControlsTestPlug::kColor);
  f.Click(Mods(false, true));
  EXPECT_EQ(f.Param(), kOrange);
  // With the right button too it still inverts, and no text entry opens.
  f.Click(Mods(true, true));
  EXPECT_EQ(f.Param(), 0x007FFF);
  EXPECT_TRUE(f.graphics->mTextEntries.empty());
}

TEST(ColorPickerTest, RightClickOpensTheHexEntryWithTheCurrentColour) {
  PickerFixture f;
  f.plug->GetParam(ControlsTestPlug::kColor)->mValue = 0x0A0B0C;
  f.Click(Mods(true, false));
  ASSERT_EQ(f.graphics->mTextEntries.size(), 1u);
  EXPECT_EQ(f.graphics->mTextEntries[0].text, "#0A0B0C");
  EXPECT_EQ(f.graphics->mTextEntries[0].param, nullptr);
  EXPECT_EQ(f.graphics->mTextEntries[0].rect, IRECT(20, 20, 84, 44));
  EXPECT_EQ(f.graphics->mTextEntries[0].maxLength, 7);
}

// Only "#" and exactly six hexadecimal digits change the colour; the control keeps its value
// for anything else.
TEST(ColorPickerTest, HexEntryTakesOnlyAHashAndSixHexDigits) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"#00ff00", 0x00FF00}, {"#FF8001", 0xFF8001}, {"#abcdef", 0xABCDEF}, {"#12GG34", kOrange},
      {"00FF00", kOrange},   {"#00FF0", kOrange},   {"#00FF00F", kOrange}, {"#", kOrange},
      {"", kOrange},         {"# 12345", kOrange},  {"#-12345", kOrange},  {"#0x1234", kOrange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PickerFixture f;
    const double before = f.picker->mValue;
    f.picker->ApplyEnteredText(c.text);
    EXPECT_EQ(f.Param(), c.expected);
    if (c.expected == kOrange) {
      EXPECT_EQ(f.picker->mValue, before);
      EXPECT_TRUE(f.plug->mChanges.empty());
    }
  }
  PickerFixture f;
  f.picker->ApplyEnteredText(nullptr);
  EXPECT_EQ(f.Param(), kOrange);
}

TEST(ColorPickerTest, TheEntryOpenedByARightClickSetsTheTypedColour) {
  PickerFixture f;
  f.Click(Mods(true, false));
  f.graphics->CommitTextEntry("#00ff00");
  EXPECT_EQ(f.Param(), 0x00FF00);
  EXPECT_TRUE(f.plug->mChanges.back().idx == ControlsTestPlug::kColor);
}

TEST(ColorPickerTest, TheColourDialogSetsItsChoiceAndACancelChangesNothing) {
  PickerFixture f;
  f.Click(Mods(false, false));
  EXPECT_EQ(f.Param(), kOrange);
  EXPECT_TRUE(f.plug->mChanges.empty());
  f.graphics->mColorAnswerOk = true;
  f.graphics->mColorAnswer = IColor(255, 1, 2, 3);
  f.Click(Mods(false, false));
  EXPECT_EQ(f.Param(), 0x010203);
}

TEST(ColorPickerTest, DoubleClickChangesNothing) {
  PickerFixture f;
  IMouseMod m(true);
  f.picker->HandleDoubleClick(50, 30, &m);
  EXPECT_EQ(f.Param(), kOrange);
  EXPECT_TRUE(f.plug->mChanges.empty());
}

TEST(ColorPickerTest, RescaleScalesRadiusAndTextSizesFromTheirBase) {
  PickerFixture f;
  f.picker->mOffsetX = 832;
  f.picker->mOffsetY = 446;
  f.picker->Rescale(1.5, 1.5);
  EXPECT_EQ(f.picker->mCornerRadius, 3);
  EXPECT_EQ(f.picker->mEntryText.mSize, 18);
  EXPECT_EQ(f.picker->mCaptionText.mSize, 24);
  EXPECT_EQ(f.picker->mRECT, IRECT(30, 30, 126, 66));
  EXPECT_EQ(f.picker->mTextRect, f.picker->mRECT);
  f.picker->Rescale(1.0, 1.0);
  EXPECT_EQ(f.picker->mCornerRadius, 2);
  EXPECT_EQ(f.picker->mEntryText.mSize, 12);
}

}  // namespace
