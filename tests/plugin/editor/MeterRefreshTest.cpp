// The bar meters, the range bar and the readout LEDs: what the refresh stores in them from the
// measurement and the alert records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controls/buttons/IBitmapControlExt.h"
#include "controls/meters/IDynaMeterControl.h"
#include "controls/meters/IMeterControl.h"
#include "dsp/ChannelRouting.h"
#include "framework/graphics/IGraphics.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::MakeMeter;
using metertest::SetParam;
using metertest::TextIndex;

namespace {

// The four LED values stand a third apart, and each test reads its expectation as one of them:
// kLow for a fired lower alert, kFired for a fired upper or single one, kArmed for a quiet Auto
// alert, kOff for none of these.
constexpr double kOff = 0.0, kFired = 1.0 / 3.0, kArmed = 2.0 / 3.0, kLow = 1.0;
// The mode decides whether an alert latches: On holds its LED once fired, Auto follows the active
// flag from refresh to refresh, and Off leaves the LED dark even with the flag set.
constexpr uint32_t kModeOff = AlertTrigger::kOff, kModeOn = AlertTrigger::kOn,
                   kModeAuto = AlertTrigger::kAuto;

// Each test gets its own meter and editor, so latches and control values from one test cannot leak
// into the next. SetUp feeds no audio; readings come from snapshots the tests fill by hand.
class MeterRefreshTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }

  void SetUp() override {
    k = MakeMeter(2, 48000.0);
    // The assertions end SetUp before a null editor or control is used, and GoogleTest then skips
    // the test body.
    ASSERT_NE(k->Editor(), nullptr);
    ledIdx = k->Controller().mControlIdx.mILLedControlIdx;
    // The indicator setters skip a control of another class without a word, so the LED's class is
    // checked here; otherwise a wrong index would surface later as puzzling LED values.
    ASSERT_NE(dynamic_cast<IBitmapControlExt*>(k->Controller().EditorControl(ledIdx)), nullptr);
  }

  double Led() const { return k->Controller().EditorControl(ledIdx)->mValue; }
  // Writes the control directly, past the indicator rules, so a test can choose the starting value
  // without touching a latch.
  void SetLed(double v) { k->Editor()->SetControlValueFromPlug(ledIdx, v); }
  // Gives null when the slot holds another kind of control, so tests that depend on the slot
  // assert the pointer first.
  IMeterControl* Meter(int slot) const {
    return dynamic_cast<IMeterControl*>(
        k->Controller().EditorControl(k->Controller().mControlIdx.mMeterControlIdx[slot]));
  }
  // The range bar has its slot in the same index table as the level meters but is of another
  // class, so Meter() would return null for it.
  IDynaMeterControl* Bar() const {
    return dynamic_cast<IDynaMeterControl*>(k->Controller().EditorControl(
        k->Controller().mControlIdx.mMeterControlIdx[ControlIndices::kRangeBar]));
  }
  // The meter's snapshot as the idle refresh takes it, for the test to set readings in.
  MeterSnapshot Snap() const { return k->GetMeter().TakeSnapshot(); }
  // The same with the integrated loudness of the gating in use valid.
  MeterSnapshot SnapWithLoudness() const {
    MeterSnapshot s = Snap();
    // Both loudness fields get the same valid reading, so the result does not hang on which of
    // them the gating selects.
    s.readings.integrated = s.readings.programmeIntegrated = {-23.691, true};
    return s;
  }

  // Owns the meter and, through it, the editor controls; the pointers from Meter() and Bar() must
  // not outlive it.
  std::unique_ptr<Korvanelle> k;
  int ledIdx = -1;
};

// An alert record as a snapshot gives it: mode, active flag, and how often the meter cleared it.
AlertTrigger Alert(uint32_t mode, bool active, uint32_t resets = 0) {
  AlertTrigger a;
  a.mMode = mode;
  a.mActive = active ? 1 : 0;
  // The reset count tells one life of a record from the next: a latch holds for a record with the
  // same count and ends when the count differs.
  a.mResets = resets;
  return a;
}

// Drives the rule for an LED shared by a lower and an upper alert directly with made-up records,
// so no audio has to provoke them.
TEST_F(MeterRefreshTest, PairIndicatorRules) {
  struct Case {
    const char* what;
    AlertTrigger min, max;
    bool enabled;
    double led;  // expected; the LED starts at 2/3
    bool minLatched, maxLatched;
    // Defaults to false, so just the rows that need an earlier latch carry a fourth trailing flag.
    bool minLatchedBefore = false;  // the LED latched the min record at an earlier refresh
  };
  // The rows show the precedence. Disabled darkens the LED but keeps an existing latch; a latch
  // then outranks an active Auto alert; a firing On alert comes next. When both sides fire, the
  // lower wins between two On alerts but the upper wins between two Auto alerts. A quiet Auto on
  // either side shows armed, while two quiet On alerts show nothing.
  const Case cases[] = {
      {"disabled", Alert(kModeOn, true), Alert(kModeOn, true), false, kOff, false, false},
      {"disabled and latched", Alert(kModeOn, true), Alert(kModeOff, false), false, kOff, true,
       false, true},
      {"latched keeps the LED", Alert(kModeOn, false), Alert(kModeAuto, true), true, kArmed, true,
       false, true},
      {"max On fires", Alert(kModeAuto, false), Alert(kModeOn, true), true, kFired, false, true},
      {"min On fires", Alert(kModeOn, true), Alert(kModeAuto, false), true, kLow, true, false},
      {"both On fire: the lower wins", Alert(kModeOn, true), Alert(kModeOn, true), true, kLow, true,
       true},
      {"both Auto active", Alert(kModeAuto, true), Alert(kModeAuto, true), true, kFired, false,
       false},
      {"min Auto active", Alert(kModeAuto, true), Alert(kModeOn, false), true, kLow, false, false},
      {"min Auto quiet", Alert(kModeAuto, false), Alert(kModeOff, false), true, kArmed, false,
       false},
      {"max Auto active", Alert(kModeOff, false), Alert(kModeAuto, true), true, kFired, false,
       false},
      {"max Auto quiet", Alert(kModeOn, false), Alert(kModeAuto, false), true, kArmed, false,
       false},
      {"both On quiet", Alert(kModeOn, false), Alert(kModeOn, false), true, kOff, false, false},
      {"both Off", Alert(kModeOff, true), Alert(kModeOff, true), true, kOff, false, false},
  };
  EditorController& ctl = k->Controller();
  uint32_t resets = 0;
  // Copies the row, because the table is const and the reset counts are written per case.
  for (Case c : cases) {
    // Records no earlier case showed: the meter cleared them once more.
    c.min.mResets = c.max.mResets = ++resets;
    if (c.minLatchedBefore) {
      // Fires the lower alert with the same reset count as the case's record, so that the latch it
      // leaves applies to that record.
      ctl.SetAlertIndicator(ledIdx, Alert(kModeOn, true, resets), kAlertILMin,
                            Alert(kModeOff, false, resets), kAlertILMax, true);
      ASSERT_TRUE(ctl.Latched(kAlertILMin, c.min)) << c.what;
    }
    // Must follow the latching call, which has just set the LED to 1. Back at 2/3, a latched case
    // that still reads 2/3 shows that the tested call left the LED alone.
    SetLed(kArmed);
    ctl.SetAlertIndicator(ledIdx, c.min, kAlertILMin, c.max, kAlertILMax, c.enabled);
    EXPECT_DOUBLE_EQ(Led(), c.led) << c.what;
    EXPECT_EQ(ctl.Latched(kAlertILMin, c.min), c.minLatched) << c.what;
    EXPECT_EQ(ctl.Latched(kAlertILMax, c.max), c.maxLatched) << c.what;
  }
}

// Follows one lower alert through its life: it fires, stays latched when the level recovers, and
// is released by the reset command.
TEST_F(MeterRefreshTest, QuietProgrammeLatchesTheLowerAlertUntilCleared) {
  SetParam(*k, kIL_Min_Mode, TextIndex(kIL_Min_Mode, "On"));
  // The upper alert is Auto so that the LED has an armed state to return to; with two quiet On
  // alerts it would go dark instead.
  SetParam(*k, kIL_Max_Mode, TextIndex(kIL_Max_Mode, "Auto"));
  EditorController& ctl = k->Controller();
  // A refresh from the meter's records, the lower alert's active flag as the test says.
  auto refresh = [&](bool quiet) {
    // The snapshot is a copy: setting the flag leaves the meter's own record alone, while the
    // reset count still comes from the meter.
    MeterSnapshot s = SnapWithLoudness();
    s.alerts[kAlertILMin].mActive = quiet ? 1 : 0;
    ctl.UpdateReadouts(s, true, k->GetMeter().HostTransport());
    // Returns the record just shown, so that the latch is queried with the same reset count.
    return s.alerts[kAlertILMin];
  };
  const AlertTrigger quiet = refresh(true);  // programme too quiet
  EXPECT_DOUBLE_EQ(Led(), kLow);
  EXPECT_TRUE(ctl.Latched(kAlertILMin, quiet));
  const AlertTrigger risen = refresh(false);  // the level rises again
  // The active flag is down, yet the count is unchanged, so the latch keeps the LED at 1.
  EXPECT_DOUBLE_EQ(Led(), kLow);
  EXPECT_TRUE(ctl.Latched(kAlertILMin, risen));
  // The alert reset command clears the records: armed and clear again.
  k->Editor()->mUserGesture = true;  // a click on the readout
  // The command clears alerts just during a mouse gesture, so the flag has to be up around this
  // call.
  k->HandleParamChange(kCmdResetAlertsIL);
  k->Editor()->mUserGesture = false;
  const AlertTrigger& cleared = k->GetMeter().Measured().alerts[kAlertILMin];
  EXPECT_EQ(cleared.mResets, risen.mResets + 1);
  // No refresh has run since the command; the higher count alone ends the latch.
  EXPECT_FALSE(ctl.Latched(kAlertILMin, cleared));
  refresh(false);
  EXPECT_DOUBLE_EQ(Led(), kArmed);
}

TEST_F(MeterRefreshTest, SingleIndicatorRules) {
  struct Case {
    const char* what;
    AlertTrigger a;
    bool valid;
    double led;  // the LED starts at 2/3
    bool latched;
    bool latchedBefore = false;  // the LED latched the record at an earlier refresh
  };
  // With a single alert there is no lower side, so a firing one shows 1/3 and not 1. An active On
  // alert without a valid reading neither lights the LED nor latches.
  const Case cases[] = {
      {"Off", Alert(kModeOff, true), true, kOff, false},
      {"not valid", Alert(kModeOn, true), false, kOff, false},
      {"latched keeps the LED", Alert(kModeOn, false), true, kArmed, true, true},
      {"Auto active", Alert(kModeAuto, true), true, kFired, false},
      {"Auto quiet", Alert(kModeAuto, false), true, kArmed, false},
      {"On fires", Alert(kModeOn, true), true, kFired, true},
      {"On quiet (after a reset)", Alert(kModeOn, false), true, kOff, false},
  };
  EditorController& ctl = k->Controller();
  uint32_t resets = 0;
  for (Case c : cases) {
    c.a.mResets = ++resets;
    if (c.latchedBefore) {
      ctl.SetSingleAlertIndicator(ledIdx, Alert(kModeOn, true, resets), kAlertPeakMax, true);
      ASSERT_TRUE(ctl.Latched(kAlertPeakMax, c.a)) << c.what;
    }
    SetLed(kArmed);
    ctl.SetSingleAlertIndicator(ledIdx, c.a, kAlertPeakMax, c.valid);
    EXPECT_DOUBLE_EQ(Led(), c.led) << c.what;
    EXPECT_EQ(ctl.Latched(kAlertPeakMax, c.a), c.latched) << c.what;
  }
  // A fired record latches the LED, which holds while the record stays the same and lets go of
  // it once the meter cleared it (one reset more).
  const AlertTrigger fired = Alert(kModeOn, true, ++resets);
  ctl.SetSingleAlertIndicator(ledIdx, fired, kAlertPeakMax, true);
  ASSERT_DOUBLE_EQ(Led(), kFired);
  // Same count, flag down: the record of an alert that fired and went quiet without being cleared.
  const AlertTrigger held = Alert(kModeOn, false, resets);
  ctl.SetSingleAlertIndicator(ledIdx, held, kAlertPeakMax, true);
  EXPECT_DOUBLE_EQ(Led(), kFired);
  EXPECT_TRUE(ctl.Latched(kAlertPeakMax, held));
  const AlertTrigger cleared = Alert(kModeOn, false, resets + 1);
  EXPECT_FALSE(ctl.Latched(kAlertPeakMax, cleared));
  // With the latch gone the record is a plain quiet On alert, so the LED goes dark, not back to
  // armed.
  ctl.SetSingleAlertIndicator(ledIdx, cleared, kAlertPeakMax, true);
  EXPECT_DOUBLE_EQ(Led(), kOff);
}

TEST_F(MeterRefreshTest, IndicatorOnAnotherClassOrOutsideTheListIsSkipped) {
  const AlertTrigger min = Alert(kModeOn, true), max = Alert(kModeOn, true);
  EditorController& ctl = k->Controller();
  // One index below the list, one just past its end, and one that exists but belongs to a value
  // readout.
  for (int idx : {-1, k->Editor()->NControls(), ctl.mControlIdx.mILValueControlIdx}) {
    ctl.SetAlertIndicator(idx, min, kAlertILMin, max, kAlertILMax, true);
    ctl.SetSingleAlertIndicator(idx, min, kAlertILMin, true);
  }
  // Two active On alerts would both latch on a real LED, so the absence of a latch shows that a
  // skipped indicator leaves no state behind.
  EXPECT_FALSE(ctl.Latched(kAlertILMin, min));
  EXPECT_FALSE(ctl.Latched(kAlertILMax, max));
}

// Runs one snapshot through the three range modes. The controls are updated in place, so the
// pointers fetched once read the new values after each refresh.
TEST_F(MeterRefreshTest, LoudnessMetersAndRangeBar) {
  // Engine LUFS: the mean power's 10 log10 less 0.691; the window has produced no mean yet.
  MeterSnapshot s = Snap();
  // The meters add the 0.691 back: -23.691 + 0.691 = -23.0. The invalid flag does not stop the
  // level from being stored.
  s.readings.shortTerm = {-23.691, false};     // power 10^-2.3: -23.0
  s.readings.shortTermMax = {-19.091, false};  // power 10^-1.84: -18.4
  s.readings.momentary = {-30.691, false};
  s.readings.momentaryMax = {-15.691, false};
  s.alerts[kAlertSLMax].mActive = 1;
  s.refOffset = -23.0;  // the meters take no offset
  s.rangeMode = 1;
  s.alerts[kAlertPLRMin].mLevel = 8.0;
  s.readings.plr = 12.3;
  k->Controller().UpdateMeterControls(s);
  const IMeterControl* sl = Meter(ControlIndices::kSLMeter);
  const IMeterControl* ml = Meter(ControlIndices::kMLMeter);
  ASSERT_NE(sl, nullptr);
  ASSERT_NE(ml, nullptr);
  EXPECT_DOUBLE_EQ(sl->mLevel, -23.0);
  EXPECT_DOUBLE_EQ(sl->mPeakLevel, -18.4);
  // Loudness meters have no held peak: the hold level stays at silence and its display is off,
  // unlike on the peak meters.
  EXPECT_DOUBLE_EQ(sl->mHoldLevel, -144.0);
  EXPECT_EQ(sl->mShowHold, 0);
  EXPECT_DOUBLE_EQ(sl->mOver, 1.0);
  EXPECT_DOUBLE_EQ(ml->mLevel, -30.0);
  EXPECT_DOUBLE_EQ(ml->mPeakLevel, -15.0);
  EXPECT_DOUBLE_EQ(ml->mOver, 0.0);

  const IDynaMeterControl* bar = Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_DOUBLE_EQ(bar->mLow, 11.6);
  EXPECT_DOUBLE_EQ(bar->mHigh, 0.0);
  EXPECT_DOUBLE_EQ(bar->mTarget, 8.0);
  // In this mode the centre is the short-term maximum, -19.091 + 0.691 = -18.4, and the target is
  // the level of the PLR alert.
  EXPECT_DOUBLE_EQ(bar->mCenter, -18.4);
  EXPECT_EQ(bar->mMode, 1);
  EXPECT_FALSE(bar->mValid);  // the short-term window has produced no mean yet

  s.readings.shortTerm.valid = s.readings.shortTermMax.valid = true;
  s.rangeMode = 2;
  s.alerts[kAlertPSRMin].mLevel = 6.0;
  // Rounded to a tenth: 8.26 becomes 8.3.
  s.readings.psr = 8.26;
  k->Controller().UpdateMeterControls(s);
  EXPECT_DOUBLE_EQ(bar->mLow, 8.3);
  EXPECT_DOUBLE_EQ(bar->mTarget, 6.0);
  EXPECT_EQ(bar->mMode, 2);
  EXPECT_TRUE(bar->mValid);

  s.rangeMode = 0;
  s.readings.rangeLow = s.readings.programmeRangeLow = {-30.04, false};
  // Range levels are rounded without adding 0.691. The tie -22.75 goes up to -22.7; rounding away
  // from zero would give -22.8.
  s.readings.rangeHigh = s.readings.programmeRangeHigh = {-22.75, false};
  k->Controller().UpdateMeterControls(s);
  EXPECT_DOUBLE_EQ(bar->mLow, -30.0);
  EXPECT_DOUBLE_EQ(bar->mHigh, -22.7);
  EXPECT_DOUBLE_EQ(bar->mTarget, 0.0);
  EXPECT_EQ(bar->mMode, 0);
  // Dialogue gating: the dialogue range's levels.
  s.readings.dialogue = true;
  // The programme's range stays at its old values, so -40 and -35 can come from these two fields
  // alone.
  s.readings.rangeLow = {-40.0, false};
  s.readings.rangeHigh = {-35.0, false};
  k->Controller().UpdateMeterControls(s);
  EXPECT_DOUBLE_EQ(bar->mLow, -40.0);
  EXPECT_DOUBLE_EQ(bar->mHigh, -35.0);
}

TEST_F(MeterRefreshTest, PeakMetersAndOverIndicatorPerChannel) {
  SetParam(*k, kTruePeak_mode, TextIndex(kTruePeak_mode, "True Peak"));
  SetParam(*k, kTP_Max_Mode, TextIndex(kTP_Max_Mode, "Auto"));
  SetParam(*k, kTP_Max_Level, -1.0);
  // Taken after the settings above, since the snapshot carries the alert's mode and level with it.
  MeterSnapshot s = Snap();
  ChannelPeakReading& b = s.readings.channels[1];
  // Peaks are linear amplitudes, 10^(dB/20). With the limit at -1 dB, channel 1 at -0.5 is over
  // and channel 0 at -1.5 is not. Level, maximum and hold differ so that a mix-up between them
  // would show.
  b.peakMax = std::pow(10.0, -0.5 / 20.0);
  b.level = std::pow(10.0, -6.0 / 20.0);
  b.levelMax = std::pow(10.0, -0.5 / 20.0);
  b.held = std::pow(10.0, -2.0 / 20.0);
  s.readings.channels[0].peakMax = std::pow(10.0, -1.5 / 20.0);
  k->Controller().UpdateMeterControls(s);
  for (int ch = 0; ch < ::Meter::kNumChannels; ++ch) {
    const IMeterControl* m = Meter(ControlIndices::kFirstPeakMeter + ch);
    ASSERT_NE(m, nullptr) << ch;
    EXPECT_EQ(m->mShowHold, 1) << ch;
    EXPECT_DOUBLE_EQ(m->mOver, ch == 1 ? 1.0 : 0.0) << ch;
    if (ch >= 2) {  // channels outside the configuration still get silence
      EXPECT_DOUBLE_EQ(m->mLevel, -144.0) << ch;
      EXPECT_DOUBLE_EQ(m->mHoldLevel, -144.0) << ch;
    }
  }
  const IMeterControl* m = Meter(ControlIndices::kFirstPeakMeter + 1);
  EXPECT_DOUBLE_EQ(m->mLevel, -6.0);
  EXPECT_DOUBLE_EQ(m->mPeakLevel, -0.5);
  EXPECT_DOUBLE_EQ(m->mHoldLevel, -2.0);

  // The sample-peak alert is the one that counts in sample-peak mode.
  s.truePeakMode = 0;
  s.alerts[kAlertPeakMax].mMode = kModeOn;
  // Channel 0 peaks at -1.5 dB, above this -2 limit but below the true-peak limit of -1, so its
  // over mark can come from the sample-peak alert alone.
  s.alerts[kAlertPeakMax].mLevel = -2.0;
  k->Controller().UpdateMeterControls(s);
  EXPECT_DOUBLE_EQ(Meter(ControlIndices::kFirstPeakMeter)->mOver, 1.0);
  SetParam(*k, kTP_Max_Mode, TextIndex(kTP_Max_Mode, "Off"));
  const LoudnessReadings peaks = s.readings;
  s = Snap();  // with the alert just switched off
  // Sample-peak mode was set in the old copy alone; the new snapshot is back in true-peak mode,
  // where the alert now switched off is the one that counts.
  ASSERT_EQ(s.truePeakMode, 1);
  s.readings = peaks;
  k->Controller().UpdateMeterControls(s);
  for (int ch = 0; ch < ::Meter::kNumChannels; ++ch) {
    EXPECT_DOUBLE_EQ(Meter(ControlIndices::kFirstPeakMeter + ch)->mOver, 0.0) << ch;
  }
}

// The loudness readings are marked valid, so the flag cannot be what keeps infinities and NaN out
// of the controls.
TEST_F(MeterRefreshTest, NoNumberReachesAMeter) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  MeterSnapshot s = Snap();
  s.readings.shortTerm = {inf, true};
  s.readings.shortTermMax = {nan, true};
  s.readings.momentary = {inf, true};
  s.readings.momentaryMax = {-inf, true};
  s.readings.channels[0].level = inf;
  s.readings.channels[0].levelMax = -inf;
  s.readings.channels[0].held = nan;
  s.readings.channels[0].peakMax = inf;
  // Mode 1 makes the bar take its value from the PLR and its target from that alert's level, both
  // non-finite here.
  s.rangeMode = 1;
  s.readings.plr = nan;
  s.alerts[kAlertPLRMin].mLevel = inf;
  k->Controller().UpdateMeterControls(s);
  auto finite = [](const IMeterControl* m) {
    return std::isfinite(m->mLevel) && std::isfinite(m->mPeakLevel) && std::isfinite(m->mHoldLevel);
  };
  EXPECT_TRUE(finite(Meter(ControlIndices::kSLMeter)));
  EXPECT_TRUE(finite(Meter(ControlIndices::kMLMeter)));
  EXPECT_TRUE(finite(Meter(ControlIndices::kFirstPeakMeter)));
  // Even plus infinity ends as silence, not as a full-scale level.
  EXPECT_DOUBLE_EQ(Meter(ControlIndices::kSLMeter)->mLevel, -144.0);
  const IDynaMeterControl* bar = Bar();
  EXPECT_TRUE(std::isfinite(bar->mLow) && std::isfinite(bar->mTarget) &&
              std::isfinite(bar->mCenter));
}

TEST_F(MeterRefreshTest, WithoutTheShortTermMeterNothingIsUpdated) {
  MeterSnapshot s = Snap();
  s.readings.momentary = {-20.691, true};  // power 0.01
  s.readings.channels[0].level = 0.5;
  // An index just past the list finds no control. The momentary and peak readings above would move
  // their meters if the refresh went on without the short-term one.
  k->Controller().mControlIdx.mMeterControlIdx[ControlIndices::kSLMeter] = k->Editor()->NControls();
  k->Controller().UpdateMeterControls(s);
  EXPECT_DOUBLE_EQ(Meter(ControlIndices::kMLMeter)->mLevel, IMeterControl::kNoLevelDb);
  EXPECT_DOUBLE_EQ(Meter(ControlIndices::kFirstPeakMeter)->mLevel, IMeterControl::kNoLevelDb);
  // A short-term meter slot that holds another kind of control counts as missing too.
  k->Controller().mControlIdx.mMeterControlIdx[ControlIndices::kSLMeter] =
      k->Controller().mControlIdx.mILValueControlIdx;
  k->Controller().UpdateMeterControls(s);
  // Still the value from before the first refresh, so neither call got as far as the momentary
  // meter.
  EXPECT_DOUBLE_EQ(Meter(ControlIndices::kMLMeter)->mLevel, IMeterControl::kNoLevelDb);
}

}  // namespace
