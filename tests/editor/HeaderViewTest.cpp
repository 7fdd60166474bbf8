// The header and tool bar of the editor: every control in its place with its class, parameter
// or command and tooltip, what a click at its centre sends at 50 % and 300 %, the hidden "OUT:"
// boxes and the trigger that are never hit, and the info menu's About box and tooltip switch.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "controls/buttons/IBitmapControlClick.h"
#include "controls/buttons/IBitmapControlExt.h"
#include "controls/buttons/IParameterButton_SVG1.h"
#include "controls/buttons/IParameterButton_SVG1Stepped.h"
#include "controls/buttons/ISwitchControl_Ext.h"
#include "controls/buttons/ISwitchControl_SVG1.h"
#include "controls/buttons/ITextControl_SVG1.h"
#include "controls/menus/IMyHelpMenuExt.h"
#include "controls/menus/IMyPopupMenu_SVG1.h"
#include "controls/menus/IPresetMenu_SVG1_New.h"
#include "controls/pickers/IFileSelectorControl_New.h"
#include "editor/styles/StyleIds.h"
#include "framework/graphics/mac/IGraphicsMac.h"
#include "platform/wsys/EditorSession.h"
#include "platform/wsys/Services.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::SetParam;
using metertest::TextIndex;

namespace {

// The meter as the host runs it, keeping the commands its controls send and the parameter
// values it reports to the host.
class ToolBarMeter : public metertest::HostedMeter {
 public:
  // Commands share the index space with parameters: an index at or above kNumParams is a command
  // and is logged, while a smaller one is passed on without a record. The base class gets both
  // kinds, so logging changes nothing about how the meter reacts.
  void HandleParamChange(int idx) override {
    if (idx >= kNumParams) mCommands.push_back(idx);
    Korvanelle::HandleParamChange(idx);
  }
  // The value is logged as it goes to the host, normalized, so tests compare it with 0.0 or 1.0
  // and not with the parameter's own units.
  void NotifyHostParamValue(int idx, double normalized) override {
    mHostValues.emplace_back(idx, normalized);
    HostedMeter::NotifyHostParamValue(idx, normalized);
  }
  void NotifyHostTouchParam(int idx) override {
    mTouched.push_back(idx);
    HostedMeter::NotifyHostTouchParam(idx);
  }
  // Looks for the index alone. Several reports of one parameter count like a single one, and the
  // reported value is not checked here.
  bool HostWasTold(int idx) const {
    for (const auto& [i, v] : mHostValues)
      if (i == idx) return true;
    return false;
  }
  // Empties the three logs. Tests call it after their set-up, because SetParam, a scale change or
  // an earlier click may already have left entries that would spoil the exact comparisons.
  void Forget() {
    mCommands.clear();
    mHostValues.clear();
    mTouched.clear();
  }
  std::vector<int> mCommands;
  std::vector<std::pair<int, double>> mHostValues;
  std::vector<int> mTouched;
};

// The editor is opened without a window here, which is enough for reading places and for mouse
// calls made directly on the graphics. Tests that show menus or dialogs use OpenMeter instead.
std::unique_ptr<ToolBarMeter> MakeToolBarMeter() {
  auto k = metertest::MakeHostedMeter<ToolBarMeter>();
  k->OnEditorOpened();
  return k;
}

// A meter whose editor is open in a window, so that its menus and dialogs show; the window
// system's script answers them.
struct OpenMeter {
  // The order matters. The reset drops menus, answers and panels left by an earlier test, the
  // meter must exist before its editor can be asked for its size, and the session of that size
  // must exist before the editor opens in its window.
  OpenMeter() {
    wsys::SystemServices().Reset();
    k = MakeToolBarMeter();
    IGraphics* g = k->Editor();
    session = std::make_unique<wsys::EditorSession>(g->Width(), g->Height());
    dynamic_cast<IGraphicsMac*>(g)->OpenInCarbonWindow(session->GetWindow(), nullptr, 0, 0);
  }
  // The meter goes first because its editor is still open in the session's window. The last reset
  // comes after both, so nothing recorded during the teardown reaches the next test.
  ~OpenMeter() {
    k.reset();
    session.reset();
    wsys::SystemServices().Reset();
  }
  ToolBarMeter* operator->() const { return k.get(); }
  ToolBarMeter& operator*() const { return *k; }
  // Declared before the meter, so that the default destruction order would also end the meter
  // before the window it uses.
  std::unique_ptr<wsys::EditorSession> session;
  std::unique_ptr<ToolBarMeter> k;
};

wsys::Services& Script() { return wsys::SystemServices(); }

// Takes the scale as its display text, such as "200%". The parameter alone does not resize the
// editor; that happens in the idle call, so without it the controls would keep their old
// rectangles.
void ScaleTo(Korvanelle& k, const char* scale) {
  SetParam(k, kGUIScale, TextIndex(kGUIScale, scale));
  k.OnEditorIdle();
}

// Control #n of the full build sits at index n (the white background panel has index 0).
IControl* Numbered(const Korvanelle& k, int n) { return k.Controller().EditorControl(n); }

class HeaderViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

enum class Kind { kImage, kInfoMenu, kScaleMenu, kLayout, kSwitch, kClick, kTrigger, kText, kBox,
                  kExport, kPreset };

// dynamic_cast also accepts derived classes, so kinds that could pass for one another name what
// they must not be. A null control matches no kind, since each cast of it yields null.
bool IsKind(IControl* c, Kind kind) {
  switch (kind) {
    case Kind::kImage:
      // A switch or a click button is refused even if it passes the first cast, so a row marked as
      // an image has to be a plain one.
      return dynamic_cast<IBitmapControlExt*>(c) && !dynamic_cast<ISwitchControl_Ext*>(c) &&
             !dynamic_cast<IBitmapControlClick*>(c);
    case Kind::kInfoMenu: return dynamic_cast<IMyHelpMenuExt*>(c) != nullptr;
    case Kind::kScaleMenu: return dynamic_cast<IMyPopupMenuGUIScale_SVG1*>(c) != nullptr;
    case Kind::kLayout: return dynamic_cast<ISwitchControl_Layout*>(c) != nullptr;
    case Kind::kSwitch:
      // The layout switch has a kind of its own, so it must not pass as an ordinary switch.
      return dynamic_cast<ISwitchControl_Ext*>(c) && !dynamic_cast<ISwitchControl_Layout*>(c);
    case Kind::kClick: return dynamic_cast<IBitmapControlClick*>(c) != nullptr;
    case Kind::kTrigger: return dynamic_cast<ISwitchControl_SVG1*>(c) != nullptr;
    case Kind::kText: return dynamic_cast<ITextControl_SVG1*>(c) != nullptr;
    case Kind::kBox: return dynamic_cast<IParameterButton_SVG1Stepped*>(c) != nullptr;
    case Kind::kExport: return dynamic_cast<IFileSelectorControl_New*>(c) != nullptr;
    case Kind::kPreset: return dynamic_cast<IPresetMenu_SVG1_New*>(c) != nullptr;
  }
  return false;
}

// Controls #20 to #36: class, left and top at GUI scale 1, parameter, command and tooltip. The
// image controls take their size from one frame of their image.
struct ToolBarRow {
  // In param and command, -1 means that the control has none. An empty tooltip must really be
  // empty, whereas a null one is not compared at all.
  int n;
  Kind kind;
  int left, top;
  int param;
  int command;
  const char* tooltip;
};
// The rows run from 20 to 36 without a gap. The tests walk this table for places, bindings and
// clicks, so a control inserted into the tool bar shifts the numbers of the rows after it.
const ToolBarRow kToolBar[] = {
    {20, Kind::kImage, 0, 0, -1, -1, ""},
    {21, Kind::kInfoMenu, 0, 16, -1, -1, "Info menu"},
    {22, Kind::kScaleMenu, 98, 15, kGUIScale, -1, "GUI resize"},
    {23, Kind::kLayout, 155, 10, kGUILayout, -1, "Show graph/meters"},
    {24, Kind::kSwitch, 189, 8, kPlay, -1, "Start/stop metering"},
    {25, Kind::kClick, 224, 8, -1, kCmdResetMeasurement, "Resets measurement"},
    {26, Kind::kSwitch, 259, 8, kSync, -1, "Sync measurement with DAW start/stop"},
    {27, Kind::kTrigger, 0, 0, kTrigger, -1, ""},
    {28, Kind::kSwitch, 309, 10, kWriteAutomationData, -1, "Enable export of automation data"},
    {29, Kind::kText, 342, 3, -1, -1, ""},
    {30, Kind::kBox, 340, 18, kPreGain, -1, "Adds pre-gain to audio"},
    {31, Kind::kText, 406, 30, -1, -1, ""},
    {32, Kind::kSwitch, 417, 10, kDisplayMode, -1, "Toggles graph/meter display"},
    {33, Kind::kSwitch, 450, 10, kSetup, -1, "Show setup pages"},
    {34, Kind::kExport, 484, 10, -1, kCmdExportCsv, "Export measurement to file (.csv)"},
    {35, Kind::kExport, 518, 10, -1, kCmdExportLog, "Export measurement summary (.log)"},
    {36, Kind::kPreset, 550, 13, -1, -1, nullptr},  // the preset button shows the preset's name
};

int ParamOf(IControl* c) { return c->mParamIdx; }
// The command a click sends (for a file selector, the one after its dialog).
int CommandOf(IControl* c) {
  if (auto* b = dynamic_cast<IBitmapControlClick*>(c)) return b->mCommandId;
  // The selector's command before the dialog is left out here; the test of the classes and places
  // checks it separately.
  if (auto* f = dynamic_cast<IFileSelectorControl_New*>(c)) return f->mAfterCommand;
  return -1;
}

// Runs at GUI scale 1, so the table's places are compared unscaled.
TEST_F(HeaderViewTest, EveryToolBarControlHasItsClassPlaceParameterCommandAndTooltip) {
  auto k = MakeToolBarMeter();
  for (const ToolBarRow& row : kToolBar) {
    IControl* c = Numbered(*k, row.n);
    // Ends the test when a control is missing, because the checks below dereference it.
    ASSERT_NE(c, nullptr) << row.n;
    EXPECT_TRUE(IsKind(c, row.kind)) << "#" << row.n;
    EXPECT_EQ(c->mRECT.left, row.left) << "#" << row.n;
    EXPECT_EQ(c->mRECT.top, row.top) << "#" << row.n;
    EXPECT_EQ(ParamOf(c), row.param) << "#" << row.n;
    EXPECT_EQ(CommandOf(c), row.command) << "#" << row.n;
    if (row.tooltip) {
      EXPECT_EQ(c->mTooltip, row.tooltip) << "#" << row.n;
    }
    // Everything but the trigger is a visible control of the tool bar's band.
    if (row.kind == Kind::kTrigger) continue;
    EXPECT_FALSE(c->mHide) << "#" << row.n;
    EXPECT_GT(c->mRECT.W(), 0) << "#" << row.n;
    EXPECT_GT(c->mRECT.H(), 0) << "#" << row.n;
    EXPECT_LE(c->mRECT.bottom, 54) << "#" << row.n;
  }
  // Side by side, the tool bar's buttons never overlap.
  for (int n = 23; n < 36; ++n) {
    const IRECT& a = Numbered(*k, n)->mRECT;
    const IRECT& b = Numbered(*k, n + 1)->mRECT;
    // Leaves seven pairs: 23 to 25 and 32 to 35, each with its right neighbour. Number 26 is
    // skipped because the trigger after it sits at 0, so no visible button could end to the left
    // of it. For #23 the check means that its right edge is at most 189, where #24 starts.
    if (n == 26 || n == 27 || n == 28 || n == 30 || n == 31 || n == 29) continue;
    EXPECT_LE(a.right, b.left) << "#" << n << " and #" << n + 1;
  }
  EXPECT_EQ(dynamic_cast<ITextControl_SVG1*>(Numbered(*k, 29))->mStr, "Pre-Gain");
  EXPECT_EQ(dynamic_cast<ITextControl_SVG1*>(Numbered(*k, 31))->mStr, "dB");
  // The controller keeps the positions of controls it needs later. These must agree with the
  // table, or it would address a neighbouring control.
  EXPECT_EQ(k->Controller().mControlIdx.mPreGainControlIdx, 30);
  EXPECT_EQ(k->Controller().mTriggerControlIdx, 27);
  EXPECT_EQ(k->Controller().mControlIdx.mBackgroundControlIdx, 1);
  EXPECT_EQ(k->Controller().mControlIdx.mExportSelectorIdx[ControlIndices::kCsvExportSelector], 34);
  EXPECT_EQ(k->Controller().mControlIdx.mExportSelectorIdx[ControlIndices::kLogExportSelector], 35);
  for (int n : {34, 35}) {
    auto* f = dynamic_cast<IFileSelectorControl_New*>(Numbered(*k, n));
    EXPECT_EQ(f->mAction, FileSelection::kSaveDialog);
    EXPECT_EQ(f->mDirectory, k->mSettingsFolder);
    EXPECT_EQ(f->mExtension, n == 34 ? "csv" : "log");
    EXPECT_EQ(f->mBeforeCommand, n == 34 ? kCmdPrepareCsvExport : kCmdPrepareLogExport);
  }
  // The readout panel follows the header.
  EXPECT_EQ(k->Controller().mControlIdx.mReadoutPanelControlIdx, 37);
}

TEST_F(HeaderViewTest, TheOutBoxesAreRecordedByParameterAndHidden) {
  auto k = MakeToolBarMeter();
  // Entry: control number.
  const int expected[ControlIndices::kNumOut] = {2, 3, 4, 5, 6, 7, 9, 10, 8,
                                                 11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (int e = 0; e < ControlIndices::kNumOut; ++e) {
    EXPECT_EQ(k->Controller().mControlIdx.mOutControlIdx[e], expected[e]) << e;
    IControl* c = Numbered(*k, expected[e]);
    EXPECT_TRUE(c->mHide) << e;
    // The parameters follow the control numbers, not the entries. Entry 8 holds control 8, whose
    // parameter is kOut_IL + 8 - 2, that is kOut_IL + 6, while entry 6 already holds control 9.
    EXPECT_EQ(c->mParamIdx, kOut_IL + expected[e] - 2);
  }
  EXPECT_EQ(Numbered(*k, 8)->mParamIdx, kOut_PeakTP);
}

TEST_F(HeaderViewTest, AtTwiceTheSizeThePreGainBoxAndTheButtonsScaleWithTheEditor) {
  auto k = MakeToolBarMeter();
  ScaleTo(*k, "200%");
  // At scale 1 the box is 64 by 24 at (340, 18). Doubled, it starts at (680, 36) and ends at (808,
  // 84).
  EXPECT_EQ(Numbered(*k, 30)->mRECT, IRECT(680, 36, 808, 84));
  for (const ToolBarRow& row : kToolBar) {
    IControl* c = Numbered(*k, row.n);
    EXPECT_EQ(c->mRECT.left, 2 * row.left) << "#" << row.n;
    EXPECT_EQ(c->mRECT.top, 2 * row.top) << "#" << row.n;
  }
  // The trigger's rectangle is empty, and doubling must leave it so; with any area it could be hit
  // by a click.
  EXPECT_EQ(Numbered(*k, 27)->mRECT, IRECT(0, 0, 0, 0));
}

// What a click at a control's centre must reach: the parameter it steps, the command it sends,
// or the menu it opens (by its first item). The clicks share one meter: nothing of the tool bar
// moves before the editor's next idle call.
void ExpectClickReaches(OpenMeter& k, const char* scale, const ToolBarRow& row) {
  IGraphics* g = k->Editor();
  IControl* c = Numbered(*k, row.n);
  // Taken from the current rectangle, so it fits any scale. A box from (680, 36) to (808, 84) is
  // clicked at (744, 60).
  const int x = (c->mRECT.left + c->mRECT.right) / 2, y = (c->mRECT.top + c->mRECT.bottom) / 2;
  // Rows without a parameter hold -1, which must not be used as an index, so they get a plain 0.0
  // that is not read later.
  const double before = row.param >= 0 ? k->GetParam(row.param)->NormalizedValue() : 0.0;
  k->Forget();
  Script().mMenus.clear();
  IMouseMod mod(true);
  g->HandleMouseDown(x, y, &mod);
  g->HandleMouseUp(x, y, &mod);
  const std::string where = std::string(scale) + " #" + std::to_string(row.n);
  switch (row.kind) {
    case Kind::kLayout:
    case Kind::kSwitch: {
      // Comparing the whole list asks for exactly one touch, so a second touch or a touch of a
      // neighbouring control fails as well.
      EXPECT_EQ(k->mTouched, std::vector<int>{row.param}) << where;
      ASSERT_TRUE(k->HostWasTold(row.param)) << where;
      // Compared with the value before the click, not with a fixed one, so the check holds
      // whichever state the switch was in.
      EXPECT_NE(k->GetParam(row.param)->NormalizedValue(), before) << where;
      EXPECT_TRUE(k->mCommands.empty()) << where;
      break;
    }
    case Kind::kClick:
      EXPECT_EQ(k->mCommands, std::vector<int>{row.command}) << where;
      EXPECT_TRUE(k->mTouched.empty()) << where;
      break;
    case Kind::kExport:
      // The preparing command, the save dialog (cancelled here), the export.
      EXPECT_EQ(k->mCommands,
                (std::vector<int>{row.n == 34 ? kCmdPrepareCsvExport : kCmdPrepareLogExport,
                                  row.command}))
          << where;
      ASSERT_EQ(Script().mPanels.size(), 1u) << where;
      EXPECT_TRUE(k->mTouched.empty()) << where;
      // Both export rows run on the same meter and each expects exactly one panel, so the first
      // one's panel has to go before the second click.
      Script().mPanels.clear();
      break;
    case Kind::kBox:
      // Only the touch is required of the box. Whether the click changes the gain is not checked.
      EXPECT_EQ(k->mTouched, std::vector<int>{kPreGain}) << where;
      break;
    case Kind::kScaleMenu:
      ASSERT_EQ(Script().mMenus.size(), 1u) << where;
      EXPECT_EQ(Script().mMenus[0].items.front(), "50%") << where;
      EXPECT_EQ(k->mTouched, std::vector<int>{kGUIScale}) << where;
      break;
    case Kind::kInfoMenu:
      ASSERT_EQ(Script().mMenus.size(), 1u) << where;
      EXPECT_EQ(Script().mMenus[0].items.front(), "Info") << where;
      EXPECT_TRUE(k->mTouched.empty()) << where;
      break;
    case Kind::kPreset:
      ASSERT_EQ(Script().mMenus.size(), 1u) << where;
      // The preset names are not fixed here, so the menu is told apart only by not starting with
      // the info menu's title.
      EXPECT_NE(Script().mMenus[0].items.front(), "Info") << where;
      EXPECT_TRUE(k->mTouched.empty()) << where;
      break;
    default: break;
  }
  // Neither a hidden "OUT:" box nor the trigger was hit.
  for (int touched : k->mTouched) {
    // Runs for each kind, including those whose case above does not look at the touches closely.
    EXPECT_FALSE(touched >= kOut_IL && touched <= kOut_PeakTP_Max_Alert) << where;
    EXPECT_NE(touched, kTrigger) << where;
  }
}

// The test parameter is the scale's display text. Inside the test body a bare GetParam() returns
// that text, while k->GetParam reads a parameter of the meter.
class ToolBarClickTest : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

TEST_P(ToolBarClickTest, AClickAtEachControlsCentreReachesIt) {
  OpenMeter k;
  // Must come before the first click, because the centres are read from the scaled rectangles.
  ScaleTo(*k, GetParam());
  for (const ToolBarRow& row : kToolBar) {
    // These kinds have no reaction to look for. The trigger's empty rectangle has no centre worth
    // clicking either.
    if (row.kind == Kind::kImage || row.kind == Kind::kText || row.kind == Kind::kTrigger)
      continue;
    ExpectClickReaches(k, GetParam(), row);
  }
}
INSTANTIATE_TEST_SUITE_P(HalfAndTripleSize, ToolBarClickTest, ::testing::Values("50%", "300%"));

TEST_F(HeaderViewTest, TheHiddenBoxesAndTheTriggerAreNeverHitAtTheTopLeftCorner) {
  OpenMeter k;
  IGraphics* g = k->Editor();
  // The boxes lie at (0, 0)-(64, 24) under the logo; the info menu starts below 16.
  IMouseMod mod(true);
  // Nine points, up to the last column and row that belong to the boxes but not yet to the info
  // menu: x = 63 of 64 and y = 15 above its top at 16.
  for (int y : {1, 8, 15}) {
    for (int x : {1, 30, 63}) {
      k->Forget();
      Script().mMenus.clear();
      g->HandleMouseDown(x, y, &mod);
      g->HandleMouseUp(x, y, &mod);
      // A touch would mean that a box or the trigger took the click; a recorded menu would mean
      // that the info menu did.
      EXPECT_TRUE(k->mTouched.empty()) << x << "," << y;
      EXPECT_TRUE(Script().mMenus.empty()) << x << "," << y;
    }
  }
}

TEST_F(HeaderViewTest, ChoosingAScaleInTheMenuResizesTheEditorAtTheNextTick) {
  OpenMeter k;
  IGraphics* g = k->Editor();
  IControl* menu = Numbered(*k, 22);
  // Queued before the click, since the menu takes its answer while it is open.
  Script().mMenuAnswers.push_back({TextIndex(kGUIScale, "150%")});
  IMouseMod mod(true);
  const int x = (menu->mRECT.left + menu->mRECT.right) / 2;
  const int y = (menu->mRECT.top + menu->mRECT.bottom) / 2;
  g->HandleMouseDown(x, y, &mod);
  g->HandleMouseUp(x, y, &mod);
  // The host hears of the choice during the click itself, whereas the new size is only expected
  // after the idle call below.
  EXPECT_TRUE(k->HostWasTold(kGUIScale));
  k->OnEditorIdle();
  // The base size is 832 by 446, and 1.5 times that is 1248 by 669. The pre-gain box moves in the
  // same way, from (340, 18) to (510, 27).
  EXPECT_EQ(g->Width(), 1248);
  EXPECT_EQ(g->Height(), 669);
  EXPECT_EQ(Numbered(*k, 30)->mRECT, IRECT(510, 27, 606, 63));
}

TEST_F(HeaderViewTest, TheResetButtonSendsOncePerMouseDownAndShowsPressedWhileHeld) {
  auto k = MakeToolBarMeter();
  IGraphics* g = k->Editor();
  auto* reset = dynamic_cast<IBitmapControlClick*>(Numbered(*k, 25));
  ASSERT_NE(reset, nullptr);
  const int x = (reset->mRECT.left + reset->mRECT.right) / 2;
  const int y = (reset->mRECT.top + reset->mRECT.bottom) / 2;
  IMouseMod mod(true);
  k->Forget();
  g->HandleMouseDown(x, y, &mod);
  // Frame 2 is the pressed look and frame 1 the released one; the release alone must bring it
  // back.
  EXPECT_EQ(reset->CurrentFrame(), 2);
  g->HandleMouseUp(x, y, &mod);
  EXPECT_EQ(reset->CurrentFrame(), 1);
  g->HandleDoubleClick(x, y, &mod);
  // One entry after a press, a release and a double click: the press sent it, and neither of the
  // others added one.
  EXPECT_EQ(k->mCommands, std::vector<int>{kCmdResetMeasurement});
}

// ---- Info menu ----

IMyHelpMenuExt* InfoMenu(Korvanelle& k) { return dynamic_cast<IMyHelpMenuExt*>(Numbered(k, 21)); }

// Splitting with getline drops the line ends, and a final newline adds no empty last line. Text
// with and without that newline therefore gives the same list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(HeaderViewTest, TheAboutBoxStatesTheFactsOfTheRunningInstance) {
  OpenMeter k;
  // Only the host's name is expected in the box; the version passed with it does not show in the
  // "Host" line.
  k->SetHost("ProTools", 0x000A0203);
  IMyHelpMenuExt* info = InfoMenu(*k);
  ASSERT_NE(info, nullptr);
  Script().mMenuAnswers.push_back({IMyHelpMenuExt::kAboutItem});
  info->ShowInfoMenu();
  ASSERT_EQ(Script().mAlerts.size(), 1u);
  EXPECT_EQ(Script().mAlerts[0].header, "About");
  const std::string about = Script().mAlerts[0].message;
  const std::string arch = sizeof(void*) == 8 ? "x64" : "x32";
  const std::vector<std::string> expected = {
      "Manufacturer: Brindlecor", "Plugin name: Korvanelle", "Version: 2.0.13",
      "Build date: Jan 29 2021",  "Format: RTAS " + arch,    "Host: ProTools",
      "Channels: 2-2 (8-8)",      "Plugin delay: 0 smp"};
  EXPECT_EQ(Lines(about), expected);
  // Lines cannot show whether the text ends in a newline, so that is checked on the raw message.
  EXPECT_EQ(about.back(), '\n');

  // A mono instance with latency reported tells those.
  k->SetChannelCounts(1, 1);
  k->SetLatencySamples(64);
  // The text is built from the instance's present state, so the new channel counts and latency
  // show at once, without opening the menu again. The counts in brackets stay as they were.
  const std::vector<std::string> mono = Lines(info->AboutText());
  ASSERT_EQ(mono.size(), 8u);
  EXPECT_EQ(mono[6], "Channels: 1-1 (8-8)");
  EXPECT_EQ(mono[7], "Plugin delay: 64 smp");
}

TEST_F(HeaderViewTest, TheInfoMenuOpensItsLinksAndADismissedMenuDoesNothing) {
  OpenMeter k;
  IGraphics* g = k->Editor();
  IMyHelpMenuExt* info = InfoMenu(*k);
  // No answer is queued, which the script treats as closing the menu without a choice.
  info->ShowInfoMenu();  // dismissed
  EXPECT_TRUE(Script().mOpenedURLs.empty());
  EXPECT_TRUE(Script().mAlerts.empty());
  ASSERT_EQ(Script().mMenus.size(), 1u);
  const std::vector<std::string> items = {"Info", "", "About ...", "Open Manual ...",
                                          "Check Version ...", "", "Enable Tooltips"};
  // Fatal on a wrong count, because the loop and the checks below index the items up to 6.
  ASSERT_EQ(info->mMenu.GetNItems(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(info->mMenu.GetItemText(i), items[i]) << i;
  EXPECT_TRUE(info->mMenu.GetItem(0)->GetIsTitle());
  EXPECT_TRUE(info->mMenu.GetItem(1)->GetIsSeparator());
  EXPECT_TRUE(info->mMenu.GetItem(5)->GetIsSeparator());
  // Two answers for two openings, used in this order: the manual first, then the version page.
  Script().mMenuAnswers = {{IMyHelpMenuExt::kManualItem}, {IMyHelpMenuExt::kVersionItem}};
  info->ShowInfoMenu();
  info->ShowInfoMenu();
  ASSERT_EQ(Script().mOpenedURLs.size(), 2u);
  EXPECT_EQ(Script().mOpenedURLs[0], info->mManualLink);
  EXPECT_EQ(Script().mOpenedURLs[1], info->mVersionLink);
  // Without this, the two comparisons above could not tell a swapped pair of links.
  EXPECT_NE(info->mManualLink, info->mVersionLink);

  // Without a tooltip parameter the menu has five items.
  g->AppendControl(new IMyHelpMenuExt(k.k.get(), IRECT(0, 0, 10, 10), nullptr, nullptr, -1));
  auto* appended = dynamic_cast<IMyHelpMenuExt*>(g->GetControl(g->NControls() - 1));
  appended->ShowInfoMenu();
  EXPECT_EQ(appended->mMenu.GetNItems(), 5);
}

TEST_F(HeaderViewTest, TheTooltipSwitchTellsTheHostAndTheEditor) {
  OpenMeter k;
  IGraphics* g = k->Editor();
  IMyHelpMenuExt* info = InfoMenu(*k);
  SetParam(*k, kToggleTooltips, 1.0);
  // Drops what switching the tooltips on has just logged, so the single report expected below can
  // only come from the menu.
  k->Forget();
  Script().mMenuAnswers.push_back({IMyHelpMenuExt::kTooltipItem});
  info->ShowInfoMenu();
  // The check mark shows the state at the time the menu opened. The parameter is already 0 here,
  // yet the item is still checked; the next opening shows it unchecked.
  EXPECT_TRUE(info->mMenu.GetItem(IMyHelpMenuExt::kTooltipItem)->GetChecked());
  EXPECT_EQ(k->GetParam(kToggleTooltips)->mValue, 0.0);
  ASSERT_EQ(k->mHostValues.size(), 1u);
  EXPECT_EQ(k->mHostValues[0], std::make_pair(static_cast<int>(kToggleTooltips), 0.0));
  EXPECT_EQ(k->mTouched, std::vector<int>{kToggleTooltips});
  // The editor's own flag follows the choice directly, with no idle call in between.
  EXPECT_FALSE(g->mEnableTooltips);

  info->ShowInfoMenu();  // dismissed: shows the switch off and changes nothing
  EXPECT_FALSE(info->mMenu.GetItem(IMyHelpMenuExt::kTooltipItem)->GetChecked());
  EXPECT_EQ(k->mHostValues.size(), 1u);

  Script().mMenuAnswers.push_back({IMyHelpMenuExt::kTooltipItem});
  info->ShowInfoMenu();
  EXPECT_EQ(k->GetParam(kToggleTooltips)->mValue, 1.0);
  // The log was not cleared since the first switch, so the newest report is read from its end.
  EXPECT_EQ(k->mHostValues.back(), std::make_pair(static_cast<int>(kToggleTooltips), 1.0));
  EXPECT_TRUE(g->mEnableTooltips);
}

}  // namespace
