// The meter run without an editor: a known tone through the block processing, and what its
// snapshot gives the editor for each gate mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "dsp/GateMode.h"
#include "meter/LevelRules.h"
#include "tests/meter/MeterPlug.h"

namespace {

using kvmeter::AmplitudeLevel;
using kvmeter::Shown;

TEST(MeterSnapshot, BeforeAnyAudioNothingIsValid) {
  MeterPlug m;
  const MeterSnapshot s = m.TakeSnapshot();
  EXPECT_TRUE(s.engineReady);
  EXPECT_EQ(s.historyCount, 0);
  EXPECT_FALSE(s.readings.integrated.valid);
  EXPECT_FALSE(s.readings.programmeIntegrated.valid);
  EXPECT_FALSE(s.readings.shortTerm.valid);
  EXPECT_FALSE(s.readings.momentary.valid);
  EXPECT_FALSE(s.readings.range.valid);
  EXPECT_EQ(m.ClockFrames(), 0);
}

// A 1 kHz tone at -23 dBFS on both channels reads -23 in every window, unweighted (dB) as
// K-weighted (LUFS: the weighting's calibration tone); the dialogue gate finds no speech in it,
// so its integrated loudness stays invalid while the programme's reads.
struct GateCase {
  int gateMode;
  int weighting;  // "WFilter Mode": 0 off, 1 Leq(K)
  bool dialogue;
  bool integratedValid;
};

class MeterSnapshotGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(MeterSnapshotGate, ASineReadsItsLevelForTheGateInUse) {
  const GateCase c = GetParam();
  MeterPlug m;
  m.ApplySetting(kGate_mode, c.gateMode);
  m.ApplySetting(kWFilterMode, c.weighting);
  m.StartMeasurement(kStartOnDspSetup);
  m.FeedSine(-23.0, 10.0);
  const MeterSnapshot s = m.TakeSnapshot();
  EXPECT_EQ(s.Dialogue(), c.dialogue);
  EXPECT_EQ(s.gateMode, c.gateMode);
  EXPECT_TRUE(s.measuring);
  EXPECT_EQ(s.readings.integrated.valid, c.integratedValid);
  if (c.integratedValid) {
    EXPECT_NEAR(Shown(s.readings.integrated.value), -23.0, 0.1);
  }
  ASSERT_TRUE(s.readings.programmeIntegrated.valid);
  EXPECT_NEAR(Shown(s.readings.programmeIntegrated.value), -23.0, 0.1);
  ASSERT_TRUE(s.readings.shortTerm.valid);
  EXPECT_NEAR(Shown(s.readings.shortTerm.value), -23.0, 0.1);
  ASSERT_TRUE(s.readings.momentary.valid);
  EXPECT_NEAR(Shown(s.readings.momentary.value), -23.0, 0.1);
  EXPECT_NEAR(AmplitudeLevel(s.readings.samplePeakMax), -23.0, 0.05);
  // 10 s of audio: the clock and one record per 100 ms.
  EXPECT_EQ(s.elapsed.seconds, 10);
  EXPECT_EQ(s.elapsed.tenths, 0);
  EXPECT_NEAR(s.historyCount, 100, 1);
}

INSTANTIATE_TEST_SUITE_P(Gates, MeterSnapshotGate,
                         ::testing::Values(GateCase{kGateOff, 0, false, true},
                                           GateCase{kGateG8, 1, false, true},
                                           GateCase{kGateG10, 1, false, true},
                                           GateCase{kGateDialog, 1, true, false}));

TEST(MeterSnapshot, CarriesTheSettingsThatDecideTheDisplay) {
  MeterPlug m;
  m.ApplySetting(kRefOffset, -5.0);
  m.ApplySetting(kLRange_mode, 2);
  m.ApplySetting(kTruePeak_mode, 1);
  m.ApplySetting(kTimer_mode, 2);
  const MeterSnapshot s = m.TakeSnapshot();
  EXPECT_EQ(s.refOffset, -5.0);
  EXPECT_EQ(s.rangeMode, 2);
  EXPECT_EQ(s.truePeakMode, 1);
  EXPECT_EQ(s.timerMode, 2);
}

TEST(MeterSnapshot, AnAlertAboveItsLevelCountsAndShows) {
  MeterPlug m;
  m.ApplySetting(kAlertSpecs[kAlertSLMax].modeParam, AlertTrigger::kOn);
  m.ApplySetting(kAlertSpecs[kAlertSLMax].modeParam + 1, -30.0);
  m.FeedSine(-23.0, 6.0);
  const MeterSnapshot s = m.TakeSnapshot();
  EXPECT_EQ(s.alerts[kAlertSLMax].mMode, AlertTrigger::kOn);
  EXPECT_EQ(s.alerts[kAlertSLMax].mLevel, -30.0);
  EXPECT_TRUE(s.alerts[kAlertSLMax].mActive != 0);
  EXPECT_GE(s.alerts[kAlertSLMax].mCount, 1);
  EXPECT_EQ(s.alerts[kAlertSLMin].mCount, 0);
}

// Every field of the snapshot against the meter's own state, one row per field.
using Shot = const MeterSnapshot&;
struct SnapshotField {
  const char* name;
  bool (*matches)(Shot s, const Meter& m);
};
// clang-format off
const SnapshotField kSnapshotFields[] = {
    {"engineReady",  [](Shot s, const Meter& m) { return s.engineReady == (m.Measured().engine != nullptr); }},
    {"readings",     [](Shot s, const Meter& m) { return s.readings == m.Measured().engine->Readings(); }},
    {"alerts",       [](Shot s, const Meter& m) { return std::equal(s.alerts, s.alerts + kNumAlerts, m.Measured().alerts); }},
    {"elapsed",      [](Shot s, const Meter& m) { return s.elapsed == m.Measured().clock.Timer(m.Measured().engineSampleRate); }},
    {"measuring",    [](Shot s, const Meter& m) { return s.measuring == m.Measured().measuring; }},
    {"historyCount", [](Shot s, const Meter& m) { return s.historyCount == m.History().Count(); }},
    {"gateMode",     [](Shot s, const Meter& m) { return s.gateMode == m.SettingInt(kGate_mode); }},
    {"truePeakMode", [](Shot s, const Meter& m) { return s.truePeakMode == m.SettingInt(kTruePeak_mode); }},
    {"timerMode",    [](Shot s, const Meter& m) { return s.timerMode == m.SettingInt(kTimer_mode); }},
    {"rangeMode",    [](Shot s, const Meter& m) { return s.rangeMode == m.SettingInt(kLRange_mode); }},
    {"refOffset",    [](Shot s, const Meter& m) { return s.refOffset == m.Setting(kRefOffset); }},
    {"sampleRate",   [](Shot s, const Meter& m) { return s.sampleRate == m.SampleRate(); }},
};
// clang-format on

// A meter whose every snapshot field differs from the field's default, with fifteen alert
// records of which no two are alike: every alert armed "On" at a level of its own, and a tone
// through them.
TEST(MeterSnapshot, EveryFieldIsTheMetersOwn) {
  MeterPlug m;
  m.ApplySetting(kWFilterMode, 1);
  m.ApplySetting(kGate_mode, kGateG10);
  m.ApplySetting(kTruePeak_mode, 1);
  m.ApplySetting(kTimer_mode, 2);
  m.ApplySetting(kLRange_mode, 1);
  m.ApplySetting(kRefOffset, -5.0);
  for (int a = 0; a < kNumAlerts; ++a) {
    const int mode = kAlertSpecs[a].modeParam;
    m.ApplySetting(mode, AlertTrigger::kOn);
    m.ApplySetting(mode + 1, ParamDefaultValue(mode + 1) + 0.01 * (a + 1));
  }
  m.StartMeasurement(kStartOnDspSetup);
  m.FeedSine(-23.0, 4.0);
  ASSERT_TRUE(m.Measured().engine);
  for (int a = 0; a < kNumAlerts; ++a)
    for (int b = a + 1; b < kNumAlerts; ++b)
      ASSERT_FALSE(m.Measured().alerts[a] == m.Measured().alerts[b]) << a << " " << b;

  const MeterSnapshot s = m.TakeSnapshot();
  // A field added to the snapshot stops this line from compiling until it has its row.
  [[maybe_unused]] const auto& [engineReady, readings, alerts, elapsed, measuring, historyCount,
                                gateMode, truePeakMode, timerMode, rangeMode, refOffset,
                                sampleRate] = s;
  for (const SnapshotField& field : kSnapshotFields) {
    EXPECT_TRUE(field.matches(s, m)) << field.name;
    // The state sets the field apart from its default, so a field left out shows.
    EXPECT_FALSE(field.matches(MeterSnapshot{}, m)) << field.name;
  }
}

TEST(MeterStart, TheResetCommandStartsAfreshAndLeavesRequestsForTheEditor) {
  MeterPlug m;
  m.FeedSine(-23.0, 3.0);
  EXPECT_EQ(m.TakeEditorRequest(EditorRequest::kResetGraphView), true);  // the DSP set-up's
  m.ResetMeasurement(true);
  const MeterSnapshot s = m.TakeSnapshot();
  EXPECT_EQ(s.historyCount, 0);
  EXPECT_EQ(m.ClockFrames(), 0);
  EXPECT_FALSE(s.readings.programmeIntegrated.valid);
  EXPECT_FALSE(s.readings.shortTerm.valid);
  EXPECT_TRUE(m.TakeEditorRequest(EditorRequest::kResetGraphView));
  EXPECT_TRUE(m.TakeEditorRequest(EditorRequest::kZeroTimeReadout));
  EXPECT_TRUE(m.TakeEditorRequest(EditorRequest::kRefreshDisplay));
  EXPECT_FALSE(m.TakeEditorRequest(EditorRequest::kFollowNewest));
}

TEST(MeterProcess, WithoutPlayTheAudioPassesUnmeasured) {
  MeterPlug m;
  m.ApplySetting(kPlay, 0.0);
  m.FeedSine(-6.0, 1.0);
  EXPECT_EQ(m.out0, m.lastIn);
  EXPECT_EQ(m.out1, m.lastIn);
  const MeterSnapshot s = m.TakeSnapshot();
  EXPECT_FALSE(s.measuring);
  EXPECT_EQ(s.historyCount, 0);
  EXPECT_FALSE(s.readings.momentary.valid);
  EXPECT_EQ(m.ClockFrames(), 0);
}

}  // namespace
