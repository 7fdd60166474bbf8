// The parameter-change handler's frame and dispatch: indices without action change nothing
// and still report the latency once; every command id with and without a mouse gesture; a
// value that is no number never reaches a member.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "meter/ParameterTable.h"
#include "tests/plugin/MeterTestUtil.h"
#include "tests/plugin/editor/AlertCounting.h"
#include "tests/plugin/editor/AppliedPreGain.h"
#include "tests/support/MeterHistory.h"

using metertest::HeldMouse;
using metertest::SetParam;

namespace {

// A meter under a host that takes latency changes at once, counting the reports.
class ProbeMeter : public Korvanelle {
 public:
  ProbeMeter() : Korvanelle(KorvanelleEditorBuild()) {}
  int QueryHostId() override { return 26; }
  void SetLatencySamples(int samples) override {
    ++mReports;
    Korvanelle::SetLatencySamples(samples);
  }
  int mReports = 0;
};

std::unique_ptr<ProbeMeter> MakeProbe() { return metertest::MakeMeterOf<ProbeMeter>(2, 48000.0); }

// What the commands change, observed from outside.
struct Observed {
  int history = 0;
  int memory = 0;
  double preGain = 0.0;
  metertest::AlertCounts alerts;
  int newestMarked = 0;
  int firstMarked = 0;
  double textColor = 0.0;  // kColor_Text_ILc
  std::array<double, kNumParams> settings{};

  bool operator==(const Observed&) const = default;
};

Observed Observe(const Korvanelle& k) {
  Observed o;
  const Meter& m = k.GetMeter();
  o.history = m.History().Count();
  o.memory = m.StoredHistory().Count();
  o.preGain = k.GetParam(kPreGain)->mValue;
  o.alerts = metertest::CountsOf(k);
  if (o.history > 0) {
    o.newestMarked = m.History().At(o.history - 1)->marked;
    o.firstMarked = m.History().At(0)->marked;
  }
  o.textColor = k.GetParam(kColor_Text_ILc)->mValue;
  for (int i = 0; i < kNumParams; ++i)
    o.settings[static_cast<std::size_t>(i)] = k.Controller().Setting(i);
  return o;
}

// Whether the handler takes a change now (while its re-entry flag stays raised it drops every
// change): the CSV's true-peak column switched and back.
bool TakesAChange(Korvanelle& k) {
  const double was = k.GetParam(kCSVExport_TP)->mValue;
  SetParam(k, kCSVExport_TP, 1.0 - was);
  const bool taken = k.Controller().Setting(kCSVExport_TP) == 1.0 - was;
  SetParam(k, kCSVExport_TP, was);
  return taken && k.Controller().Setting(kCSVExport_TP) == was;
}

class HandlerTest : public ::testing::Test {
 protected:
  // The export commands sent without their dialog write the bare names the dialog would have
  // proposed: the suite runs in its temporary folder so that they land there, not in the
  // caller's folder.
  static void SetUpTestSuite() {
    const std::string root = metertest::UseTempSettingsRoot();
    if (getcwd(sCallerFolder, sizeof sCallerFolder) == nullptr) sCallerFolder[0] = '\0';
    if (chdir(root.c_str()) != 0) ADD_FAILURE() << "cannot enter " << root;
  }
  static void TearDownTestSuite() {
    if (sCallerFolder[0] != '\0' && chdir(sCallerFolder) != 0) ADD_FAILURE() << "cannot go back";
  }
  static inline char sCallerFolder[4096] = "";

  // A -30 dBFS sine with a marked first record, every alert counted, a memory of three records
  // and a readout colour away from its default.
  static void Prime(Korvanelle& k) {
    SetParam(k, kPreGain, 0.0);
    SetParam(k, kLoudness_Target, -23.0);
    SetParam(k, kColor_Text_ILc, 0x123456);
    metertest::ArmEveryAlertToFire(k);
    Meter& m = k.GetMeter();
    m.ResetMeasurement();
    long t = 0;
    metertest::CountAlerts(k, &t);
    ASSERT_GT(m.History().Count(), 2);
    for (int a = 0; a < kNumAlerts; ++a) {
      if (metertest::ToneCounts(a)) {
        ASSERT_GT(m.Measured().alerts[a].mCount, 0) << a;
      }
    }
    HistoryList history(m.History().Capacity());
    ASSERT_TRUE(history.Assign(m.History()));
    history.RecordToChange(0)->marked = 1;
    HistoryList stored(m.StoredHistory().Capacity());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(stored.Append(*history.At(0)));
    ASSERT_TRUE(metertest::PutHistories(m, history, stored));
  }
};

TEST_F(HandlerTest, IndicesWithoutActionChangeNothingAndReportLatencyOnce) {
  auto k = MakeProbe();
  std::vector<int> ids = {-1, INT_MIN, 191, 192, 198, 203, 210, 211, 225, 227, 100000};
  for (int idx : {kLMChannelCalcMode, kIL_AbsGate, kIL_RelGate, kOverVal_lm, kOverVal_pk,
                  kUnused185, kUnused186, kPxR_Target, kSL_Target})
    ids.push_back(idx);
  for (int idx = kOut_IL; idx <= kOut_PeakTP_Max_Alert; ++idx) ids.push_back(idx);
  Prime(*k);
  for (int id : ids) {
    // A host writes the parameters that exist.
    if (IParam* p = k->GetParam(id)) p->mValue = p->mMax;
    const Observed before = Observe(*k);
    k->mHostLatency = -1;
    k->mReports = 0;
    {
      HeldMouse held(*k);
      k->HandleParamChange(id);
    }
    EXPECT_EQ(Observe(*k), before) << id;
    EXPECT_EQ(k->mReports, 1) << id;
    EXPECT_TRUE(TakesAChange(*k)) << id << ": the handler's re-entry flag is down again";
  }
}

TEST_F(HandlerTest, EveryCommandWithAndWithoutTheMouse) {
  auto k = MakeProbe();
  for (const bool mouse : {false, true}) {
    for (int id = kCmdResetMeasurement; id <= kCmdGraphMouseAction; ++id) {
      Prime(*k);
      const Observed before = Observe(*k);
      Observed expected = before;
      auto clear = [&](std::initializer_list<int> alerts) {
        if (mouse) expected.alerts = metertest::Cleared(expected.alerts, alerts);
      };
      switch (id) {
        case kCmdResetMeasurement:
          expected.history = 0;
          expected.alerts = metertest::Cleared(
              expected.alerts,
              {kAlertILMin, kAlertILMax, kAlertILDialMin, kAlertILDialMax, kAlertSLMin, kAlertSLMax,
               kAlertMLMin, kAlertMLMax, kAlertTPMax, kAlertPeakMax, kAlertLRAMin, kAlertLRADialMin,
               kAlertPLRMin, kAlertPSRMin, kAlertDialogMin});
          expected.newestMarked = expected.firstMarked = 0;
          break;
        case kCmdMatchIL:
        case kCmdMatchSLMax:
        case kCmdMatchMLMax:
          // A click sets a louder pre-gain and restarts; checked below.
          break;
        case kCmdResetAlertsIL: clear({kAlertILMin, kAlertILMax, kAlertILDialMin, kAlertILDialMax}); break;
        case kCmdResetAlertsSL: clear({kAlertSLMin, kAlertSLMax}); break;
        case kCmdResetAlertsML: clear({kAlertMLMin, kAlertMLMax, kAlertDialogMin}); break;
        case kCmdResetAlertsRange: clear({kAlertLRAMin, kAlertLRADialMin, kAlertPLRMin, kAlertPSRMin}); break;
        case kCmdResetAlertsPeak:
        case kCmdResetAlertsPeakMeter: clear({kAlertPeakMax, kAlertTPMax}); break;
        case kCmdDefaultReadoutColors:
          expected.textColor = 0xD7D7D7;
          expected.settings[kColor_Text_ILc] = 0xD7D7D7;
          break;
        case kCmdSetMarker: expected.newestMarked = 1; break;
        case kCmdClearMarkers: expected.firstMarked = 0; break;
        case kCmdStoreMemory: expected.memory = before.history; break;
        case kCmdClearMemory: expected.memory = 0; break;
        default: break;  // no command, or one whose work is not done here
      }
      if (mouse) {
        HeldMouse held(*k);
        k->HandleParamChange(id);
      } else {
        k->HandleParamChange(id);
      }
      const Observed after = Observe(*k);
      if (id >= kCmdMatchIL && id <= kCmdMatchMLMax && mouse) {
        EXPECT_GT(after.preGain, 0.0) << id << " history " << before.history;
        EXPECT_EQ(after.history, 0) << id;
        continue;
      }
      EXPECT_EQ(after, expected) << id << (mouse ? " with" : " without") << " the mouse";
    }
  }
}

TEST_F(HandlerTest, AValueThatIsNoNumberNeverReachesAMember) {
  auto k = MakeProbe();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (int idx : {kGUIScale, kPreGain, kChannelConfig, kChannelRouting, kUnitMode, kRefOffset,
                  kGate_mode, kSL_IntWindow, kTimer_mode, kGraph_Timescale, kIL_Min_Level,
                  kSL_Max_Mode, kMaxVal_lm, kMeterSplit_pk_Val2, kColor_Text_ILc, kTrigger,
                  kEnableLimiter}) {
    for (double bad : {nan, inf, -inf}) {
      long t = 0;
      metertest::FeedSine(*k, 0.2, &t);
      const double gain = metertest::AppliedPreGain(*k);
      const Observed before = Observe(*k);
      const AlertTrigger alerts = k->GetMeter().Measured().alerts[kAlertSLMax];
      k->GetParam(idx)->mValue = bad;
      k->HandleParamChange(idx);
      k->GetParam(idx)->mValue = before.settings[static_cast<std::size_t>(idx)];
      EXPECT_EQ(Observe(*k), before) << idx;
      EXPECT_EQ(k->GetMeter().Measured().alerts[kAlertSLMax].mLevel, alerts.mLevel);
      EXPECT_EQ(metertest::AppliedPreGain(*k), gain);
      EXPECT_TRUE(std::isfinite(k->GUIScale().mScaleX));
    }
  }
}

TEST_F(HandlerTest, IndicesFromAHostAreClampedBeforeATableIsRead) {
  auto k = MakeProbe();
  // Values beyond every table: the members hold the nearest entry.
  for (const auto& [idx, value, expected] : {std::tuple{kChannelRouting, 1000.0, 43.0},
                                             std::tuple{kGUIScale, -7.0, 0.0},
                                             std::tuple{kGraph_Timescale, 99.0, 17.0},
                                             std::tuple{kLRange_mode, 12.0, 2.0}}) {
    SetParam(*k, idx, value);
    EXPECT_EQ(k->Controller().Setting(idx), expected) << idx;
  }
  EXPECT_EQ(k->GUIScale().mScaleX, 0.5);
}

}  // namespace
