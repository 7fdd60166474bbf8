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
  std::array<int32_t, kNumAlerts> counts{};
  int newestMarked = 0;
  int firstMarked = 0;
  double textColor = 0.0;  // kColor_Text_ILc
  std::array<double, kNumParams> settings{};

  bool operator==(const Observed&) const = default;
};

Observed Observe(const Korvanelle& k) {
  Observed o;
  o.history = k.mHistory.Count();
  o.memory = k.mStoredHistory.Count();
  o.preGain = k.GetParam(kPreGain)->mValue;
  for (int a = 0; a < kNumAlerts; ++a) o.counts[static_cast<std::size_t>(a)] = k.mAlerts[a].mCount;
  if (o.history > 0) {
    o.newestMarked = k.mHistory.At(o.history - 1)->marked;
    o.firstMarked = k.mHistory.At(0)->marked;
  }
  o.textColor = k.GetParam(kColor_Text_ILc)->mValue;
  o.settings = k.mSettingValues;
  return o;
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

  // A second of a -30 dBFS sine with a marked first record, counted alerts, a memory of
  // three records and a readout colour away from its default.
  static void Prime(Korvanelle& k) {
    SetParam(k, kPreGain, 0.0);
    SetParam(k, kLoudness_Target, -23.0);
    SetParam(k, kColor_Text_ILc, 0x123456);
    k.ResetMeasurement();
    long t = 0;
    metertest::FeedSineAt(k, 1.0, -30.0, &t);
    ASSERT_GT(k.mHistory.Count(), 2);
    k.mHistory.At(0)->marked = 1;
    for (auto& a : k.mAlerts) a.mCount = 5;
    k.mStoredHistory.Clear();
    for (int i = 0; i < 3; ++i) k.mStoredHistory.Append(*k.mHistory.At(0));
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
    EXPECT_FALSE(k->mInParamChange);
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
        if (mouse)
          for (int a : alerts) expected.counts[static_cast<std::size_t>(a)] = 0;
      };
      switch (id) {
        case kCmdResetMeasurement:
          expected.history = 0;
          expected.counts.fill(0);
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
      const Observed before = Observe(*k);
      const AlertTrigger alerts = k->mAlerts[kAlertSLMax];
      const double gain = k->mPreGainLinear;
      k->GetParam(idx)->mValue = bad;
      k->HandleParamChange(idx);
      k->GetParam(idx)->mValue = before.settings[static_cast<std::size_t>(idx)];
      EXPECT_EQ(Observe(*k), before) << idx;
      EXPECT_EQ(k->mPreGainLinear, gain);
      EXPECT_EQ(k->mAlerts[kAlertSLMax].mLevel, alerts.mLevel);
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
    EXPECT_EQ(k->Setting(idx), expected) << idx;
  }
  EXPECT_EQ(k->GUIScale().mScaleX, 0.5);
}

}  // namespace
