// The editor's controller on its own: a bare plug-in base with the meter's parameters, a meter on
// a test host and the controller over both, with the meter's editor built into the target the
// controller fills, as the plug-in object wires them but without it. Each test hands the
// controller a snapshot (taken from the meter, readings and alert records set as the case
// needs) and reads what the editor's controls show: the readout texts, the alert counts, the
// readout LEDs with their latches and the time-code readout.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "controls/buttons/ITextControl_SVG1.h"
#include "editor/layout/EditorBuild.h"
#include "editor/layout/MeterEditorBuild.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "meter/AlertRecords.h"
#include "meter/Meter.h"
#include "meter/ParameterTable.h"
#include "platform/wsys/Paths.h"
#include "plugin/controller/EditorController.h"
#include "tests/support/HostlessPlug.h"
#include "tests/support/TestMeterHost.h"

namespace {

constexpr const char* kBundle = "test.controller";
constexpr int kEditorWidth = 832;
constexpr int kEditorHeight = 446;
constexpr int kEditorFps = 60;
constexpr double kRate = 48000.0;
// 26 h 3 min 10 s in samples at kRate.
constexpr double kPastADay = (26.0 * 3600.0 + 3.0 * 60.0 + 10.0) * kRate;

// The LED strip's frames as the controller sets them (normalised values of four frames).
constexpr double kLedOff = 0.0;
constexpr double kLedFired = 1.0 / 3.0;
constexpr double kLedArmed = 2.0 / 3.0;
constexpr double kLedLow = 1.0;

// A plug-in base with the meter's parameters set up from the parameter table, and nothing else
// of the meter's plug-in object: no handler, presets or state.
class BarePlug : public HostlessPlug {
 public:
  BarePlug()
      : HostlessPlug(kNumParams, "2-2", 1, "Bare", "Bare", "Test", 0x010000, 0x42415245, 0x54455354,
                     0),
        mParamsSetUp(InitParams(*this)) {}
  const bool mParamsSetUp;
};

// The controller wired as the plug-in object wires it: the editor made by the meter's editor
// build and bound to the bare base, the styles filled, the layout built into the target the
// controller fills, and the build finished as every build is (the display set up from the
// settings at their defaults).
struct ControllerRig {
  BarePlug plug;
  TestMeterHost host;
  Meter meter{host, kRate, "/tmp/"};
  EditorController controller{plug, meter, &kveditor::MeterEditorBuild()};
  IPreset factoryDefault;
  IGraphics* editor = nullptr;

  ControllerRig() {
    wsys::Bundle bundle;
    bundle.executablePath = KV_RESOURCE_DIR "/Bare";
    bundle.resourceFolder = KV_RESOURCE_DIR;
    wsys::RegisterBundle(kBundle, bundle);
    const EditorBuild& build = kveditor::MeterEditorBuild();
    editor = build.CreateEditor(&plug, kEditorWidth, kEditorHeight, kEditorFps, kBundle);
    plug.BindEditor(editor);
    controller.BuildStyleSets();
    EditorBuildTarget target;
    target.owner = &plug;
    target.productFolder = "/tmp/";
    target.settingsFolder = "/tmp/";
    target.factoryDefaultPreset = &factoryDefault;
    controller.FillEditorTarget(target);
    build.BuildEditorLayout(target, editor, 0);
    controller.FinishBuild(0);
  }
  // The editor's worker calls into the base: stopped before the controller and the meter go.
  ~ControllerRig() {
    if (editor) editor->StopIdleThread();
  }

  const ControlIndices& Indices() const { return controller.mControlIdx; }
  std::string TextAt(int idx) const {
    const auto* t = dynamic_cast<const ITextControl_SVG1*>(controller.EditorControl(idx));
    return t ? t->mStr : std::string("<no text control>");
  }
  double ValueAt(int idx) const {
    const IControl* c = controller.EditorControl(idx);
    return c ? c->mValue : -1.0;
  }
  // The readout refresh from snapshot s with the host's transport as read now.
  void Show(const MeterSnapshot& s, bool measuring = true) {
    controller.UpdateReadouts(s, measuring, meter.HostTransport());
  }
};

class ControllerSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.plug.mParamsSetUp);
    ASSERT_NE(rig.editor, nullptr);
    ASSERT_GT(rig.editor->NControls(), 300);
    ASSERT_GE(rig.Indices().mILValueControlIdx, 0);
  }
  // The meter's snapshot shown in the programme gating, LRA range block, sample peak, elapsed
  // timer and no reference offset, unless a case says otherwise.
  MeterSnapshot Snapshot() const {
    MeterSnapshot s = rig.meter.TakeSnapshot();
    EXPECT_TRUE(s.engineReady);
    s.readings.dialogue = false;
    s.gateMode = 0;
    s.rangeMode = 0;
    s.truePeakMode = 0;
    s.timerMode = 0;
    s.refOffset = 0.0;
    return s;
  }

  ControllerRig rig;
};

// ---- Readout texts ----

struct ReadoutCase {
  const char* name;
  void (*set)(MeterSnapshot& s);
  int ControlIndices::*readout;
  const char* expected;
};

// Engine LUFS -23.691 shows -23.0 (the engine's offset of 0.691 added, one decimal).
const ReadoutCase kReadoutCases[] = {
    {"IntegratedValue",
     [](MeterSnapshot& s) {
       s.readings.integrated = s.readings.programmeIntegrated = {-23.691, true};
     },
     &ControlIndices::mILValueControlIdx, "-23.0"},
    {"IntegratedNotYetValid",
     [](MeterSnapshot& s) {
       s.readings.integrated = s.readings.programmeIntegrated = {-23.691, false};
     },
     &ControlIndices::mILValueControlIdx, "---"},
    {"IntegratedLessTheReferenceOffset",
     [](MeterSnapshot& s) {
       s.readings.integrated = s.readings.programmeIntegrated = {-23.691, true};
       s.refOffset = -23.0;
     },
     &ControlIndices::mILValueControlIdx, "+0.0"},
    {"ShortTermBelowTheFloor",
     [](MeterSnapshot& s) {
       s.readings.shortTerm = s.readings.shortTermMax = {-145.0, true};
     },
     &ControlIndices::mSLValueControlIdx, "-inf"},
    {"ShortTermMaxWithItsUnit",
     [](MeterSnapshot& s) {
       s.readings.shortTerm = {-30.691, true};
       s.readings.shortTermMax = {-19.691, true};
     },
     &ControlIndices::mSLMaxControlIdx, "-19.0 Max"},
    {"MomentaryLessTheReferenceOffset",
     [](MeterSnapshot& s) {
       s.readings.momentary = s.readings.momentaryMax = {-17.691, true};
       s.refOffset = -20.0;
     },
     &ControlIndices::mMLValueControlIdx, "+3.0"},
    {"MomentaryNotYetValid",
     [](MeterSnapshot& s) {
       s.readings.momentary = {-17.691, false};
     },
     &ControlIndices::mMLValueControlIdx, "---"},
    {"SamplePeakOfSilence", [](MeterSnapshot& s) { s.readings.samplePeakMax = 0.0; },
     &ControlIndices::mPeakValueControlIdx, "-inf"},
    {"SamplePeakOfHalfScale", [](MeterSnapshot& s) { s.readings.samplePeakMax = 0.5; },
     &ControlIndices::mPeakValueControlIdx, "-6.0"},
    {"TruePeakInTruePeakMode",
     [](MeterSnapshot& s) {
       s.truePeakMode = 1;
       s.readings.samplePeakMax = 0.5;
       s.readings.truePeakMax = 1.0;
     },
     &ControlIndices::mPeakValueControlIdx, "+0.0"},
    {"RangeLowLessTheReferenceOffset",
     [](MeterSnapshot& s) {
       s.readings.range = {7.25, true};
       s.readings.rangeLow = {-30.04, true};
       s.readings.rangeHigh = {-22.75, true};
       s.refOffset = -23.0;
     },
     &ControlIndices::mRangeLowControlIdx, "-7.0"},
    // Dialogue gating: the IL readout shows the dialogue's integrated loudness, the second
    // line the programme's, and the ML readout the share of speech.
    {"DialogueIntegrated",
     [](MeterSnapshot& s) {
       s.gateMode = kGateDialog;
       s.readings.dialogue = true;
       s.readings.integrated = {-24.691, true};
       s.readings.programmeIntegrated = {-20.691, true};
     },
     &ControlIndices::mILValueControlIdx, "-24.0"},
    {"DialogueProgrammeIntegratedBeside",
     [](MeterSnapshot& s) {
       s.gateMode = kGateDialog;
       s.readings.dialogue = true;
       s.readings.integrated = {-24.691, true};
       s.readings.programmeIntegrated = {-20.691, true};
     },
     &ControlIndices::mILSubValueControlIdx, "-20.0 IL"},
    {"DialoguePercentage",
     [](MeterSnapshot& s) {
       s.gateMode = kGateDialog;
       s.readings.dialogue = true;
       s.readings.integrated = {-24.691, true};
       s.readings.dialogPercentage = 57.0;
       s.readings.momentary = {-10.691, true};
     },
     &ControlIndices::mMLValueControlIdx, "57 "},
    {"DialoguePercentageBeforeTheFirstSpeechBlock",
     [](MeterSnapshot& s) {
       s.gateMode = kGateDialog;
       s.readings.dialogue = true;
       s.readings.integrated = {-144.0, false};
       s.readings.programmeIntegrated = {-20.691, true};
       s.readings.dialogPercentage = 57.0;
     },
     &ControlIndices::mMLValueControlIdx, "---"},
};

class ReadoutTextTest : public ControllerSnapshotTest,
                        public ::testing::WithParamInterface<ReadoutCase> {};

TEST_P(ReadoutTextTest, TheReadoutShowsTheSnapshotsReading) {
  const ReadoutCase& c = GetParam();
  const int idx = rig.Indices().*c.readout;
  rig.controller.SetControlText(idx, "before");
  MeterSnapshot s = Snapshot();
  c.set(s);
  rig.Show(s);
  EXPECT_EQ(rig.TextAt(idx), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Readings, ReadoutTextTest, ::testing::ValuesIn(kReadoutCases),
                         [](const ::testing::TestParamInfo<ReadoutCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Alert counts ----

struct CountCase {
  const char* name;
  bool dialogue;
  int32_t ilMax, ilMin, ilDialMax, ilDialMin;
  const char* expected;
};

const CountCase kCountCases[] = {
    {"Sum", false, 3, 4, 100, 200, " 7"},
    {"CappedAt999", false, 1000, 234, 0, 0, " 999"},
    {"BelowTheCap", false, 997, 1, 0, 0, " 998"},
    {"LargestCountsWithoutOverflow", false, INT32_MAX, INT32_MAX, 0, 0, " 999"},
    // Dialogue gating counts the dialogue's IL alerts, not the programme's.
    {"DialogueCountsTheDialoguesAlerts", true, 500, 500, 2, 5, " 7"},
    {"DialogueLargestCountsWithoutOverflow", true, 0, 0, INT32_MAX, INT32_MAX, " 999"},
};

class AlertCountTest : public ControllerSnapshotTest,
                       public ::testing::WithParamInterface<CountCase> {};

TEST_P(AlertCountTest, TheIntegratedCountIsTheSumOfItsPairCapped) {
  const CountCase& c = GetParam();
  MeterSnapshot s = Snapshot();
  s.readings.dialogue = c.dialogue;
  s.gateMode = c.dialogue ? kGateDialog : kGateOff;
  s.alerts[kAlertILMax].mCount = c.ilMax;
  s.alerts[kAlertILMin].mCount = c.ilMin;
  s.alerts[kAlertILDialMax].mCount = c.ilDialMax;
  s.alerts[kAlertILDialMin].mCount = c.ilDialMin;
  rig.Show(s);
  EXPECT_EQ(rig.TextAt(rig.Indices().mILAlertCountControlIdx), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Counts, AlertCountTest, ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ControllerSnapshotTest, TheShortTermAndPeakCountsFollowTheirAlerts) {
  MeterSnapshot s = Snapshot();
  s.alerts[kAlertSLMax].mCount = 3;
  s.alerts[kAlertSLMin].mCount = 4;
  s.alerts[kAlertPeakMax].mCount = 12;
  s.alerts[kAlertTPMax].mCount = INT32_MAX;
  rig.Show(s);
  EXPECT_EQ(rig.TextAt(rig.Indices().mSLAlertCountControlIdx), " 7");
  EXPECT_EQ(rig.TextAt(rig.Indices().mPeakAlertCountControlIdx), " 12");
  // The true-peak mode counts the true-peak alert.
  s.truePeakMode = 1;
  rig.Show(s);
  EXPECT_EQ(rig.TextAt(rig.Indices().mPeakAlertCountControlIdx), " 999");
}

// ---- Readout LEDs: an "On" alert latches, "Auto" follows ----

// One refresh: the alert's mode and state in the snapshot, whether the meter cleared the
// alert's record before it, and what the LED and the latch show after it (kLedFired: the
// LED's fired frame).
struct LedStep {
  uint32_t mode;
  bool active;
  bool clearedBefore;
  double led;
  bool latched;
};

const LedStep kLedSteps[] = {
    {AlertTrigger::kOn, true, false, kLedFired, true},   // fires: latched
    {AlertTrigger::kOn, false, false, kLedFired, true},  // clear again: still shown
    {AlertTrigger::kOn, false, false, kLedFired, true},
    {AlertTrigger::kOn, false, true, kLedOff, false},      // the record cleared: released
    {AlertTrigger::kOn, true, false, kLedFired, true},     // fires again: latched again
    {AlertTrigger::kAuto, false, true, kLedArmed, false},  // "Auto" never latches
    {AlertTrigger::kAuto, true, false, kLedFired, false},
    {AlertTrigger::kAuto, false, false, kLedArmed, false},
    {AlertTrigger::kOff, true, false, kLedOff, false},
};

// A readout LED and the alert it shows, the other alert of its pair kept off and its reading
// valid: the IL LED by its upper alert, the SL LED by its lower alert (which fires in a frame
// of its own) and the peak LED, a single alert.
struct LedCase {
  const char* name;
  int ControlIndices::*led;
  int alert;
  int partner;        // the pair's other alert; -1 for a single alert
  double firedFrame;  // what the LED shows while the alert fires
};

const LedCase kLedCases[] = {
    {"IntegratedMax", &ControlIndices::mILLedControlIdx, kAlertILMax, kAlertILMin, kLedFired},
    {"ShortTermMin", &ControlIndices::mSLLedControlIdx, kAlertSLMin, kAlertSLMax, kLedLow},
    {"PeakMax", &ControlIndices::mPeakLedControlIdx, kAlertPeakMax, -1, kLedFired},
};

class ReadoutLedTest : public ControllerSnapshotTest,
                       public ::testing::WithParamInterface<LedCase> {};

TEST_P(ReadoutLedTest, AFiredOnAlertLatchesUntilTheMeterClearsItsRecord) {
  const LedCase& c = GetParam();
  const int led = rig.Indices().*c.led;
  int step = 0;
  for (const LedStep& t : kLedSteps) {
    SCOPED_TRACE("step " + std::to_string(step++));
    if (t.clearedBefore) rig.meter.ResetAlert(c.alert);
    MeterSnapshot s = Snapshot();
    s.readings.integrated = s.readings.programmeIntegrated = {-23.691, true};
    s.readings.shortTerm = s.readings.shortTermMax = {-23.691, true};
    AlertTrigger& a = s.alerts[c.alert];
    a.mMode = t.mode;
    a.mActive = t.active ? 1 : 0;
    if (c.partner >= 0) {
      s.alerts[c.partner].mMode = AlertTrigger::kOff;
      s.alerts[c.partner].mActive = 0;
    }
    rig.Show(s);
    EXPECT_DOUBLE_EQ(rig.ValueAt(led), t.led == kLedFired ? c.firedFrame : t.led);
    EXPECT_EQ(rig.controller.Latched(c.alert, s.alerts[c.alert]), t.latched);
  }
}

INSTANTIATE_TEST_SUITE_P(Leds, ReadoutLedTest, ::testing::ValuesIn(kLedCases),
                         [](const ::testing::TestParamInfo<LedCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ControllerSnapshotTest, BothAlertsOfAPairFiringAtOnceShowTheLowerAndLatchBoth) {
  MeterSnapshot s = Snapshot();
  s.readings.integrated = s.readings.programmeIntegrated = {-23.691, true};
  for (int a : {kAlertILMin, kAlertILMax}) {
    s.alerts[a].mMode = AlertTrigger::kOn;
    s.alerts[a].mActive = 1;
  }
  rig.Show(s);
  const int led = rig.Indices().mILLedControlIdx;
  EXPECT_DOUBLE_EQ(rig.ValueAt(led), kLedLow);
  EXPECT_TRUE(rig.controller.Latched(kAlertILMin, s.alerts[kAlertILMin]));
  EXPECT_TRUE(rig.controller.Latched(kAlertILMax, s.alerts[kAlertILMax]));
  // Clearing one record of the pair leaves the LED frozen by the other's latch.
  rig.meter.ResetAlert(kAlertILMin);
  MeterSnapshot next = Snapshot();
  next.readings.integrated = next.readings.programmeIntegrated = {-23.691, true};
  for (int a : {kAlertILMin, kAlertILMax}) next.alerts[a].mMode = AlertTrigger::kOn;
  rig.Show(next);
  EXPECT_FALSE(rig.controller.Latched(kAlertILMin, next.alerts[kAlertILMin]));
  EXPECT_TRUE(rig.controller.Latched(kAlertILMax, next.alerts[kAlertILMax]));
  EXPECT_DOUBLE_EQ(rig.ValueAt(led), kLedLow);
  // Clearing the other too releases it: both "On" and clear show off.
  rig.meter.ResetAlert(kAlertILMax);
  next = Snapshot();
  next.readings.integrated = next.readings.programmeIntegrated = {-23.691, true};
  for (int a : {kAlertILMin, kAlertILMax}) next.alerts[a].mMode = AlertTrigger::kOn;
  rig.Show(next);
  EXPECT_DOUBLE_EQ(rig.ValueAt(led), kLedOff);
}

// ---- The time-code readout ----

struct TimeCodeCase {
  const char* name;
  bool answered;     // whether the host tells its transport
  double samplePos;  // the host's position in samples
  const char* expected;
  double clock[3];  // the readout's clock: seconds, minutes, hours
};

const TimeCodeCase kTimeCodeCases[] = {
    {"PastADay", true, kPastADay, " 26:03:10.0", {10.0, 3.0, 26.0}},
    {"TenthsAreCut", true, 59.96 * kRate, " 00:00:59.9", {59.96, 0.0, 0.0}},
    {"AnHourAndAHalfSecond", true, 3600.5 * kRate, " 01:00:00.5", {0.5, 0.0, 1.0}},
    {"NoPosition", true, -1.0, " 00:00:00.0", {0.0, 0.0, 0.0}},
    {"HostTellsNothing", false, 0.0, " 00:00:00.0", {0.0, 0.0, 0.0}},
};

class TimeCodeTest : public ControllerSnapshotTest,
                     public ::testing::WithParamInterface<TimeCodeCase> {};

TEST_P(TimeCodeTest, TheTimeCodeReadsTheHostsPosition) {
  const TimeCodeCase& c = GetParam();
  if (c.answered) rig.host.SetTransport(true, c.samplePos);
  MeterSnapshot s = Snapshot();
  ASSERT_DOUBLE_EQ(s.sampleRate, kRate);
  s.timerMode = 1;
  s.elapsed = {1, 2, 3, 4};  // the elapsed clock shows nowhere in this mode
  rig.Show(s);
  EXPECT_EQ(rig.TextAt(rig.Indices().mTimeValueControlIdx), c.expected);
  const double* clock = rig.controller.PositionClock();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(clock[i], c.clock[i], 1e-6) << i;
}

INSTANTIATE_TEST_SUITE_P(Positions, TimeCodeTest, ::testing::ValuesIn(kTimeCodeCases),
                         [](const ::testing::TestParamInfo<TimeCodeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ControllerSnapshotTest, TheTimeTextFollowsOnlyWhileMeasuring) {
  const int idx = rig.Indices().mTimeValueControlIdx;
  MeterSnapshot s = Snapshot();
  s.elapsed = {0, 1, 2, 3};
  rig.Show(s);
  EXPECT_EQ(rig.TextAt(idx), " 00:01:02.3");
  rig.host.SetTransport(true, kPastADay);
  s.timerMode = 1;
  rig.Show(s, false);
  EXPECT_EQ(rig.TextAt(idx), " 00:01:02.3");
  rig.Show(s, true);
  EXPECT_EQ(rig.TextAt(idx), " 26:03:10.0");
}

}  // namespace
