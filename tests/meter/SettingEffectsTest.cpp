// A setting of the meter applied is a setting in effect: every measurement setting through the
// meter alone, one case per setting with its effect as the meter shows it (a restart counted
// with its reason, the history kept or emptied, the engine's gating, windows and weighting, the
// limiter's state, peak mode and latency, the pre-gain's gain on a known tone, the alert records
// restarted) and the refresh it returns for the editor. The expectations are this file's own
// tables, not the meter's; that every setting of the meter has exactly one row of effects is
// checked against the parameter set.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "dsp/WeightingFilter.h"
#include "meter/LevelRules.h"
#include "meter/ParameterTable.h"
#include "meter/SettingEffects.h"
#include "tests/meter/MeterPlug.h"

namespace {

TEST(SettingEffects, EveryMeterSettingHasExactlyOneRowAndNoOtherParameterAny) {
  const SettingValues meterSettings(SettingValues::Owner::kMeter);
  int meterOwned = 0;
  for (int p = -2; p < kNumParams + 2; ++p) {
    int rows = 0;
    for (const SettingEffectRow& row : kvsettings::kSettingEffects) rows += row.param == p ? 1 : 0;
    const bool owned = meterSettings.Owns(p);
    meterOwned += owned ? 1 : 0;
    const ParamSpec* param = ParamSpecAt(p);
    EXPECT_EQ(rows, owned ? 1 : 0) << p << " " << (param ? param->indexName : "(no parameter)");
    EXPECT_EQ(SettingEffectOf(p) != nullptr, owned) << p;
  }
  // Transport and pre-gain 4, measurement set-up 20, alerts 45, exports 22, the trigger, the
  // two unused target levels and the limiter's switch.
  EXPECT_EQ(meterOwned, 95);
}

// What a case's setting does, as the meter shows it.
enum class Effect {
  kStored,       // stored, nothing else
  kNotStored,    // the setting keeps its default: nothing reads it
  kNewRun,       // a new measurement: history and clock from zero, the alerts cleared
  kEngine,       // the engine's results and the weighting made anew; history and clock go on
  kGain,         // a new measurement, and the gain applied to what is measured
  kLimiter,      // the limiter configured and its state cleared; the latency its own
  kLatency,      // the latency follows the switch; the limiter kept as it was
};

struct SettingCase {
  const char* name;
  int param;
  double value;  // differs from the setting the meter has before
  Effect effect;
  const char* reason;  // what a restart is counted with
  EditorRefresh refresh;
  // A further effect the meter shows (the engine's configuration, the peak mode); may be null.
  bool (*shows)(const Meter& m);
};

// A failing case names itself.
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

uint32_t WeightingOf(const Meter& m) { return m.Measured().weighting[0].Type(); }
const LoudnessEngine& Engine(const Meter& m) { return *m.Measured().engine; }

constexpr EditorRefresh kNone = EditorRefresh::kNone;
constexpr EditorRefresh kDisplay = EditorRefresh::kDisplay;

// clang-format off
const SettingCase kSettingCases[] = {
    // name               parameter             value   effect             reason                                 refresh
    {"Sync",              kSync,                1.0,    Effect::kStored,    "",                                    kNone,    nullptr},
    {"Play",              kPlay,                0.0,    Effect::kStored,    "",                                    kNone,    nullptr},
    {"WriteAutomation",   kWriteAutomationData, 1.0,    Effect::kStored,    "",                                    kNone,    nullptr},
    {"PreGain",           kPreGain,             -6.0,   Effect::kGain,      "a pre-gain change",                   kNone,    nullptr},
    {"ChannelConfig",     kChannelConfig,       1.0,    Effect::kNewRun,    "a channel set-up change",             kNone,    nullptr},
    {"ChannelRouting",    kChannelRouting,      2.0,    Effect::kStored,    "",                                    kDisplay, nullptr},
    {"LMChannelCalcMode", kLMChannelCalcMode,   0.0,    Effect::kNotStored, "",                                    kNone,    nullptr},
    {"UnitMode",          kUnitMode,            1.0,    Effect::kStored,    "",                                    kDisplay, nullptr},
    {"RefOffset",         kRefOffset,           -5.0,   Effect::kStored,    "",                                    kDisplay, nullptr},
    {"LoudnessTarget",    kLoudness_Target,     -23.0,  Effect::kStored,    "",                                    kDisplay, nullptr},
    {"PeakLimit",         kPeak_Limit,          -3.0,   Effect::kLimiter,   "",                                    kDisplay,
     [](const Meter& m) { return m.Measured().limiter.PeakMode() == 0; }},
    {"GateMode",          kGate_mode,           2.0,    Effect::kEngine,    "a change of Gating mode",             kDisplay,
     [](const Meter& m) { return Engine(m).mGateMode == 2; }},
    {"ILAbsGate",         kIL_AbsGate,          -50.0,  Effect::kNotStored, "",                                    kNone,    nullptr},
    {"ILRelGate",         kIL_RelGate,          -10.0,  Effect::kNotStored, "",                                    kNone,    nullptr},
    {"SLWindow",          kSL_IntWindow,        2000.0, Effect::kEngine,    "a change of SL Integration Time",     kNone,
     [](const Meter& m) { return Engine(m).mShortTermMs == 2000.0; }},
    {"MLWindow",          kML_IntWindow,        500.0,  Effect::kEngine,    "a change of ML Integration Time",     kNone,
     [](const Meter& m) { return Engine(m).mMomentaryMs == 500.0; }},
    {"WFilterMode",       kWFilterMode,         2.0,    Effect::kEngine,    "a change of WFilter Mode",            kNone,
     [](const Meter& m) { return WeightingOf(m) == kWeightingA; }},
    {"WFilterLCFreq",     kWFilterLCFreq,       100.0,  Effect::kEngine,    "a change of Custom WFilter LC Freq",  kNone,
     [](const Meter& m) { return WeightingOf(m) == kWeightingK; }},
    {"WFilterLCSlope",    kWFilterLCSlope,      1.0,    Effect::kEngine,    "a change of Custom WFilter LC Slope", kNone,    nullptr},
    {"WFilterHCFreq",     kWFilterHCFreq,       8000.0, Effect::kEngine,    "a change of Custom WFilter HC Freq",  kNone,    nullptr},
    {"WFilterHCSlope",    kWFilterHCSlope,      1.0,    Effect::kEngine,    "a change of Custom WFilter HC Slope", kNone,    nullptr},
    {"RangeMode",         kLRange_mode,         0.0,    Effect::kStored,    "",                                    kDisplay, nullptr},
    {"PeakMode",          kTruePeak_mode,       1.0,    Effect::kLimiter,   "",                                    kDisplay,
     [](const Meter& m) { return m.Measured().limiter.PeakMode() == 1; }},
    {"TimerMode",         kTimer_mode,          1.0,    Effect::kNewRun,    "a timer mode change",                 kDisplay, nullptr},
    {"DecimalFormat",     kExport_DecimalFormat, 1.0,   Effect::kStored,    "",                                    EditorRefresh::kSeparatorText, nullptr},
    {"CSVSeparator",      kExport_CSVSeparator, 1.0,    Effect::kStored,    "",                                    kNone,    nullptr},
    {"AutoExport",        kAutoExportLogCSV,    1.0,    Effect::kStored,    "",                                    kNone,    nullptr},
    {"CSVColumn",         kCSVExport_TP,        0.0,    Effect::kStored,    "",                                    kNone,    nullptr},
    // Nothing is pending at a trigger outside a synchronised start: nothing is written.
    {"Trigger",           kTrigger,             1.0,    Effect::kStored,    "",                                    kNone,
     [](const Meter& m) { return !m.AutoExportPending(); }},
    {"PxRTarget",         kPxR_Target,          0.5,    Effect::kNotStored, "",                                    kNone,    nullptr},
    {"SLTarget",          kSL_Target,           0.5,    Effect::kNotStored, "",                                    kNone,    nullptr},
    {"EnableLimiter",     kEnableLimiter,       0.0,    Effect::kLatency,   "",                                    kNone,    nullptr},
};
// clang-format on

// A measurement under way: K-weighting, the limiter on (ceiling -1 dBFS) and reducing a tone at
// -0.5 dBFS, an alert above -30 (short-term) fired, records in the history.
void MeasureATone(MeterPlug& m) {
  m.ApplySetting(kWFilterMode, kWeightingK);
  m.ApplySetting(kEnableLimiter, 1.0);
  m.ApplySetting(kSL_Max_Mode, AlertTrigger::kOn);
  m.ApplySetting(kSL_Max_Level, -30.0);
  m.FeedSine(-0.5, 3.0);
  m.TakeAllEditorRequests();
}

// What a setting's effect may change, as the meter shows it.
struct Seen {
  long restarts = 0;
  std::string reason;
  int history = 0;
  std::int64_t clock = 0;
  bool momentaryValid = false;
  double limiterGain = 0.0;
  int latency = 0;
  AlertTrigger alerts[kNumAlerts] = {};

  explicit Seen(const MeterPlug& m) {
    const char* why = nullptr;
    restarts = m.MeasurementRestarts(&why);
    reason = why;
    history = m.History().Count();
    clock = m.ClockFrames();
    momentaryValid = m.TakeSnapshot().readings.momentary.valid;
    limiterGain = m.Measured().limiter.GainComputer().Gain();
    latency = m.Latency();
    for (int a = 0; a < kNumAlerts; ++a) alerts[a] = m.Measured().alerts[a];
  }
};

class MeterSettingEffect : public ::testing::TestWithParam<SettingCase> {};

TEST_P(MeterSettingEffect, TheSettingTakesItsEffectAndReturnsItsRefresh) {
  const SettingCase c = GetParam();
  MeterPlug m;
  MeasureATone(m);
  const Seen before(m);
  ASSERT_GE(before.history, 29);
  ASSERT_TRUE(before.momentaryValid);
  ASSERT_LT(before.limiterGain, 1.0);
  ASSERT_EQ(before.latency, static_cast<int>(m.Measured().limiter.GetLatency()));
  ASSERT_GT(before.alerts[kAlertSLMax].mCount, 0);
  ASSERT_NE(m.Setting(c.param), c.value);
  const double defaultValue = ParamDefaultValue(c.param);

  EXPECT_EQ(m.ApplySetting(c.param, c.value), c.refresh);

  const Seen after(m);
  // Stored, unless nothing reads it.
  EXPECT_EQ(m.Setting(c.param), c.effect == Effect::kNotStored ? defaultValue : c.value);
  // The refresh is returned, never left as a request.
  EXPECT_FALSE(m.TakeEditorRequest(EditorRequest::kRefreshDisplay));
  if (c.shows) {
    EXPECT_TRUE(c.shows(m));
  }

  const bool restarts = c.effect == Effect::kNewRun || c.effect == Effect::kGain ||
                        c.effect == Effect::kEngine;
  EXPECT_EQ(after.restarts, before.restarts + (restarts ? 1 : 0));
  if (restarts) {
    EXPECT_EQ(after.reason, c.reason);
  }
  // A new measurement: the history and the clock from zero, the engine's results and the
  // alerts' states cleared, the graph's view reset and the time readout at zero; a change of how
  // the engine measures starts its results only.
  const bool newRun = c.effect == Effect::kNewRun || c.effect == Effect::kGain;
  EXPECT_EQ(after.history, newRun ? 0 : before.history);
  EXPECT_EQ(after.clock, newRun ? 0 : before.clock);
  EXPECT_EQ(after.momentaryValid, !restarts);
  EXPECT_EQ(m.TakeEditorRequest(EditorRequest::kResetGraphView), newRun);
  EXPECT_EQ(m.TakeEditorRequest(EditorRequest::kZeroTimeReadout), newRun);
  for (int a = 0; a < kNumAlerts; ++a) {
    SCOPED_TRACE(a);
    if (newRun) {
      EXPECT_EQ(after.alerts[a].mCount, 0);
      EXPECT_EQ(after.alerts[a].mResets, before.alerts[a].mResets + 1);
    } else {
      EXPECT_EQ(after.alerts[a], before.alerts[a]);
    }
  }
  // The limiter: its state cleared by a change of its settings (the gain back to unity), kept
  // otherwise; the latency its own while it is on.
  EXPECT_EQ(after.limiterGain, c.effect == Effect::kLimiter ? 1.0 : before.limiterGain);
  const int limiterLatency = static_cast<int>(m.Measured().limiter.GetLatency());
  EXPECT_EQ(after.latency, m.Setting(kEnableLimiter) != 0.0 ? limiterLatency : 0);
  if (c.effect == Effect::kLatency) {
    EXPECT_EQ(after.latency, 0);
  }

  // The pre-gain's gain on a 1 kHz tone at -20 dBFS under K-weighting: its momentary loudness
  // reads 6 dB lower, once the window holds none of what the limiter's delay still held.
  if (c.effect == Effect::kGain) {
    m.FeedSine(-20.0, 1.0);
    const LoudnessReading momentary = m.TakeSnapshot().readings.momentary;
    ASSERT_TRUE(momentary.valid);
    EXPECT_NEAR(kvmeter::Shown(momentary.value), -26.0, 0.1);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, MeterSettingEffect, ::testing::ValuesIn(kSettingCases),
                         [](const ::testing::TestParamInfo<SettingCase>& info) {
                           return std::string(info.param.name);
                         });

// A value that did not change restarts nothing and leaves the limiter as it is (every state
// and preset read hands each setting over again); the latency and the refresh still follow.
TEST_P(MeterSettingEffect, TheSameValueAgainRestartsNothing) {
  const SettingCase c = GetParam();
  MeterPlug m;
  MeasureATone(m);
  m.ApplySetting(c.param, c.value);
  m.FeedSine(-0.5, 1.0);
  m.TakeAllEditorRequests();
  const Seen before(m);
  // The limiter's settings reduce the tone again after their reset.
  if (c.effect == Effect::kLimiter) {
    ASSERT_LT(before.limiterGain, 1.0);
  }

  EXPECT_EQ(m.ApplySetting(c.param, c.value), c.refresh);

  const Seen after(m);
  EXPECT_EQ(after.restarts, before.restarts);
  EXPECT_EQ(after.history, before.history);
  EXPECT_EQ(after.clock, before.clock);
  EXPECT_EQ(after.momentaryValid, before.momentaryValid);
  EXPECT_EQ(after.limiterGain, before.limiterGain);
  EXPECT_EQ(after.latency, before.latency);
  for (int a = 0; a < kNumAlerts; ++a) EXPECT_EQ(after.alerts[a], before.alerts[a]) << a;
  EXPECT_FALSE(m.TakeEditorRequest(EditorRequest::kResetGraphView));
}

// ---- Alerts ----

// The records a change of an alert's parameter restarts: a measure with a Min and a Max alert
// restarts both, whichever of its six parameters changed; the PLR and PSR limits also place the
// graph's bands.
struct AlertGroupCase {
  const char* name;
  int first;
  int second;  // -1: the alert alone
  EditorRefresh refresh;
};

// clang-format off
const AlertGroupCase kAlertGroupCases[] = {
    {"IL",        kAlertILMin,      kAlertILMax,     kNone},
    {"ILDial",    kAlertILDialMin,  kAlertILDialMax, kNone},
    {"SL",        kAlertSLMin,      kAlertSLMax,     kNone},
    {"ML",        kAlertMLMin,      kAlertMLMax,     kNone},
    {"TPMax",     kAlertTPMax,      -1,              kNone},
    {"PeakMax",   kAlertPeakMax,    -1,              kNone},
    {"LRAMin",    kAlertLRAMin,     -1,              kNone},
    {"LRADialMin", kAlertLRADialMin, -1,             kNone},
    {"PLRMin",    kAlertPLRMin,     -1,              kDisplay},
    {"PSRMin",    kAlertPSRMin,     -1,              kDisplay},
    {"DialogMin", kAlertDialogMin,  -1,              kNone},
};
// clang-format on

void PrintTo(const AlertGroupCase& c, std::ostream* os) { *os << c.name; }

class MeterAlertSettingEffect : public ::testing::TestWithParam<AlertGroupCase> {};

// Each of the group's parameters in turn, on a meter whose every alert is armed "On" and has
// seen a tone: the group's records take mode, level and period from the settings and start
// afresh (counted once each), every other record stays as it was, nothing restarts.
TEST_P(MeterAlertSettingEffect, TheGroupsRecordsStartAfreshAndNoOther) {
  const AlertGroupCase c = GetParam();
  std::vector<int> params;
  for (int alert : {c.first, c.second}) {
    if (alert < 0) continue;
    for (int k = 0; k < 3; ++k) params.push_back(kAlertSpecs[alert].modeParam + k);
  }
  for (const int param : params) {
    SCOPED_TRACE(ParamSpecAt(param)->indexName);
    MeterPlug m;
    for (int a = 0; a < kNumAlerts; ++a) m.ApplySetting(kAlertSpecs[a].modeParam, AlertTrigger::kOn);
    MeasureATone(m);
    const Seen before(m);
    // A mode of "Auto", a level 1 above the default, a period of 2 s.
    const int offset = param - kAlertSpecs[AlertOfParam(param)].modeParam;
    const double value =
        offset == 0 ? double{AlertTrigger::kAuto} : offset == 1 ? ParamDefaultValue(param) + 1.0 : 2.0;

    EXPECT_EQ(m.ApplySetting(param, value), c.refresh);

    EXPECT_EQ(m.Setting(param), value);
    const Seen after(m);
    EXPECT_EQ(after.restarts, before.restarts);
    EXPECT_EQ(after.history, before.history);
    for (int a = 0; a < kNumAlerts; ++a) {
      SCOPED_TRACE(a);
      const AlertTrigger& r = after.alerts[a];
      if (a != c.first && a != c.second) {
        EXPECT_EQ(r, before.alerts[a]);
        continue;
      }
      const int mode = kAlertSpecs[a].modeParam;
      EXPECT_EQ(r.mMode, static_cast<uint32_t>(m.SettingInt(mode)));
      EXPECT_EQ(r.mLevel, m.Setting(mode + 1));
      EXPECT_EQ(r.mPeriod, m.Setting(mode + 2));
      EXPECT_EQ(r.mCount, 0);
      EXPECT_EQ(r.mActive, 0);
      EXPECT_EQ(r.mElapsed, 0.0);
      EXPECT_EQ(r.mResets, before.alerts[a].mResets + 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Alerts, MeterAlertSettingEffect, ::testing::ValuesIn(kAlertGroupCases),
                         [](const ::testing::TestParamInfo<AlertGroupCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
