// The handler's setting actions: measurement settings, alerts, the editor's view and export
// settings, meter levels and colours, and the measurement reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "controls/buttons/ITextControl_SVG1.h"
#include "controls/graph/IGraphControl.h"
#include "controls/meters/IMeterControl.h"
#include "framework/graphics/IGraphics.h"
#include "tests/plugin/MeterTestUtil.h"
#include "tests/plugin/editor/AlertCounting.h"
#include "tests/plugin/editor/AppliedPreGain.h"
#include "tests/support/MeterHistory.h"

using metertest::HeldMouse;
using metertest::MakeMeter;
using metertest::SetParam;
using metertest::TextIndex;

namespace {

// Each test writes a setting as a parameter, then checks what it did to the measurement, the
// controller's stored setting and the editor's controls. A new meter is made for each test, so
// nothing carries over between tests, but inside one test the settings build up and later steps
// often rely on earlier ones. Refreshes and Feed serve as probes: one tells whether a write set
// the display up again, the other gives the meter audio, so that a restarted measurement can be
// told from one that went on.
class SettingsTest : public ::testing::Test {
 protected:
  // Runs once, before the first SetUp, so the settings root is in place before any meter is made.
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
  void SetUp() override { k = MakeMeter(2, 48000.0); }

  // Looked up again at each call through the controller's index. The cast gives null for a control
  // of another type, and the tests use the result unchecked, so the index must lead to the graph.
  IGraphControl* Graph() const {
    return dynamic_cast<IGraphControl*>(
        k->Controller().EditorControl(k->Controller().mGraphControlIdx));
  }
  IMeterControl* SLBar() const {
    return dynamic_cast<IMeterControl*>(k->Controller().EditorControl(
        k->Controller().mControlIdx.mMeterControlIdx[ControlIndices::kSLMeter]));
  }
  // Whether setting idx to value ran the display refresh: the refresh sets the bars' scale
  // again, which starts their levels below the scale.
  bool Refreshes(int idx, double value) {
    // Zero is a mark that the refresh would overwrite. It replaces the bar's real level, and the
    // call also leaves the new setting in force.
    SLBar()->mLevel = 0.0;
    SetParam(*k, idx, value);
    return SLBar()->mLevel == IMeterControl::kNoLevelDb;
  }
  void Feed(double seconds) {
    // The position starts at zero again with each call. A test that needs one continuous signal
    // keeps its own t, as the alert test does.
    long t = 0;
    metertest::FeedSine(*k, seconds, &t);
  }
  std::unique_ptr<Korvanelle> k;
};

// ---- Measurement settings ----

TEST_F(SettingsTest, PreGainFactors) {
  // The order matters at the end: 60 dB is the value left in force, which the repeated write below
  // depends on.
  for (const double db : {-6.0, 0.0, 6.0, -60.0, 60.0}) {
    SetParam(*k, kPreGain, db);
    // The constant is ln(10)/20, so the expected factor is 10^(db/20): 0 dB gives 1, 6 dB about
    // 1.995 and 60 dB gives 1000.
    EXPECT_DOUBLE_EQ(metertest::AppliedPreGain(*k), std::exp(db * 0.11512925464970228)) << db;
  }
  // The same value again keeps the measurement.
  Feed(0.5);
  const int records = k->GetMeter().History().Count();
  SetParam(*k, kPreGain, 60.0);
  EXPECT_EQ(k->GetMeter().History().Count(), records);
  // A different gain empties the history, because records taken with the old gain would not
  // compare with new ones. The factor is then 10^(-6/20), about 0.5012.
  SetParam(*k, kPreGain, -6.0);
  EXPECT_EQ(k->GetMeter().History().Count(), 0);
  EXPECT_NEAR(metertest::AppliedPreGain(*k), 0.501, 0.001);
}

TEST_F(SettingsTest, EngineSetUpAgainOnlyForANewValue) {
  // The refresh flag concerns the display only. Every case must restart the engine, whether or not
  // the display is set up again.
  struct Case {
    int idx;
    double value;
    bool refresh;
  };
  for (const Case c : {Case{kGate_mode, 2, true}, Case{kSL_IntWindow, 2000.0, false},
                       Case{kML_IntWindow, 300.0, false}, Case{kWFilterMode, 1, false},
                       Case{kWFilterLCFreq, 200.0, false}, Case{kWFilterLCSlope, 1, false},
                       Case{kWFilterHCFreq, 12000.0, false}, Case{kWFilterHCSlope, 1, false}}) {
    // The case before left the integrator without a block, so each round needs new audio before a
    // restart can show.
    Feed(1.0);
    // This reference is read again after the setting has changed, so the test counts on the engine
    // being set up again in place.
    auto& integrator = k->GetMeter().Measured().engine->mIntegrator;
    ASSERT_TRUE(integrator.HoldsBlock());
    const int records = k->GetMeter().History().Count();
    // Writes the value already in force. Refreshes stands on the left of the && so that the write
    // happens in every case; for the gate mode, a refresh here is accepted either way.
    EXPECT_FALSE(Refreshes(c.idx, k->GetParam(c.idx)->mValue) && !c.refresh) << c.idx;
    EXPECT_TRUE(integrator.HoldsBlock()) << c.idx << ": unchanged, the measurement goes on";
    EXPECT_EQ(Refreshes(c.idx, c.value), c.refresh) << c.idx;
    EXPECT_FALSE(integrator.HoldsBlock()) << c.idx << ": the engine starts again";
    EXPECT_EQ(k->GetMeter().History().Count(), records) << c.idx << ": the history stays";
  }
  // The filter cases ran after the two windows were set, so this also shows that later engine
  // restarts keep the window lengths.
  EXPECT_EQ(k->GetMeter().Measured().engine->mShortTerm.WindowMs(), 2000.0);
  EXPECT_EQ(k->GetMeter().Measured().engine->mMomentary.WindowMs(), 300.0);
}

TEST_F(SettingsTest, LimiterLatencyFollowsItsSwitch) {
  SetParam(*k, kEnableLimiter, 0);
  // The limit is changed while the limiter is off, and the reported latency must stay at zero all
  // the same.
  SetParam(*k, kPeak_Limit, -2.0);
  EXPECT_EQ(k->GetMeter().Latency(), 0);
  SetParam(*k, kEnableLimiter, 1);
  // The expected figure is read from the limiter itself, so the test holds no fixed number of
  // samples and only asks that the meter reports the same.
  const int latency = static_cast<int>(k->GetMeter().Measured().limiter.GetLatency());
  EXPECT_GT(latency, 0);
  EXPECT_EQ(k->GetMeter().Latency(), latency);
  EXPECT_TRUE(Refreshes(kTruePeak_mode, 1));
  // The limiter is asked again instead of reusing latency, since the true-peak mode may change its
  // delay.
  EXPECT_EQ(k->GetMeter().Latency(),
            static_cast<int>(k->GetMeter().Measured().limiter.GetLatency()));
  SetParam(*k, kEnableLimiter, 0);
  EXPECT_EQ(k->GetMeter().Latency(), 0);
}

TEST_F(SettingsTest, WhichSettingsRefreshTheDisplay) {
  struct Case {
    int idx;
    double value;
    bool refresh;
  };
  // All cases run on one meter in this order, so each setting stays in force for the ones after
  // it.
  for (const Case c : {Case{kChannelRouting, 14, true}, Case{kUnitMode, 1, true},
                       Case{kRefOffset, -23.0, true}, Case{kLoudness_Target, -16.0, true},
                       Case{kLRange_mode, 0, true}, Case{kScaleLabelMode_lm, 1, true},
                       Case{kScaleLabelMode_pk, 2, true}, Case{kPLR_Min_Level, 8.0, true},
                       Case{kPSR_Min_Mode, 1, true}, Case{kLRA_Min_Level, 4.0, false},
                       Case{kSync, 1, false}, Case{kExport_CSVSeparator, 1, false},
                       Case{kCSVExport_TP, 0, false}, Case{kChannelConfig, 3, false},
                       Case{kGraph_IL, 0, false}, Case{kTimer_mode, 2, true}}) {
    EXPECT_EQ(Refreshes(c.idx, c.value), c.refresh) << c.idx;
    // The controller must hold the new value in the cases without a refresh too.
    EXPECT_EQ(k->Controller().Setting(c.idx), c.value) << c.idx;
  }
}

// ---- Alert settings ----

TEST_F(SettingsTest, AlertGroupsAreSetUpTogether) {
  struct Case {
    int idx;
    double value;
    std::initializer_list<int> cleared;
    int ControlIndices::*led;  // the LED that shows the cleared alerts
    double ledAfter;           // what it shows of them once they are cleared
  };
  constexpr double kOff = 0.0, kArmed = 2.0 / 3.0;  // LED values
  // Every alert counting, with a period so that its elapsed time shows; the dialogue's lower IL
  // alert off, so that its case switches it on.
  metertest::ArmEveryAlertToFire(*k, 0.2);
  SetParam(*k, kILDial_Min_Mode, TextIndex(kILDial_Min_Mode, "Off"));
  EditorController& ctl = k->Controller();
  const Meter& meter = k->GetMeter();
  // Shared by all the feeds of this test, so that the signal goes on from one case to the next.
  long t = 0;
  metertest::CountAlerts(*k, &t);
  using CI = ControlIndices;
  // clang-format off
  for (const Case c : {
      // Changing one limit of a pair clears both: the lower ML level also clears the upper ML
      // alert, and the upper IL period also the lower IL alert. The last three rows each clear a
      // single alert.
      Case{kML_Min_Level,  -30.0, {kAlertMLMin, kAlertMLMax},   &CI::mMLLedControlIdx,    kOff},
      Case{kIL_Max_Period,   3.0, {kAlertILMin, kAlertILMax},   &CI::mILLedControlIdx,    kOff},
      Case{kILDial_Min_Mode, 1,   {kAlertILDialMin, kAlertILDialMax},
                                                                &CI::mILLedControlIdx,    kOff},
      Case{kDialog_Min_Mode, 2,   {kAlertDialogMin},            &CI::mMLLedControlIdx,    kArmed},
      Case{kPLR_Min_Level,   9.0, {kAlertPLRMin},               &CI::mRangeLedControlIdx, kOff},
      Case{kTP_Max_Level,   -2.0, {kAlertTPMax},                &CI::mPeakLedControlIdx,  kOff}}) {
    // clang-format on
    auto cleared = [&](int a) {
      for (int x : c.cleared)
        if (x == a) return true;
      return false;
    };
    metertest::FeedSineAt(*k, 0.5, -30.0, &t);  // the alerts cleared before count again
    // A refresh from the meter's records, with every reading valid and the LEDs showing the
    // case's alerts: those of the dialogue gating, PLR in the range block, the true peak.
    const bool dialogue = c.idx == kILDial_Min_Mode || c.idx == kDialog_Min_Mode;
    auto refresh = [&] {
      // The forced readings go into this local snapshot, which is all the controller gets to see
      // of them.
      MeterSnapshot s = meter.TakeSnapshot();
      LoudnessReadings& e = s.readings;
      e.integrated.valid = e.programmeIntegrated.valid = e.range.valid = true;
      e.shortTerm.valid = e.momentary.valid = true;
      e.dialogue = dialogue;
      s.rangeMode = c.idx == kPLR_Min_Level ? 1 : 0;
      s.truePeakMode = 1;
      ctl.UpdateReadouts(s, true, meter.HostTransport());
    };
    // The table's member pointer picks the LED's index out of the controller's indices, so one
    // lambda serves all the cases.
    auto led = [&] { return ctl.EditorControl(ctl.mControlIdx.*c.led)->mValue; };
    refresh();
    // Must differ from the value expected after clearing, or the last check of the case would pass
    // without any change.
    const double frozen = led();
    EXPECT_NE(frozen, c.ledAfter) << c.idx;
    // A copy, because the meter's own records change with the setting. It is taken after the last
    // feed, so any difference found later comes from the setting alone.
    AlertTrigger before[kNumAlerts];
    std::copy(meter.Measured().alerts, meter.Measured().alerts + kNumAlerts, before);
    int latched = 0;
    for (int a : c.cleared) {
      // Only an alert that is on and has fired can be held by the LED. The count below makes sure
      // that the group had at least one.
      if (before[a].mMode == AlertTrigger::kOn && before[a].mActive) {
        EXPECT_TRUE(ctl.Latched(a, before[a])) << c.idx << " alert " << a;
        ++latched;
      }
    }
    ASSERT_GT(latched, 0) << c.idx << ": the LED latched a fired alert of the group";

    SetParam(*k, c.idx, c.value);
    // Goes through all the alerts, not just the group, so that a setting which clears too much
    // fails as well.
    for (int a = 0; a < kNumAlerts; ++a) {
      const AlertTrigger& r = meter.Measured().alerts[a];
      const bool clear = cleared(a);
      // Asks for a count only where the tone drives the alert and it was switched on. The
      // dialogue's lower IL alert is off until its own case, so it has nothing to show.
      if (clear && metertest::ToneCounts(a) && before[a].mMode != AlertTrigger::kOff) {
        EXPECT_GT(before[a].mCount, 0) << c.idx << " alert " << a << ": counted before";
      }
      EXPECT_EQ(r.mCount, clear ? 0 : before[a].mCount) << c.idx << " alert " << a;
      EXPECT_EQ(r.mActive, clear ? 0 : before[a].mActive) << c.idx << " alert " << a;
      EXPECT_EQ(r.mElapsed, clear ? 0.0 : before[a].mElapsed) << c.idx << " alert " << a;
      // Exactly one more reset for a cleared alert: clearing a pair must not reset either of its
      // members twice.
      EXPECT_EQ(r.mResets, before[a].mResets + (clear ? 1u : 0u)) << c.idx << " alert " << a;
      // For the other alerts, the live record and the copy must get the same answer from the
      // controller as it stands now.
      EXPECT_EQ(ctl.Latched(a, r), clear ? false : ctl.Latched(a, before[a]))
          << c.idx << " alert " << a;
    }
    // The LED no longer holds what it froze: it shows the cleared records.
    refresh();
    EXPECT_DOUBLE_EQ(led(), c.ledAfter) << c.idx;
  }
  // The new values must have reached the alerts themselves, and the later cases must not have
  // undone the earlier ones.
  const AlertTrigger* alerts = meter.Measured().alerts;
  EXPECT_EQ(alerts[kAlertMLMin].mLevel, -30.0);
  EXPECT_EQ(alerts[kAlertILMax].mPeriod, 3.0);
  EXPECT_EQ(alerts[kAlertILDialMin].mMode, 1u);
  EXPECT_EQ(alerts[kAlertDialogMin].mMode, 2u);
  EXPECT_EQ(Graph()->Settings().Scale().PLRMinLevel(), 9.0);  // the graph's PLR band moved at once
}

// ---- Editor view settings ----

TEST_F(SettingsTest, GUIScaleTable) {
  // Indexed by the parameter's value: entry 6 is 2.0, double size.
  const double factors[] = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0};
  for (int v = 10; v >= 0; --v) {
    const std::string text = k->GetParam(kGUIScale)->GetDisplayTextForValue(v);
    // atof reads the number at the start of the menu text as a percentage, so 200 stands for a
    // factor of 2.0.
    EXPECT_DOUBLE_EQ(std::atof(text.c_str()) / 100.0, factors[v]) << text;
    SetParam(*k, kGUIScale, v);
    EXPECT_DOUBLE_EQ(k->GUIScale().mScaleX, factors[v]) << text;
    EXPECT_DOUBLE_EQ(k->GUIScale().mScaleY, factors[v]);
    EXPECT_TRUE(k->GUIScale().mResizePending);
    EXPECT_EQ(k->GUIScale().mResizeMode, 0);
  }
  // The loop ended on entry 0, so this is a real change. It leaves 2.0 in force for the repeated
  // write and the layout change below.
  SetParam(*k, kGUIScale, 6);
  k->OnEditorIdle();  // no open editor: the request stays; clear it by hand
  const_cast<IPlugGUIScale&>(k->GUIScale()).mResizePending = false;
  SetParam(*k, kGUIScale, 6);
  EXPECT_FALSE(k->GUIScale().mResizePending) << "the same scale again asks nothing";
  // Flips between 0 and 1, so it is a change whatever the layout was. The factor stays at 2.0, but
  // a resize is requested with mode 4 where a scale change gives 0.
  SetParam(*k, kGUILayout, 1 - k->Controller().SettingInt(kGUILayout));
  EXPECT_DOUBLE_EQ(k->GUIScale().mScaleX, 2.0);
  EXPECT_TRUE(k->GUIScale().mResizePending);
  EXPECT_EQ(k->GUIScale().mResizeMode, 4);
}

TEST_F(SettingsTest, TooltipsOffLeavesMouseOverOn) {
  IGraphics* g = k->Editor();
  // Switched off first, so that turning the tooltips on has to switch it on itself.
  g->mHandleMouseOver = false;
  SetParam(*k, kToggleTooltips, 1);
  EXPECT_TRUE(g->mEnableTooltips);
  EXPECT_TRUE(g->mHandleMouseOver);
  SetParam(*k, kToggleTooltips, 0);
  EXPECT_FALSE(g->mEnableTooltips);
  EXPECT_TRUE(g->mHandleMouseOver);
}

// Every time-scale entry shows the span its menu text says ("20 min" spans 20 minutes).
TEST_F(SettingsTest, TimeScaleEntriesShowTheSpanTheyName) {
  const IParam* p = k->GetParam(kGraph_Timescale);
  // The menu and the factor table must have the same length, or the loop would miss entries or run
  // past the texts.
  ASSERT_EQ(p->DisplayTextCount(), IGraphControl::kNumTimeScales);
  for (int v = 0; v < IGraphControl::kNumTimeScales; ++v) {
    SetParam(*k, kGraph_Timescale, v);
    const double factor = Graph()->Settings().TimeFactor();
    EXPECT_EQ(factor, IGraphControl::TimeFactorOf(v));
    const std::string text = p->GetDisplayTextForValue(v);
    const double n = std::atof(text.c_str());
    // A text with neither "hr" nor "min" counts as seconds.
    const double seconds = text.find("hr") != std::string::npos    ? n * 3600
                           : text.find("min") != std::string::npos ? n * 60
                                                                   : n;
    // A factor of 1 spans 300 records, at ten a second 30 seconds. "20 min" is 1200 seconds or
    // 12000 records, which needs a factor of 40. Rounding takes up the error of factors such as
    // one third, which gives 100 records for 10 seconds.
    const double records = std::floor(300.0 * factor + 0.5);
    EXPECT_EQ(records, seconds * 10) << text;
  }
  EXPECT_EQ(IGraphControl::TimeFactorOf(9), 40.0);
  EXPECT_EQ(IGraphControl::TimeFactorOf(18), 1.0);
  // An index below the first entry falls back to a factor of 1.
  EXPECT_EQ(IGraphControl::TimeFactorOf(-1), 1.0);
}

TEST_F(SettingsTest, GraphViewSettings) {
  ASSERT_TRUE(metertest::FillHistory(k->GetMeter(), 500));
  IGraphControl* g = Graph();
  // Stopping the scroll fixes the view's end at the newest record, here 500.
  SetParam(*k, kGraph_Scroll, 0);
  EXPECT_EQ(g->View().Scroll(), 0);
  EXPECT_EQ(g->View().FrozenEnd(), 500);
  EXPECT_EQ(g->View().ViewEnd(), 500);
  SetParam(*k, kGraph_Scroll, 1);
  EXPECT_EQ(g->View().Scroll(), 1);
  EXPECT_EQ(g->View().FrozenEnd(), 500) << "resuming leaves the view ends";

  struct Flag {
    int param;
    GraphCurve curve;
  };
  for (const Flag f : {Flag{kGraph_IL, GraphCurve::kIL}, Flag{kGraph_SL, GraphCurve::kSL},
                       Flag{kGraph_ML, GraphCurve::kML}, Flag{kGraph_LRA, GraphCurve::kLRA},
                       Flag{kGraph_AlertLM, GraphCurve::kAlertLM},
                       Flag{kGraph_AlertPeak, GraphCurve::kAlertPeak},
                       Flag{kGraph_LoudnessTarget, GraphCurve::kLoudnessTarget},
                       Flag{kGraph_AlertRange, GraphCurve::kAlertRange},
                       Flag{kGraph_DialogPresence, GraphCurve::kDialogPresence},
                       Flag{kGraph_Store, GraphCurve::kMemory},
                       Flag{kGraph_PLR, GraphCurve::kPLR}, Flag{kGraph_PSR, GraphCurve::kPSR}}) {
    // Both values are written, so at least one of them is a change whatever the default was.
    for (int v : {1, 0}) {
      // Cleared before each write, so that the flag can only come from that write.
      g->mDirty = false;
      SetParam(*k, f.param, v);
      EXPECT_EQ(g->Settings().Curves().Value(f.curve), v) << f.param;
      EXPECT_TRUE(g->mDirty);
    }
  }
  // The distribution strip takes 50 pixels at the plot's left.
  SetParam(*k, kDistribution_mode, 0);
  EXPECT_EQ(g->Layout().Plot().left, 360);
  SetParam(*k, kDistribution_mode, 3);
  EXPECT_EQ(g->Settings().DistributionMode(), 3);
  EXPECT_EQ(g->Layout().Plot().left, 410);
  // The strip is 46 pixels wide and ends 4 before the plot at 410. Its inner part is inset by 4 on
  // the left and 2 on the right, which leaves 40.
  EXPECT_EQ(g->Layout().Strip(), IRECT(360, 94, 406, 402));
  EXPECT_EQ(g->Layout().StripInner(), IRECT(364, 94, 404, 402));
}

// ---- Meter levels and colours ----

TEST_F(SettingsTest, LevelsSnapToTenths) {
  // Halves go upward on both sides of zero, not away from it: 7.25 becomes 7.3, but -7.25 becomes
  // -7.2 and -9.95 becomes -9.9.
  for (const auto& [value, snapped] : {std::pair{7.25, 7.3}, std::pair{-7.25, -7.2},
                                       std::pair{-9.95, -9.9}, std::pair{0.04, 0.0}}) {
    SetParam(*k, kMaxVal_pk, value);
    EXPECT_DOUBLE_EQ(k->Controller().Setting(kMaxVal_pk), snapped) << value;
    EXPECT_EQ(k->GetParam(kMaxVal_pk)->mValue, value) << "the parameter keeps what was written";
  }
}

TEST_F(SettingsTest, LevelsEditedWithTheMouseKeepTheirOrder) {
  // The starting order from the top down is 0, -9, -18, -24. The edits below each try to break it.
  SetParam(*k, kMaxVal_lm, 0.0);
  SetParam(*k, kMeterSplit_lm_Val1, -9.0);
  SetParam(*k, kMeterSplit_lm_Val2, -18.0);
  SetParam(*k, kMeterSplit_lm_Val3, -24.0);
  {
    // The edits count as the user's while this object lives. The block ends its life, so the later
    // writes count as the host's.
    HeldMouse held(*k);
    // Snaps to -9.9, which lies below the first split at -9, so the top is put one tenth above
    // that split, at -8.9.
    SetParam(*k, kMaxVal_lm, -9.95);
    // Equal to the third split is not allowed either: the second one stops a tenth above it, at
    // -23.9.
    SetParam(*k, kMeterSplit_lm_Val2, -24.0);
  }
  EXPECT_NEAR(k->Controller().Setting(kMaxVal_lm), -8.9, 1e-9);
  // Unlike plain snapping, the correction is written back to the parameter, so the host sees the
  // same value as the editor.
  EXPECT_NEAR(k->GetParam(kMaxVal_lm)->mValue, -8.9, 1e-9);
  EXPECT_NEAR(k->Controller().Setting(kMeterSplit_lm_Val2), -23.9, 1e-9);
  EXPECT_NEAR(k->GetParam(kMeterSplit_lm_Val2)->mValue, -23.9, 1e-9);
  // The ends: never beyond the parameter range.
  {
    HeldMouse held(*k);
    SetParam(*k, kMinVal_lm, -144.0);
  }
  EXPECT_DOUBLE_EQ(k->Controller().Setting(kMinVal_lm), -144.0);
  // Host automation is stored as written (snapped only).
  SetParam(*k, kMeterSplit_lm_Val2, -24.0);
  // The same value that the mouse could not set: from the host, the second split may equal the
  // third.
  EXPECT_DOUBLE_EQ(k->Controller().Setting(kMeterSplit_lm_Val2), -24.0);
  // Even a top below all the splits is kept as the host wrote it.
  SetParam(*k, kMaxVal_lm, -30.0);
  EXPECT_DOUBLE_EQ(k->Controller().Setting(kMaxVal_lm), -30.0);
}

TEST_F(SettingsTest, ColoursAndTheirRedrawRequests) {
  // The parameter packs red, green and blue from the high byte down: FF, 80, 00 become 255, 128,
  // 0. IColor takes alpha first, and it is full.
  SetParam(*k, kColor_MeterSplit3_pkc, 0xFF8000);
  EXPECT_EQ(k->Controller().ColorOf(kColor_MeterSplit3_pkc).color, IColor(255, 255, 128, 0));
  IControl* panel =
      k->Controller().EditorControl(k->Controller().mControlIdx.mReadoutPanelControlIdx);
  ASSERT_NE(panel, nullptr);
  // Both flags are cleared so that the background colour's write has to set them again.
  panel->mRedraw = panel->mDirty = false;
  SetParam(*k, kColor_BG_SLc, 0x010203);
  EXPECT_EQ(k->Controller().ColorOf(kColor_BG_SLc).color, IColor(255, 1, 2, 3));
  EXPECT_TRUE(panel->mRedraw);
  EXPECT_TRUE(panel->mDirty);
}

// ---- Measurement reset ----

TEST_F(SettingsTest, ResetEmptiesTheMeasurementAndKeepsTheMemory) {
  Feed(1.0);
  // Stores the history as the memory, which the reset below must leave alone.
  k->HandleParamChange(kCmdStoreMemory);
  const int memory = k->GetMeter().StoredHistory().Count();
  ASSERT_GT(memory, 0);
  auto* time = dynamic_cast<ITextControl_SVG1*>(
      k->Controller().EditorControl(k->Controller().mControlIdx.mTimeValueControlIdx));
  ASSERT_NE(time, nullptr);
  // The idle call below brings the time text up to date only if the audio has left this request.
  ASSERT_TRUE(k->GetMeter().EditorRequestPending(EditorRequest::kRefreshReadouts));
  k->OnEditorIdle();
  // The text must have moved off zero, or its return to zero after the reset would prove nothing.
  ASSERT_NE(time->mStr, " 00:00:00.0");
  SLBar()->mLevel = 0.0;
  k->HandleParamChange(kCmdResetMeasurement);
  EXPECT_EQ(SLBar()->mLevel, 0.0) << "the reset button does not refresh";
  EXPECT_EQ(k->GetMeter().History().Count(), 0);
  EXPECT_EQ(k->GetMeter().StoredHistory().Count(), memory);
  // Checked with no idle call in between: the reset itself sets the text.
  EXPECT_EQ(time->mStr, " 00:00:00.0");
  EXPECT_EQ(k->GetMeter().Measured().engine->mIntegrator.mBlockCount, 0);
  // Already showing zero and with an empty history: the text is left alone, the graph redrawn.
  time->mDirty = false;
  Graph()->mDirty = false;
  k->HandleParamChange(kCmdResetMeasurement);
  EXPECT_FALSE(time->mDirty);
  EXPECT_TRUE(Graph()->mDirty);
  // With the history empty, the view's fixed end goes back to zero too.
  EXPECT_EQ(Graph()->View().FrozenEnd(), 0);
}

}  // namespace
