// The whole editor checked against its layout tables: every control's class, rectangle,
// parameter or command, style set and tooltip; the page lists and the recorded indices; which
// controls each combination of set-up, page and display mode shows; and a full paint that
// leaves no pixel of the editor unpainted at any GUI scale.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "controls/buttons/IBitmapControlClick.h"
#include "controls/buttons/IBitmapControlClickNew_SVG1.h"
#include "controls/buttons/IBitmapControl_SVG1.h"
#include "controls/buttons/IControlClick.h"
#include "controls/buttons/IKnobControlSVG.h"
#include "controls/buttons/ISwitchControl_SVG1.h"
#include "controls/buttons/ITextControl_SVG1.h"
#include "controls/graph/IGraphControl.h"
#include "controls/menus/IMyPopupMenu_SVG1.h"
#include "controls/menus/IPresetMenu_SVG1_New.h"
#include "controls/meters/IMeterControl.h"
#include "controls/pickers/FileSelection.h"
#include "controls/pickers/IColorPicker1.h"
#include "controls/pickers/IFileSelectorControl_SVG.h"
#include "framework/graphics/IGraphics.h"
#include "tests/editor/EditorInventory.h"
#include "tests/plugin/MeterTestUtil.h"

using inventory::Binding;
using inventory::Item;
using inventory::Section;
using metertest::SetParam;
using metertest::TextIndex;

namespace {

// The sections whose controls are checked one by one.
const std::set<std::string> kCheckedSections = {"header",    "readouts", "strip", "meterView",
                                                "graphView", "tabs",     "main",  "alerts",
                                                "gui1",      "gui2",     "misc"};

std::string ClassOf(const IControl& c) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
  std::string s = status == 0 && name ? name : typeid(c).name();
  std::free(name);
  return s;
}

bool ClassMatches(const std::string& actual, const char* expected) { return actual == expected; }

// The style set a control draws; nullptr for a control without one.
const IStyleSet* StyleOf(IControl* c) {
  if (auto* x = dynamic_cast<ITextControl_SVG1*>(c)) return x->mStyleSet;
  if (auto* x = dynamic_cast<IBitmapControl_SVG1*>(c)) return x->mStyleSet;
  if (auto* x = dynamic_cast<IBitmapControlClickNew_SVG1*>(c)) return x->mStyleSet;
  if (auto* x = dynamic_cast<ISwitchControl_SVG1*>(c)) return x->mStyleSet;
  if (auto* x = dynamic_cast<IKnobControlSVG*>(c)) return x->mStyleSet;
  if (auto* x = dynamic_cast<IMyPopupMenu_SVG1*>(c)) return x->mStyleSet;
  if (auto* x = dynamic_cast<IPresetMenu_SVG1_New*>(c)) return x->mStyleSet;
  if (auto* x = dynamic_cast<IFileSelectorControl_SVG*>(c)) return x->mStyleSet;
  return nullptr;
}

// The command a control sends; -1 for none.
int CommandOf(IControl* c) {
  if (auto* x = dynamic_cast<FileSelection*>(c)) return x->mAfterCommand;
  if (auto* x = dynamic_cast<IBitmapControlClickNew_SVG1*>(c)) return x->mCommandId;
  if (auto* x = dynamic_cast<IControlClick*>(c)) return x->mCommandId;
  if (auto* x = dynamic_cast<IBitmapControlClick*>(c)) return x->mCommandId;
  if (auto* x = dynamic_cast<IMeterControl*>(c)) return x->mCommandId;
  if (auto* x = dynamic_cast<IGraphControl*>(c)) return x->CommandId();
  if (auto* x = dynamic_cast<IPresetMenu_SVG1_New*>(c)) return x->mSaveDefaultCommand;
  return -1;
}

// The meter keeping every parameter index and command its handler is given, in order.
class RecordingMeter : public metertest::HostedMeter {
 public:
  void HandleParamChange(int idx) override {
    mCalls.push_back(idx);
    metertest::HostedMeter::HandleParamChange(idx);
  }
  std::vector<int> mCalls;
};

class EditorInventoryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
  void SetUp() override {
    k = metertest::MakeHostedMeter<RecordingMeter>();
    k->OnEditorOpened();
    g = k->Editor();
    ASSERT_NE(g, nullptr);
  }
  // The editor index of control #n (the background panel is index 0).
  int IndexOf(int n) const { return n; }
  IControl* Control(int n) const { return Ctl().EditorControl(IndexOf(n)); }
  // The editor's controller: the controls by index, the page lists and the recorded indices.
  EditorController& Ctl() const { return k->Controller(); }
  // The style sets the controls draw with, as the editor build was given them.
  const IStyleSetList& StyleSets() const { return *k->EditorTarget().styleSets; }
  void Set(int param, double value) {
    SetParam(*k, param, value);
    k->OnEditorIdle();
  }
  std::unique_ptr<RecordingMeter> k;
  IGraphics* g = nullptr;
};

void ExpectItem(const IStyleSetList& styleSets, IControl* c, const Item& item) {
  SCOPED_TRACE("control #" + std::to_string(item.number) + " " + item.cls);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(ClassMatches(ClassOf(*c), item.cls)) << ClassOf(*c);
  const inventory::Rect& r = item.rect;
  EXPECT_EQ(c->mRECT.left, r.left);
  EXPECT_EQ(c->mRECT.top, r.top);
  if (r.width != inventory::kFrame) {
    EXPECT_EQ(c->mRECT.W(), r.width);
    EXPECT_EQ(c->mRECT.H(), r.height);
  }
  switch (item.binding) {
    case Binding::kParam: EXPECT_EQ(c->mParamIdx, item.id); break;
    case Binding::kCommand:
      EXPECT_EQ(c->mParamIdx, -1);
      EXPECT_EQ(CommandOf(c), item.id);
      break;
    case Binding::kNone:
      EXPECT_EQ(c->mParamIdx, -1);
      EXPECT_EQ(CommandOf(c), -1);
      break;
  }
  const IStyleSet* expected =
      item.style == kStyleNone ? nullptr : styleSets[static_cast<std::size_t>(item.style)].get();
  EXPECT_EQ(StyleOf(c), expected) << "style set " << item.style;
  EXPECT_EQ(c->mTooltip, item.tooltip ? item.tooltip : "");
  EXPECT_LE(c->mTooltip.size(), 79u);
}

TEST_F(EditorInventoryTest, EveryControlHasTheClassPlaceBindingLookAndTooltipOfItsTable) {
  int checked = 0;
  for (const Section& s : inventory::Sections()) {
    ASSERT_EQ(static_cast<int>(s.items.size()), s.last - s.first + 1) << s.name;
    for (std::size_t i = 0; i < s.items.size(); ++i)
      ASSERT_EQ(s.items[i].number, s.first + static_cast<int>(i)) << s.name;
    if (!kCheckedSections.count(s.name)) continue;
    for (const Item& item : s.items) {
      ExpectItem(StyleSets(), Control(item.number), item);
      ++checked;
    }
  }
  EXPECT_GT(checked, 300);
  // The tables' own bookkeeping: 389 controls in eleven sections without gaps, and the editor
  // holds exactly those and the background panel.
  EXPECT_EQ(inventory::Sections().back().last, 389);
  EXPECT_EQ(g->NControls(), 390);
}

TEST_F(EditorInventoryTest, EveryCaptionAndLabelOfThePagesSaysWhatItsTableSays) {
  int texts = 0;
  for (const inventory::NumberedText& t : inventory::PageTexts()) {
    IControl* c = Control(t.number);
    ASSERT_NE(c, nullptr) << t.number;
    if (auto* text = dynamic_cast<ITextControl_SVG1*>(c)) {
      EXPECT_EQ(text->mStr, t.text) << "#" << t.number;
    } else if (auto* picker = dynamic_cast<IColorPicker1*>(c)) {
      EXPECT_EQ(picker->mCaption, t.text) << "#" << t.number;
    } else {
      ADD_FAILURE() << "#" << t.number << " draws no text: " << ClassOf(*c);
    }
    ++texts;
  }
  EXPECT_EQ(texts, 117);
  // Every text control of the pages is named.
  std::set<int> named;
  for (const inventory::NumberedText& t : inventory::PageTexts()) named.insert(t.number);
  for (int n = 139; n <= 389; ++n) {
    if (dynamic_cast<ITextControl_SVG1*>(Control(n))) {
      EXPECT_TRUE(named.count(n)) << "#" << n;
    }
  }
}

TEST_F(EditorInventoryTest, TheBackgroundPanelIsIndexZeroAndUnscaled) {
  IControl* panel = Ctl().EditorControl(0);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(ClassOf(*panel), "IPanelControl");
  EXPECT_FALSE(panel->mResizable);
  EXPECT_EQ(panel->mRECT, IRECT(0, 0, 832, 446));
  EXPECT_EQ(panel->mParamIdx, -1);
}

TEST_F(EditorInventoryTest, PageListsHoldTheirControlsInBuildOrder) {
  struct List {
    int list, first, count;
  };
  const List lists[] = {
      {EditorController::kMain1List, 139, 28},   {EditorController::kMain2List, 167, 8},
      {EditorController::kAlerts1List, 175, 46}, {EditorController::kAlerts2List, 221, 27},
      {EditorController::kGUI1List, 248, 55},    {EditorController::kGUI2List, 303, 41},
      {EditorController::kMiscList, 344, 46},
  };
  for (const List& l : lists) {
    SCOPED_TRACE(l.list);
    const auto& got = Ctl().mSetupPageLists[l.list];
    ASSERT_EQ(static_cast<int>(got.size()), l.count);
    for (int i = 0; i < l.count; ++i)
      EXPECT_EQ(got[static_cast<std::size_t>(i)], IndexOf(l.first + i));
  }
  // The last page ends the editor's list.
  EXPECT_EQ(Ctl().mSetupPageLists[EditorController::kMiscList].back(), g->NControls() - 1);
  // A rescale keeps them; a second full build makes them anew, not longer.
  SetParam(*k, kGUIScale, TextIndex(kGUIScale, "200%"));
  k->OnEditorIdle();
  EXPECT_EQ(Ctl().mSetupPageLists[EditorController::kGUI1List].size(), 55u);
}

TEST_F(EditorInventoryTest, RecordedIndicesNameTheirControls) {
  struct Member {
    const int* idx;
    int number;
  };
  const ControlIndices& ci = Ctl().mControlIdx;
  const Member members[] = {
      {&ci.mILCaptionControlIdx, 51},
      {&ci.mSLCaptionControlIdx, 52},
      {&ci.mMLCaptionControlIdx, 53},
      {&ci.mTimeCaptionControlIdx, 54},
      {&ci.mRangeCaptionControlIdx, 55},
      {&ci.mPeakCaptionControlIdx, 56},
      {&ci.mILValueControlIdx, 57},
      {&ci.mILAlertCountControlIdx, 72},
      {&ci.mILSubValueControlIdx, 68},
      {&ci.mSLValueControlIdx, 59},
      {&ci.mSLAlertCountControlIdx, 73},
      {&ci.mSLMaxControlIdx, 69},
      {&ci.mMLValueControlIdx, 61},
      {&ci.mMLMaxControlIdx, 70},
      {&ci.mTimeValueControlIdx, 63},
      {&ci.mRangeValueControlIdx, 64},
      {&ci.mRangeLowControlIdx, 75},
      {&ci.mRangeHighControlIdx, 76},
      {&ci.mRangeSubValueControlIdx, 71},
      {&ci.mPeakValueControlIdx, 66},
      {&ci.mPeakAlertCountControlIdx, 74},
      {&ci.mILUnitControlIdx, 77},
      {&ci.mSLUnitControlIdx, 78},
      {&ci.mMLUnitControlIdx, 79},
      {&ci.mTimeFormatControlIdx, 80},
      {&ci.mRangeUnitControlIdx, 81},
      {&ci.mPeakUnitControlIdx, 82},
      {&ci.mILLedControlIdx, 83},
      {&ci.mSLLedControlIdx, 84},
      {&ci.mMLLedControlIdx, 85},
      {&ci.mRangeLedControlIdx, 86},
      {&ci.mPeakLedControlIdx, 87},
      {&ci.mDialogFrameControlIdx, 45},
      {&ci.mILPanelControlIdx, 38},
      {&ci.mCeilingUnitControlIdx, 97},
      {&ci.mReadoutPanelControlIdx, 37},
      {&ci.mSetupTabsControlIdx, 138},
      {&ci.mGUI1PanelIdx, 248},
      {&ci.mGUI2PanelIdx, 303},
      {&ci.mExportSelectorIdx[ControlIndices::kReadoutLoadSelector], 305},
      {&ci.mExportSelectorIdx[ControlIndices::kReadoutSaveSelector], 306},
      {&ci.mExportSelectorIdx[ControlIndices::kLmLoadSelector], 251},
      {&ci.mExportSelectorIdx[ControlIndices::kLmSaveSelector], 252},
      {&ci.mExportSelectorIdx[ControlIndices::kPkLoadSelector], 254},
      {&ci.mExportSelectorIdx[ControlIndices::kPkSaveSelector], 255},
  };
  for (const Member& m : members) EXPECT_EQ(*m.idx, IndexOf(m.number)) << "#" << m.number;
}

// The controls of #98 to #389 that are visible, as control numbers.
std::set<int> Visible(const EditorInventoryTest& t, const Korvanelle& k, int first, int last,
                      int (EditorInventoryTest::*indexOf)(int) const) {
  std::set<int> shown;
  for (int n = first; n <= last; ++n) {
    IControl* c = k.Controller().EditorControl((t.*indexOf)(n));
    if (c && !c->mHide) shown.insert(n);
  }
  return shown;
}

class VisibilityTest : public EditorInventoryTest {
 public:
  using EditorInventoryTest::IndexOf;
};

TEST_F(VisibilityTest, ExactlyOneViewOrPageIsShown) {
  struct Range {
    int first, last;
  };
  const Range pages[] = {{139, 166}, {167, 174}, {175, 220}, {221, 247},
                         {248, 302}, {303, 343}, {344, 389}};
  for (int setup = 0; setup <= 1; ++setup) {
    for (int page = 0; page <= 6; ++page) {
      for (int display = 0; display <= 1; ++display) {
        SCOPED_TRACE("setup " + std::to_string(setup) + " page " + std::to_string(page) +
                     " display " + std::to_string(display));
        Set(kSetupPage, page);
        Set(kDisplayMode, display);
        Set(kSetup, setup);
        std::set<int> expected;
        if (setup) {
          expected.insert(138);
          for (int n = pages[page].first; n <= pages[page].last; ++n) expected.insert(n);
        }
        EXPECT_EQ(Visible(*this, *k, 138, 389, &VisibilityTest::IndexOf), expected);
        // The views before the tab row: the meter view or the graph view while set-up is off.
        const std::vector<int>& meter = Ctl().mSetupPageLists[EditorController::kMeterViewList];
        const std::vector<int>& graph = Ctl().mSetupPageLists[EditorController::kGraphViewList];
        for (int idx : meter) EXPECT_EQ(Ctl().EditorControl(idx)->mHide, setup || display) << idx;
        for (int idx : graph) EXPECT_EQ(Ctl().EditorControl(idx)->mHide, setup || !display) << idx;
      }
    }
  }
}

// Damaged lists and indices touch nothing they must not: the background, the tab row, a
// control of no list and indices past the editor's list.
TEST_F(VisibilityTest, ShowingAPageTouchesOnlyControlsOfItsListAndTheTabRow) {
  const int tabs = Ctl().mControlIdx.mSetupTabsControlIdx;
  const int readout = Ctl().mControlIdx.mILValueControlIdx;
  auto& main1 = Ctl().mSetupPageLists[EditorController::kMain1List];
  main1.push_back(0);
  main1.push_back(Ctl().mControlIdx.mBackgroundControlIdx);
  main1.push_back(tabs);
  main1.push_back(g->NControls());
  main1.push_back(-5);
  Set(kSetupPage, 0);
  Set(kSetup, 1);
  Set(kSetup, 0);
  EXPECT_FALSE(Ctl().EditorControl(0)->mHide);
  EXPECT_FALSE(Ctl().EditorControl(Ctl().mControlIdx.mBackgroundControlIdx)->mHide);
  EXPECT_TRUE(Ctl().EditorControl(tabs)->mHide);
  // A tab-row index that names another control leaves that control alone.
  Ctl().mControlIdx.mSetupTabsControlIdx = readout;
  Set(kSetup, 1);
  EXPECT_FALSE(Ctl().EditorControl(readout)->mHide);
  Set(kSetup, 0);
  EXPECT_FALSE(Ctl().EditorControl(readout)->mHide);
  Ctl().mControlIdx.mSetupTabsControlIdx = g->NControls() + 3;
  Set(kSetup, 1);
  // A page number past the seven pages is taken as the last page: only Misc shows.
  Ctl().mControlIdx.mSetupTabsControlIdx = tabs;
  Ctl().StoreSetting(kSetupPage, 9);
  EXPECT_EQ(Ctl().SettingInt(kSetupPage), 6);
  Ctl().ShowSetupPageControls();
  EXPECT_FALSE(Ctl().EditorControl(tabs)->mHide);
  for (int n = 139; n <= 389; ++n) EXPECT_EQ(Control(n)->mHide, n < 344) << n;
}

TEST_F(VisibilityTest, AClickOnATabShowsItsPage) {
  Set(kSetup, 1);
  IControl* tabs = Ctl().EditorControl(Ctl().mControlIdx.mSetupTabsControlIdx);
  // Tab 4 ("GUI1") spans 576 to 640 at scale 1.0.
  IMouseMod left(true);
  g->HandleMouseDown(600, 384, &left);
  g->HandleMouseUp(600, 384, &left);
  k->OnEditorIdle();
  EXPECT_EQ(k->GetParam(kSetupPage)->mValue, 4.0);
  EXPECT_DOUBLE_EQ(tabs->mValue, 4.0 / 6.0);
  EXPECT_FALSE(Control(248)->mHide);
  EXPECT_TRUE(Control(139)->mHide);
}

// ---- The click tour: the centre of every interactive control reaches its parameter or
// command, at the smallest and the largest GUI scale ----

// The set-up page that shows control #n; -1 for a control outside the pages.
int PageOf(int n) {
  const int firsts[] = {139, 167, 175, 221, 248, 303, 344, 390};
  for (int p = 0; p < 7; ++p) {
    if (n >= firsts[p] && n < firsts[p + 1]) return p;
  }
  return -1;
}

class ClickTourTest : public EditorInventoryTest,
                      public ::testing::WithParamInterface<const char*> {};

TEST_P(ClickTourTest, TheCentreOfEveryInteractiveControlReachesItsBinding) {
  Set(kGUIScale, TextIndex(kGUIScale, GetParam()));
  const double scale = k->GUIScale().mScaleX;
  int visited = 0;
  for (const Section& s : inventory::Sections()) {
    if (!kCheckedSections.count(s.name)) continue;
    for (const Item& item : s.items) {
      // The hidden "OUT:" boxes and the export trigger (no area) take no clicks; the preset
      // button sends its command from an item of its menu (its own tests choose it).
      const bool output =
          item.binding == Binding::kParam && item.id >= kOut_IL && item.id <= kOut_PeakTP_Max_Alert;
      if (item.binding == Binding::kNone || output || item.rect.width == 0 ||
          item.id == kCmdSaveDefaultPreset)
        continue;
      SCOPED_TRACE("control #" + std::to_string(item.number) + " " + item.cls + " at " +
                   GetParam());
      // The view or page that shows the control, in the full layout (a click on a tool-bar
      // switch may have changed them).
      const int page = PageOf(item.number);
      Set(kGUILayout, 1);
      Set(kDisplayMode, std::string(s.name) == "graphView" ? 1 : 0);
      Set(kSetup, item.number >= 138 ? 1 : 0);
      if (page >= 0) Set(kSetupPage, page);
      IControl* c = Control(item.number);
      ASSERT_NE(c, nullptr);
      ASSERT_FALSE(c->mHide);
      const inventory::Rect& r = item.rect;
      // An image control's size is its image's: its own rectangle gives the centre.
      int x = r.width == inventory::kFrame ? (c->mRECT.left + c->mRECT.right) / 2
                                           : static_cast<int>((r.left + r.width / 2.0) * scale);
      int y = r.width == inventory::kFrame ? (c->mRECT.top + c->mRECT.bottom) / 2
                                           : static_cast<int>((r.top + r.height / 2.0) * scale);
      int expected = item.id;
      if (item.number == 138) {
        // The fifth tab ("GUI1"): 576 to 640 at scale 1.0.
        x = static_cast<int>(608 * scale);
        expected = kSetupPage;
      }
      const std::string cls = ClassOf(*c);
      k->mCalls.clear();
      // Value boxes and the graph act on the wheel (a click only starts a drag there).
      if (cls == "IParameterButton_SVG1" || cls == "IParameterButton_SVG1Stepped" ||
          cls == "IGraphControl") {
        IMouseMod none;
        g->HandleMouseWheel(x, y, &none, 1);
      } else {
        IMouseMod left(true);
        left.shift = cls == "IColorPicker1";  // inverts: a change without a dialog
        g->HandleMouseDown(x, y, &left);
        g->HandleMouseUp(x, y, &left);
      }
      ASSERT_FALSE(k->mCalls.empty());
      if (auto* selector = dynamic_cast<FileSelection*>(c)) {
        // A file selector sends its before-dialog command first, then this one.
        EXPECT_EQ(k->mCalls.front(),
                  selector->mBeforeCommand < 0 ? expected : selector->mBeforeCommand);
        EXPECT_EQ(k->mCalls.back(), expected);
      } else {
        EXPECT_EQ(k->mCalls.front(), expected);
      }
      ++visited;
    }
  }
  EXPECT_GT(visited, 150);
}

INSTANTIATE_TEST_SUITE_P(SmallestAndLargest, ClickTourTest, ::testing::Values("50%", "300%"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("Scale") + std::to_string(std::atoi(info.param));
                         });

// ---- Coverage: one full paint leaves no pixel of the editor unpainted ----

constexpr kvimg::Pixel kSentinel = kvimg::MakeWord(255, 1, 254, 3);

int SentinelPixels(IGraphics* g) {
  kvimg::Bitmap* b = g->GetDrawBitmap();
  int n = 0;
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x) n += b->Row(y)[x] == kSentinel;
  return n;
}

struct CoverageCase {
  const char* scale;
  int layout;  // kGUILayout: 1 full, 0 compact
  int setup;
  int page;
  int display;
};

class CoverageTest : public EditorInventoryTest,
                     public ::testing::WithParamInterface<CoverageCase> {};

TEST_P(CoverageTest, AFullPaintCoversEveryPixel) {
  const CoverageCase& c = GetParam();
  Set(kGUILayout, c.layout);
  Set(kGUIScale, TextIndex(kGUIScale, c.scale));
  Set(kSetupPage, c.page);
  Set(kDisplayMode, c.display);
  Set(kSetup, c.setup);
  kvimg::Bitmap* b = g->GetDrawBitmap();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->Width(), g->Width());
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x) b->Row(y)[x] = kSentinel;
  g->MarkAllControlsDirty(false);
  IRECT all(0, 0, g->Width(), g->Height());
  g->Draw(&all);
  EXPECT_EQ(SentinelPixels(g), 0);
}

const CoverageCase kCoverage[] = {
    {"50%", 1, 0, 0, 0},  {"75%", 1, 0, 0, 1},  {"100%", 1, 1, 0, 0}, {"125%", 1, 1, 1, 0},
    {"150%", 1, 1, 2, 0}, {"175%", 1, 1, 3, 0}, {"200%", 1, 1, 4, 0}, {"225%", 1, 1, 5, 0},
    {"250%", 1, 1, 6, 0}, {"275%", 1, 0, 0, 1}, {"300%", 1, 1, 4, 0}, {"50%", 0, 0, 0, 0},
    {"100%", 0, 1, 2, 0}, {"300%", 0, 0, 0, 1},
};
INSTANTIATE_TEST_SUITE_P(EveryScale, CoverageTest, ::testing::ValuesIn(kCoverage),
                         [](const ::testing::TestParamInfo<CoverageCase>& info) {
                           std::string s = info.param.scale;
                           s.pop_back();
                           return "Scale" + s + (info.param.layout ? "Full" : "Compact") + "Setup" +
                                  std::to_string(info.param.setup) + "Page" +
                                  std::to_string(info.param.page) + "Display" +
                                  std::to_string(info.param.display);
                         });

}  // namespace
