// The editor build of the meter: its frame (style sets and controls at every GUI scale, text
// templates, images), the readout panel and the loudness match and limiter strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/buttons/IBitmapControlClickNew_SVG1.h"
#include "controls/buttons/IParameterButton_SVG1Stepped.h"
#include "controls/buttons/ISwitchControl_SVG1.h"
#include "controls/buttons/ITextControl_SVG1.h"
#include "controls/kit/StyleSet.h"
#include "controls/menus/IPresetMenu_SVG1_New.h"
#include "editor/styles/StyleIds.h"
#include "framework/graphics/IGraphics.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::SetParam;
using metertest::TextIndex;

namespace {

// The meter as the host adapter runs it, keeping the match commands its controls hand it.
class BuiltMeter : public metertest::HostedMeter {
 public:
  void HandleParamChange(int idx) override {
    // Recorded before the base class handles it, so a command is kept whatever the meter then does
    // with it. The range test needs the three match ids to be consecutive.
    if (idx >= kCmdMatchIL && idx <= kCmdMatchMLMax) mCommands.push_back(idx);
    Korvanelle::HandleParamChange(idx);
  }
  std::vector<int> mCommands;
};

// Opens the editor before handing the meter out, because the tests go straight to its controls,
// style sets and text templates.
std::unique_ptr<BuiltMeter> MakeBuiltMeter() {
  auto k = metertest::MakeHostedMeter<BuiltMeter>();
  k->OnEditorOpened();
  return k;
}

// Sets the parameter by its text, then runs one idle call; the tests read rectangles and style
// sizes after that call.
void ScaleTo(BuiltMeter& k, const char* scale) {
  SetParam(k, kGUIScale, TextIndex(kGUIScale, scale));
  k.OnEditorIdle();
}

class EditorLayoutTest : public ::testing::Test {
 protected:
  // Runs once, ahead of the suite's first test, so the settings root is in place before a meter is
  // made.
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

// Rows of the strip (#88 to #97) and a few of the readout panel: left, top, width, height at
// GUI scale 1.0.
struct PlacedRow {
  // A control number as Numbered() takes it, not an index into the editor's control list.
  int control;
  IRECT base;  // left, top, right, bottom at scale 1.0
};
const PlacedRow kPlaced[] = {
    {37, IRECT(6, 54, 298, 370)},    {38, IRECT(16, 64, 150, 156)},
    {50, IRECT(162, 292, 282, 334)}, {57, IRECT(32, 96, 128, 120)},
    {63, IRECT(168, 97, 272, 121)},  {82, IRECT(242, 340, 288, 356)},
    {88, IRECT(7, 376, 37, 388)},    {89, IRECT(8, 397, 34, 421)},
    {90, IRECT(41, 397, 67, 421)},   {91, IRECT(74, 397, 100, 421)},
    {92, IRECT(107, 395, 155, 419)}, {93, IRECT(156, 407, 186, 419)},
    {94, IRECT(191, 376, 221, 388)}, {95, IRECT(192, 397, 218, 421)},
    {96, IRECT(222, 395, 270, 419)}, {97, IRECT(271, 407, 301, 419)},
};

// Position and size are cut to whole pixels separately and then added, so a control's size does
// not depend on where it stands. Left 7 and width 25 at 0.5 give 3 + 12 = 15 as the right edge,
// while halving the right edge 32 would give 16.
IRECT Scaled(const IRECT& r, double s) {
  const int l = static_cast<int>(r.left * s), t = static_cast<int>(r.top * s);
  return IRECT(l, t, l + static_cast<int>(r.W() * s), t + static_cast<int>(r.H() * s));
}

// Control #n of the readout panel and the strip (#37 to #97, built one after the other from the
// readout panel's background on).
IControl* Numbered(const Korvanelle& k, int n) {
  // Counts from the panel's own index, so 37 is the panel background and 97 lies 60 further on.
  // This holds as long as these controls are built without a gap; one inserted among them shifts
  // the numbers after it.
  const EditorController& c = k.Controller();
  return c.EditorControl(c.mControlIdx.mReadoutPanelControlIdx + (n - 37));
}

// The style sets the editor's controls draw with, as the editor build was given them.
const IStyleSetList& StyleSets(Korvanelle& k) { return *k.EditorTarget().styleSets; }

// The result is a point: x in left, y in top, with right and bottom unused. Control #92 at 100 %
// gives (107 + 155) / 2 = 131 and (395 + 419) / 2 = 407.
IRECT CentreOf(const IControl& c) {
  return IRECT((c.mRECT.left + c.mRECT.right) / 2, (c.mRECT.top + c.mRECT.bottom) / 2, 0, 0);
}

}  // namespace

TEST_F(EditorLayoutTest, ReadoutAndStripRectanglesFollowTheScale) {
  auto k = MakeBuiltMeter();
  // One meter goes through all four scales, up and down, so an error left by one rescale would
  // show in the next.
  for (const char* scale : {"100%", "200%", "50%", "300%"}) {
    ScaleTo(*k, scale);
    // std::stod stops at the percent sign: "50%" reads as 50 and gives 0.5.
    const double s = std::stod(scale) / 100.0;
    for (const PlacedRow& row : kPlaced) {
      IControl* c = Numbered(*k, row.control);
      ASSERT_NE(c, nullptr) << row.control;
      EXPECT_EQ(c->mRECT, Scaled(row.base, s)) << "#" << row.control << " at " << scale;
    }
  }
  ScaleTo(*k, "200%");
  // Checked against plain numbers, independent of Scaled(): left 6 and top 54 double to 12 and
  // 108, and the size 292 x 316 becomes 584 x 632, which puts the far corner at 596, 740.
  EXPECT_EQ(Numbered(*k, 37)->mRECT, IRECT(12, 108, 596, 740));
}

TEST_F(EditorLayoutTest, ARescaleToHalfAndBackRestoresEveryRectangle) {
  auto k = MakeBuiltMeter();
  IGraphics* g = k->Editor();
  std::vector<IRECT> base;
  // Copies of the rectangles as the editor opened, kept by index for the comparison after the
  // return to 100 %.
  for (int i = 0; i < g->NControls(); ++i) base.push_back(g->GetControl(i)->mRECT);
  ScaleTo(*k, "50%");
  // A base width of 26 at scale 0.5 gives 13, of 25 gives 12.
  EXPECT_EQ(Numbered(*k, 89)->mRECT, IRECT(4, 198, 17, 210));
  // Left 7 is odd and is cut to 3, yet the width 30 still halves to exactly 15.
  EXPECT_EQ(Numbered(*k, 88)->mRECT.W(), 15);
  ScaleTo(*k, "100%");
  // Stops here if the count differs, since the loop below indexes base with the control's number.
  ASSERT_EQ(g->NControls(), static_cast<int>(base.size()));
  for (int i = 0; i < g->NControls(); ++i) EXPECT_EQ(g->GetControl(i)->mRECT, base[i]) << i;
}

TEST_F(EditorLayoutTest, StyleSetsAreScaledWithTheEditorAndLeftAloneByALayoutChange) {
  auto k = MakeBuiltMeter();
  // Looks the set up anew on each call, so a set replaced by a rescale is read correctly too. The
  // size comes from the first entry of the last layer.
  auto textSize = [&k](int set) {
    return StyleSets(*k)[static_cast<std::size_t>(set)]
        ->mLayers.back()
        .mEntries[0]
        .mTextStyle.mSize;
  };
  EXPECT_EQ(textSize(kStyleILValue), 26);
  ScaleTo(*k, "150%");
  // 26 x 1.5 = 39; at 50 % further down the same text is 13, worked out from the base size and not
  // from 39.
  EXPECT_EQ(textSize(kStyleILValue), 39);
  EXPECT_EQ(textSize(kStyleTimeValue), 33);
  EXPECT_EQ(StyleSets(*k)[kStyleILCell]->mLayers[0].mEntries[0].mScaleX, 1.5);
  // A layout change (mode 2) changes no set, no editor field and no control.
  IGraphics* g = k->Editor();
  // Held by value, so the rebuild cannot change what the control is compared with.
  const IRECT before = Numbered(*k, 92)->mRECT;
  const double editorScale = g->mScaleX;
  k->RebuildGUI(2);
  EXPECT_EQ(textSize(kStyleILValue), 39);
  EXPECT_EQ(g->mScaleX, editorScale);
  EXPECT_EQ(Numbered(*k, 92)->mRECT, before);
  ScaleTo(*k, "50%");
  EXPECT_EQ(textSize(kStyleILValue), 13);
  // The bitmap scale stays at 3.0 even with the editor at 50 %; it does not follow the GUI scale.
  EXPECT_EQ(g->mBitmapScaleX, 3.0);
}

TEST_F(EditorLayoutTest, TheBuildWritesTheTextTemplatesAndTheTooltips) {
  auto k = MakeBuiltMeter();
  const auto& t = k->Controller().mTextTemplates;
  for (int i : {0, 2}) {
    EXPECT_EQ(t[i].mSize, 12);
    EXPECT_EQ(t[i].mColor, IColor(255, 255, 255, 255));
    EXPECT_EQ(t[i].mStyle, 0);
    EXPECT_EQ(t[i].mVAlign, 3);
    EXPECT_EQ(t[i].mQuality, 3);
  }
  for (int i : {1, 3, 5}) {
    EXPECT_EQ(t[i].mSize, 16);
    EXPECT_EQ(t[i].mColor, IColor(255, 0, 0, 0));
    EXPECT_EQ(t[i].mStyle, 1);
  }
  // Its size equals that of templates 0 and 2, so the alignment and quality below, 0 where those
  // have 3, are what show that the build leaves this one alone.
  EXPECT_EQ(t[4].mSize, 12);  // the constructor's default
  EXPECT_EQ(t[4].mVAlign, 0);
  EXPECT_EQ(t[4].mQuality, 0);
  // The longest tooltip has exactly 79 characters and is kept whole.
  EXPECT_EQ(Numbered(*k, 58)->mTooltip,
            "Integrated (Program) Loudness (in Dialog mode: IL Dialog),click to reset alerts");
  EXPECT_EQ(Numbered(*k, 58)->mTooltip.size(), 79u);
  EXPECT_EQ(Numbered(*k, 92)->mTooltip, "Loudness target for gain matching");
  EXPECT_EQ(Numbered(*k, 91)->mTooltip, "Match ML Max. with loudness target level");
}

TEST_F(EditorLayoutTest, TheStripHoldsItsControlsWithTheirLooksParametersAndCommands) {
  auto k = MakeBuiltMeter();
  // Runs parallel to looks: entry i of both belongs to button #89 + i.
  const int commands[] = {kCmdMatchIL, kCmdMatchSLMax, kCmdMatchMLMax};
  const int looks[] = {kStyleMatchILButton, kStyleMatchSLButton, kStyleMatchMLButton};
  for (int i = 0; i < 3; ++i) {
    auto* b = dynamic_cast<IBitmapControlClickNew_SVG1*>(Numbered(*k, 89 + i));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mCommandId, commands[i]);
    // Compared by address: the button must draw with the very set in the editor's list, not with
    // an equal copy.
    EXPECT_EQ(b->mStyleSet, StyleSets(*k)[static_cast<std::size_t>(looks[i])].get());
    // No parameter is bound; the button acts through its command id.
    EXPECT_EQ(b->mParamIdx, -1);
  }
  for (int i : {92, 96}) {
    auto* box = dynamic_cast<IParameterButton_SVG1Stepped*>(Numbered(*k, i));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->mPromptDisabled);
    EXPECT_EQ(box->mMaxEntryLength, 8);
  }
  EXPECT_EQ(Numbered(*k, 92)->mParamIdx, kLoudness_Target);
  EXPECT_EQ(Numbered(*k, 96)->mParamIdx, kPeak_Limit);
  auto* lim = dynamic_cast<ISwitchControl_SVG1*>(Numbered(*k, 95));
  ASSERT_NE(lim, nullptr);
  EXPECT_EQ(lim->mParamIdx, kEnableLimiter);
  const ControlIndices& indices = k->Controller().mControlIdx;
  // Ties the stored index to the numbering used here: 37 + 60 makes the ceiling's unit text #97,
  // the strip's last control.
  EXPECT_EQ(indices.mCeilingUnitControlIdx, indices.mReadoutPanelControlIdx + 60);
  auto* target = dynamic_cast<ITextControl_SVG1*>(Numbered(*k, 93));
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->mStr, "dBFS");
  EXPECT_EQ(dynamic_cast<ITextControl_SVG1*>(Numbered(*k, 88))->mStr, "Loudness Match");
}

TEST_F(EditorLayoutTest, AMatchButtonSendsItsCommandOnceOnMouseDownAndShowsPushedUntilReleased) {
  auto k = MakeBuiltMeter();
  IGraphics* g = k->Editor();
  for (int i = 0; i < 3; ++i) {
    IControl* b = Numbered(*k, 89 + i);
    const IRECT at = CentreOf(*b);
    IMouseMod mod(true);
    // Drops what the previous button sent, so the counts below belong to this press.
    k->mCommands.clear();
    g->HandleMouseDown(at.left, at.top, &mod);
    // Buttons #89 to #91 map to consecutive ids, hence kCmdMatchIL + i.
    ASSERT_EQ(k->mCommands, std::vector<int>{kCmdMatchIL + i});
    EXPECT_EQ(b->mValue, 1.0);
    EXPECT_TRUE(b->mDirty);
    g->HandleMouseDrag(at.left + 200, at.top + 100, &mod);  // leaves the button
    // Released outside the button, which must still pop up and must not send again.
    g->HandleMouseUp(at.left + 200, at.top + 100, &mod);
    EXPECT_EQ(b->mValue, 0.0);
    EXPECT_EQ(k->mCommands.size(), 1u);
    g->HandleDoubleClick(at.left, at.top, &mod);  // the second click of a double click
    EXPECT_EQ(k->mCommands.size(), 1u);
  }
}

TEST_F(EditorLayoutTest, TheLimiterSwitchTogglesItsParameter) {
  auto k = MakeBuiltMeter();
  IGraphics* g = k->Editor();
  const IRECT at = CentreOf(*Numbered(*k, 95));
  IMouseMod mod(true);
  const double before = k->GetParam(kEnableLimiter)->mValue;
  g->HandleMouseDown(at.left, at.top, &mod);
  g->HandleMouseUp(at.left, at.top, &mod);
  // Written relative to the starting value, so the test holds whether the limiter starts on or
  // off.
  EXPECT_EQ(k->GetParam(kEnableLimiter)->mValue, 1.0 - before);
  // Checked with no release after it: the switch acts on the press.
  g->HandleMouseDown(at.left, at.top, &mod);
  EXPECT_EQ(k->GetParam(kEnableLimiter)->mValue, before);
}

TEST_F(EditorLayoutTest, TheTargetBoxStepsByOneTenthAndThreeAndADragStepsAlikeAtEveryScale) {
  // The target runs from -144 to 144 and starts at -18.
  struct Wheel {
    IMouseMod mod;
    double expected;
  };
  // One notch from -18: plain adds 1, shift (third argument) 0.1, control (fourth) 3.
  const Wheel wheels[] = {{IMouseMod(false), -17.0},
                          {IMouseMod(false, false, true), -17.9},
                          {IMouseMod(false, false, false, true), -15.0}};
  for (const Wheel& w : wheels) {
    // A new meter for each case, so that each starts from -18 and not from the previous result.
    auto k = MakeBuiltMeter();
    const IRECT at = CentreOf(*Numbered(*k, 92));
    IMouseMod mod = w.mod;
    k->Editor()->HandleMouseWheel(at.left, at.top, &mod, 1);
    EXPECT_NEAR(k->GetParam(kLoudness_Target)->mValue, w.expected, 1e-9);
  }
  // A drag over a quarter of the box's 48-point width moves 288 x 0.25 / 80 = 0.9 (to -17); an
  // eighth with shift 288 x 0.125 / 400 = 0.09 (to -17.9); a 24th with control 288 / 24 / 2 = 6
  // (to -12): the same at 50 % and 300 %.
  struct Drag {
    double fraction;
    IMouseMod mod;
    // The value lands on the step of its mode: -18 + 0.9 = -17.1 becomes -17 in whole steps, and
    // -18 + 0.09 = -17.91 becomes -17.9 in tenths.
    double expected;
  };
  const Drag drags[] = {{0.25, IMouseMod(true), -17.0},
                        {0.125, IMouseMod(true, false, true), -17.9},
                        {1.0 / 24.0, IMouseMod(true, false, false, true), -12.0}};
  for (const char* scale : {"50%", "300%"}) {
    for (const Drag& d : drags) {
      auto k = MakeBuiltMeter();
      ScaleTo(*k, scale);
      IGraphics* g = k->Editor();
      IControl* box = Numbered(*k, 92);
      const IRECT at = CentreOf(*box);
      // The box is 24 pixels wide at 50 % and 144 at 300 %, so the fractions come to 6, 3 and 1
      // pixels or 36, 18 and 6. Adding 0.5 rounds to the nearest pixel; without it a product just
      // below 1 would be cut to no movement at all.
      const int pixels = static_cast<int>(d.fraction * box->mRECT.W() + 0.5);
      IMouseMod mod = d.mod;
      g->HandleMouseDown(at.left, at.top, &mod);
      // Upwards raises the value, and y grows downwards, hence the minus.
      g->HandleMouseDrag(at.left, at.top - pixels, &mod);
      g->HandleMouseUp(at.left, at.top - pixels, &mod);
      EXPECT_NEAR(k->GetParam(kLoudness_Target)->mValue, d.expected, 1e-9)
          << scale << " " << d.fraction;
    }
  }
}

TEST_F(EditorLayoutTest, TheEditorHasOnePresetButtonOverTheSettingsFolder) {
  auto k = MakeBuiltMeter();
  for (const char* scale : {"100%", "50%"}) {
    ScaleTo(*k, scale);
    IGraphics* g = k->Editor();
    // Collected afresh at each scale, so pointers from before a rescale are not used.
    std::vector<IPresetMenu_SVG1_New*> buttons;
    for (int i = 0; i < g->NControls(); ++i)
      if (auto* b = dynamic_cast<IPresetMenu_SVG1_New*>(g->GetControl(i))) buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 1u) << scale;
    const IPresetMenu_SVG1_New& b = *buttons[0];
    // At 50 % the button is expected at (275, 6, 349, 18): top 13 is cut to 6, and the size 148 x
    // 24 halves to 74 x 12.
    EXPECT_EQ(b.mRECT, Scaled(IRECT(550, 13, 698, 37), std::stod(scale) / 100.0)) << scale;
    EXPECT_EQ(b.mStyleSet, StyleSets(*k)[kStylePresetMenu].get());
    EXPECT_EQ(b.mSaveDefaultCommand, kCmdSaveDefaultPreset);
    EXPECT_EQ(b.mPresetFolder, k->mSettingsFolder);
    EXPECT_EQ(b.mDotExtension, ".kvp");
    EXPECT_EQ(b.mMaxLabelChars, 18);
    // The button points at the meter's own factory preset, so the meter has to outlive it.
    EXPECT_EQ(b.mFactoryDefault, &k->mFactoryDefaultPreset);
    EXPECT_EQ(b.ShownLabel(), k->PresetNameAt(k->mCurrentPresetIdx));
  }
}
