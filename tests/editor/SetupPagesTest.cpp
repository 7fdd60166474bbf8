// The seven set-up pages at work: their places at other GUI scales, what the value boxes,
// menus, switches and default buttons do, and the text styles of the colour pickers.
#include <gtest/gtest.h>

#include <memory>

#include "controls/buttons/IKnobControlSVG.h"
#include "controls/buttons/IParameterButton_SVG1Stepped.h"
#include "controls/buttons/IRadioButtonsControl7_SVG1.h"
#include "controls/menus/IMyPopupMenu_SVG1.h"
#include "controls/pickers/IColorPicker1.h"
#include "controls/pickers/IFileSelectorControl_SVG.h"
#include "framework/graphics/IGraphics.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::SetParam;
using metertest::TextIndex;

namespace {

class SetupPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
  // Each test gets a meter of its own, so values set in one do not carry over. If the editor is
  // missing, the fatal check keeps the test body from running.
  void SetUp() override {
    k = metertest::MakeHostedMeter();
    k->OnEditorOpened();
    g = k->Editor();
    ASSERT_NE(g, nullptr);
  }
  // The idle call lets the editor act on the change. A new GUI scale, for one, shows in the
  // rectangles only after it.
  void Set(int param, double value) {
    SetParam(*k, param, value);
    k->OnEditorIdle();
  }
  // Control #n of the set-up pages (the tab row is #138).
  IControl* Control(int n) const {
    const EditorController& c = k->Controller();
    // The numbers are relative to the tab row, whose real position the controller records. Control
    // 142 is thus the fourth after it, wherever the row itself sits.
    return c.EditorControl(c.mControlIdx.mSetupTabsControlIdx + (n - 138));
  }
  template <class T>
  T* As(int n) const {
    // Null when the control is of another class, so callers check the result before they use it.
    return dynamic_cast<T*>(Control(n));
  }
  // Needed before clicks through the graphics, which should land on controls of the shown page.
  // Tests that call a control directly do without it.
  void ShowPage(int page) {
    Set(kSetupPage, page);
    Set(kSetup, 1);
  }
  std::unique_ptr<metertest::HostedMeter> k;
  // Points into the meter held by k and is valid only as long as that meter lives.
  IGraphics* g = nullptr;
};

TEST_F(SetupPagesTest, PlacesAtTwiceAndOneAndAHalfTimesTheBaseSize) {
  struct Case {
    const char* scale;
    int control;
    IRECT rect;  // left, top, right, bottom
  };
  const Case cases[] = {
      {"200%", 139, IRECT(640, 112, 1624, 744)},   // Main 1 panel
      {"200%", 142, IRECT(696, 240, 824, 288)},    // gate-mode menu
      {"200%", 185, IRECT(704, 240, 832, 288)},    // IL Min mode menu
      {"200%", 251, IRECT(832, 192, 908, 228)},    // GUI1 loudness "Load"
      {"200%", 296, IRECT(1328, 676, 1456, 724)},  // GUI1 peak scale menu
      {"200%", 343, IRECT(768, 612, 896, 660)},    // GUI2 "Frame" picker
      {"200%", 307, IRECT(1360, 356, 1488, 404)},  // GUI2 "Default"
      {"150%", 353, IRECT(927, 180, 975, 216)},    // Misc "IL" switch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.control) + " at " + c.scale);
    // Set anew for each case, so the last row also covers going from 200% down to 150%. Its switch
    // is 32 by 24 at (618, 120) in base units, and 1.5 times that gives (927, 180) to (975, 216).
    Set(kGUIScale, TextIndex(kGUIScale, c.scale));
    EXPECT_EQ(Control(c.control)->mRECT, c.rect);
  }
  // The whole tab row at 2.0.
  Set(kGUIScale, TextIndex(kGUIScale, "200%"));
  EXPECT_EQ(Control(138)->mRECT, IRECT(640, 744, 1536, 792));
}

TEST_F(SetupPagesTest, TheTabRowHasSevenTabsInTheirOwnLooks) {
  auto* tabs = As<IRadioButtonsControl7_SVG1>(138);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->mNumButtons, 7);
  EXPECT_EQ(tabs->mRow, 1);
  ASSERT_EQ(tabs->mButtonRects.size(), 7u);
  EXPECT_EQ(tabs->mButtonRects[0], IRECT(320, 372, 384, 396));
  // Each tab is 64 wide, so the seventh starts at 320 + 6 * 64 = 704.
  EXPECT_EQ(tabs->mButtonRects[6], IRECT(704, 372, 768, 396));
  // Positions in the style set list. The first six follow one another, but the last tab's does
  // not, so it cannot be computed from the tab's index. The pointers are compared, so each tab
  // must use the very object in the list.
  const int looks[] = {36, 37, 38, 39, 40, 41, 107};
  const IStyleSetList& styleSets = *k->EditorTarget().styleSets;
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(tabs->mButtonStyles[i], styleSets[static_cast<std::size_t>(looks[i])].get()) << i;
  // The highlighted tab follows the page, also while the row is hidden.
  Set(kSetup, 0);
  Set(kSetupPage, 5);
  g->SetParamControlsFromPlug(kSetupPage, 5, false);
  EXPECT_EQ(tabs->SelectedButton(), 5);
}

TEST_F(SetupPagesTest, ValueBoxesTakeEightCharactersAndMenusAndSwitchesOpenNoEntry) {
  int boxes = 0, others = 0;
  // Covers all controls after the tab row. Those without a parameter, and which are no value box,
  // only have to exist and count in neither total.
  for (int n = 139; n <= 389; ++n) {
    IControl* c = Control(n);
    ASSERT_NE(c, nullptr);
    // Tested first because a value box has a parameter too; in the other branch it would be
    // expected to refuse typed entry.
    if (dynamic_cast<IKnobControlSVG*>(c)) {
      EXPECT_EQ(c->mMaxEntryLength, 8) << n;
      EXPECT_FALSE(c->mPromptDisabled) << n;
      EXPECT_EQ(dynamic_cast<IKnobControlSVG*>(c)->mValueParamIdx, c->mParamIdx) << n;
      EXPECT_EQ(dynamic_cast<IKnobControlSVG*>(c)->mGearing, 4.0) << n;
      ++boxes;
    } else if (c->mParamIdx >= 0) {
      EXPECT_TRUE(c->mPromptDisabled) << n;
      ++others;
    }
  }
  // 4 on Main 1 (one stepped), 30 on the alert pages, 12 on GUI1.
  EXPECT_EQ(boxes, 5 + 30 + 12);
  // 30 menus (10 on the Main pages, 15 alert modes, 2 on GUI1, 3 on Misc), 19 switches and
  // 37 pickers.
  EXPECT_EQ(others, 30 + 19 + 37);
}

// A notch first snaps to the nearest multiple of the step and then moves one step. From 0.4 a
// plain notch gives 0 + 1 = 1.0, not 1.4; from -22.6 it gives -23 + 1 = -22. With shift the step
// is 0.1, so 0.44 snaps to 0.4 and ends at 0.5.
TEST_F(SetupPagesTest, TheOffsetBoxAndTheAlertBoxesStepFromTheNearestMultiple) {
  struct Case {
    int control;
    int param;
    double from;
    bool shift, control_;
    int notches;
    double to;
  };
  const Case cases[] = {
      {155, kRefOffset, 0.4, false, false, 1, 1.0},
      {155, kRefOffset, 0.44, true, false, 1, 0.5},
      {155, kRefOffset, 2.0, false, true, -1, 0.0},
      {189, kIL_Max_Level, -22.6, false, false, 1, -22.0},
      {190, kIL_Max_Period, 0.0, false, true, 1, 3.0},
      {246, kDialog_Min_Level, 10.0, true, false, -1, 9.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Set(c.param, c.from);
    g->SetParamControlsFromPlug(c.param, c.from, false);
    auto* box = As<IParameterButton_SVG1Stepped>(c.control);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mParamIdx, c.param);
    IMouseMod mod;
    mod.shift = c.shift;
    mod.control = c.control_;
    // Called on the box itself, so the position plays no part in finding it and its page need not
    // be shown.
    box->HandleMouseWheel(0, 0, &mod, c.notches);
    // A tolerance is needed because tenths such as 9.9 have no exact binary form.
    EXPECT_NEAR(k->GetParam(c.param)->mValue, c.to, 1e-9);
  }
}

TEST_F(SetupPagesTest, AlertMenusOfferOffOnAutoAndAPeriodOfZeroReadsInstant) {
  // A sample of the mode menus, not the full set.
  for (int n : {185, 188, 214, 218, 227, 245}) {
    auto* menu = As<IMyPopupMenu_SVG1>(n);
    ASSERT_NE(menu, nullptr) << n;
    EXPECT_EQ(menu->mNumItems, 3) << n;
  }
  // Modes count from 0, so 2 is the last of the three entries.
  Set(kIL_Max_Mode, 2);
  EXPECT_EQ(As<IMyPopupMenu_SVG1>(188)->ShownText(), "Auto");
  Set(kIL_Max_Period, 0.0);
  EXPECT_EQ(As<IKnobControlSVG>(190)->ValueText(), "Instant");
  // The Max level box of a row is bound twelve parameters above its Min box.
  EXPECT_EQ(Control(189)->mParamIdx, kIL_Max_Level);
  EXPECT_EQ(Control(186)->mParamIdx, kIL_Min_Level);
}

TEST_F(SetupPagesTest, ACsvColumnSwitchTurnsOffAndOnAgain) {
  // The column switches are on this page, and the clicks below go through the graphics, not
  // straight to the control.
  ShowPage(6);
  // A known starting value, so that the first click has to switch it off and the second on. Both
  // land at (634, 232), the centre of the rectangle checked below.
  Set(kCSVExport_DIALPRESENT, 1.0);
  IControl* dial = Control(389);
  EXPECT_EQ(dial->mRECT, IRECT(618, 220, 650, 244));
  IMouseMod left(true);
  const int x = (dial->mRECT.left + dial->mRECT.right) / 2,
            y = (dial->mRECT.top + dial->mRECT.bottom) / 2;
  g->HandleMouseDown(x, y, &left);
  g->HandleMouseUp(x, y, &left);
  EXPECT_EQ(k->GetParam(kCSVExport_DIALPRESENT)->mValue, 0.0);
  g->HandleMouseDown(x, y, &left);
  g->HandleMouseUp(x, y, &left);
  EXPECT_EQ(k->GetParam(kCSVExport_DIALPRESENT)->mValue, 1.0);
}

TEST_F(SetupPagesTest, PickersTakeTheirPagesTextTemplates) {
  auto* lm = As<IColorPicker1>(273);
  auto* readout = As<IColorPicker1>(313);
  ASSERT_NE(lm, nullptr);
  ASSERT_NE(readout, nullptr);
  EXPECT_EQ(lm->mCaption, "Color");
  EXPECT_EQ(As<IColorPicker1>(278)->mCaption, "Color5");
  EXPECT_EQ(lm->mEntryTextBase.mSize, 12);
  EXPECT_EQ(lm->mEntryTextBase.mColor, ColorWhite);
  EXPECT_EQ(lm->mCaptionTextBase.mSize, 16);
  EXPECT_EQ(lm->mCaptionTextBase.mStyle, IText::kStyleBold);
  EXPECT_EQ(lm->mCornerRadiusBase, 2);
  // Compared with the controller's templates and not with fixed sizes, so changing a template does
  // not break this check.
  EXPECT_EQ(readout->mEntryTextBase.mSize, k->Controller().mTextTemplates[2].mSize);
  EXPECT_EQ(readout->mCaptionTextBase.mSize, k->Controller().mTextTemplates[5].mSize);
  // Room for "#" and six hexadecimal digits, as in "#00ff00".
  EXPECT_EQ(readout->mMaxEntryLength, 7);
}

TEST_F(SetupPagesTest, SchemeButtonsOpenTheirDialogInTheSettingsFolderForTheirFileType) {
  struct Case {
    int control, command, action;
    const char* type;
  };
  const Case cases[] = {
      {251, kCmdLoadLmColors, FileSelection::kOpenDialog, "mcls"},
      {252, kCmdSaveLmColors, FileSelection::kSaveDialog, "mcls"},
      {254, kCmdLoadPkColors, FileSelection::kOpenDialog, "mcls"},
      {255, kCmdSavePkColors, FileSelection::kSaveDialog, "mcls"},
      {305, kCmdLoadReadoutColors, FileSelection::kOpenDialog, "gcls"},
      {306, kCmdSaveReadoutColors, FileSelection::kSaveDialog, "gcls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    auto* button = As<IFileSelectorControl_SVG>(c.control);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->mAfterCommand, c.command);
    // -1 means that nothing runs before the dialog, unlike the export selectors of the tool bar,
    // which send a preparing command first.
    EXPECT_EQ(button->mBeforeCommand, -1);
    EXPECT_EQ(button->mAction, c.action);
    EXPECT_EQ(button->mExtension, c.type);
    EXPECT_EQ(button->mDirectory, k->mProductFolder);
    // Keeps the comparison above from passing merely because both paths are empty.
    EXPECT_FALSE(button->mDirectory.empty());
  }
}

TEST_F(SetupPagesTest, TheLoudnessDefaultButtonSetsItsSixColoursAndThePickersShowThem) {
  ShowPage(4);
  // Fills the block with a colour that is none of the defaults, so each of the six has to be
  // changed by the button to pass.
  for (int p = kColor_MeterPeakLED_lmc; p <= kColor_MeterSplit5_lmc; ++p) Set(p, 0x123456);
  IControl* button = Control(253);
  IMouseMod left(true);
  const int x = (button->mRECT.left + button->mRECT.right) / 2;
  const int y = (button->mRECT.top + button->mRECT.bottom) / 2;
  g->HandleMouseDown(x, y, &left);
  g->HandleMouseUp(x, y, &left);
  const int expected[] = {0xFF382D, 0xFF382D, 0xB6C0C5, 0x5F85A7, 0x386B95, 0x205079};
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(static_cast<int>(k->GetParam(kColor_MeterPeakLED_lmc + j)->mValue), expected[j]) << j;
    // The pickers 273 to 278 lie in the order of the parameters, so one offset finds both the
    // value and the picker that shows it.
    EXPECT_EQ(As<IColorPicker1>(273 + j)->Color(), expected[j]) << j;
  }
  // The peak block is left alone.
  EXPECT_EQ(static_cast<int>(k->GetParam(kColor_MeterSplit5_pkc)->mValue), 0x2B2C30);
}

TEST_F(SetupPagesTest, APickerTakesATypedColourAndRefusesPartialHex) {
  ShowPage(5);
  auto* rangeBg1 = As<IColorPicker1>(334);
  ASSERT_NE(rangeBg1, nullptr);
  EXPECT_EQ(rangeBg1->mParamIdx, kColor_BGI_Rangec);
  const int before = rangeBg1->Color();
  // Valid digits around the bad ones must not be taken over in part: the whole entry is refused
  // and the old colour stays.
  rangeBg1->ApplyEnteredText("#12GG34");
  EXPECT_EQ(static_cast<int>(k->GetParam(kColor_BGI_Rangec)->mValue), before);
  // Lower-case digits and a leading "#" are accepted. The value is stored as 0xRRGGBB, so this is
  // pure green, and the opaque IColor below has 255 in its green part.
  rangeBg1->ApplyEnteredText("#00ff00");
  EXPECT_EQ(static_cast<int>(k->GetParam(kColor_BGI_Rangec)->mValue), 0x00FF00);
  // The plug-in's readout colour follows.
  EXPECT_EQ(k->Controller().ColorOf(kColor_BGI_Rangec).color, IColor(255, 0, 255, 0));
}

}  // namespace
