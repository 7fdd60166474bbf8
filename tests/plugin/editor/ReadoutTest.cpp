// The readout texts of the editor: value formatting, captions and units, and the refresh from
// the measurement. The meter's own editor is used, with the controls its layout records; where a
// known state is wanted the refresh is given a snapshot whose readings and display settings the
// test sets.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numbers>
#include <regex>
#include <string>

#include "controls/buttons/IBitmapControl_SVG1.h"
#include "controls/graph/IGraphControl.h"
#include "controls/meters/IMeterControl.h"
#include "controls/buttons/ITextControl_SVG1.h"
#include "framework/graphics/IGraphics.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::Buffers;
using metertest::MakeMeter;
using metertest::SetParam;
using metertest::TextIndex;

namespace {

// Puts known values into the meter and checks what reaches the editor's controls: strings, hidden
// flags, LED values and dirty marks. Readings come by two ways: audio run through the meter and
// then UpdateReadouts(true), or a snapshot copy whose fields a test overwrites before handing it
// to UpdateReadouts with a measuring flag and the host transport. A snapshot also carries display
// settings such as the reference offset, so parameters have to be set before it is taken. Loudness
// levels in the readings are 0.691 dB below what the readouts show, which is why values such as
// -20.691 appear where -20.0 is expected.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Fixture with a new stereo 48 kHz meter for each test, so a test may overwrite control indices or
// parameters without putting them back.
class ReadoutTest : public ::testing::Test {
 protected:
  // Runs once, before the first meter of the suite is made, so that the meters work with a
  // temporary settings folder.
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }

  // A failed ASSERT here keeps the test body from running, so the tests can use the editor and the
  // IL index without checking them again.
  void SetUp() override {
    k = MakeMeter(2, 48000.0);
    ASSERT_NE(k->Editor(), nullptr);
    ASSERT_GE(k->Controller().mControlIdx.mILValueControlIdx, 0);
  }

  // Null for an index without a control as well as for a control of another class; callers that
  // dereference the result rely on an index they know to be a text.
  ITextControl_SVG1* Text(int idx) const {
    return dynamic_cast<ITextControl_SVG1*>(k->Controller().EditorControl(idx));
  }
  // A missing text control gives a marker string that no expectation uses, so the comparison fails
  // with a readable message instead of a crash.
  std::string TextOf(int idx) const {
    const ITextControl_SVG1* t = Text(idx);
    return t ? t->mStr : std::string("<no text control>");
  }
  // An index without a control counts as not hidden.
  bool Hidden(int idx) const {
    const IControl* c = k->Controller().EditorControl(idx);
    return c && c->mHide;
  }
  // A text control of its own at the end of the editor's list.
  int AppendText(const char* text) {
    // Returns the index of the new control. None of the recorded layout indices refers to it, so a
    // test can format into it without touching the real readouts.
    return k->Editor()->AppendControl(
        new ITextControl_SVG1(k.get(), IRECT(0, 0, 40, 10), nullptr, text));
  }
  // The meter's snapshot as the idle refresh takes it, for the test to set readings in.
  MeterSnapshot Snap() const { return k->GetMeter().TakeSnapshot(); }

  std::unique_ptr<Korvanelle> k;
};

// The rows fix the order of the formatter's decisions. An invalid or non-finite value or offset
// gives "---"; then the raw value is held against the floor and gives "-inf" below it; only then
// is the offset subtracted, the result rounded and signed, and the unit added after a space. Minus
// infinity therefore reads "---" and not "-inf".
TEST_F(ReadoutTest, FormatsValueTexts) {
  struct Case {
    // The offset is subtracted, not added: -23.0 with an offset of -23.0 shows "+0.0", and -140.0
    // with an offset of 10.0 shows "-150.0".
    double value, offset, floor;
    bool valid;
    const char* unit;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {-23.4, 0.0, -143.9, false, nullptr, 1, "---"},
      {-144.0, 0.0, -143.9, true, nullptr, 1, "-inf"},
      {-143.3, 0.0, -143.9, true, nullptr, 1, "-143.3"},  // silent power is above the floor
      {-23.0, -23.0, -143.9, true, nullptr, 1, "+0.0"},
      {-0.0, 0.0, -143.9, true, nullptr, 1, "+0.0"},  // no "+-0.0" for a negative zero
      {-23.4, 0.0, -143.9, true, "Max", 1, "-23.4 Max"},
      {7.3, 0.0, -143.9, true, "PSR", 1, "+7.3 PSR"},
      {57.0, 0.0, 0.0, true, "", 0, "57 "},
      {57.4, 0.0, 0.0, true, nullptr, 0, "57"},
      {-0.7, 0.0, -143.9, true, nullptr, 1, "-0.7"},
      {12.25, 0.0, -143.9, true, nullptr, 2, "+12.25"},
      // The floor judges the value before the offset.
      {-150.0, -10.0, -143.9, true, nullptr, 1, "-inf"},
      {-140.0, 10.0, -143.9, true, nullptr, 1, "-150.0"},
      // The unit is text, never a format.
      {1.0, 0.0, -143.9, true, "%s%n", 1, "+1.0 %s%n"},
      // A value that is no number reads as not valid.
      {kNaN, 0.0, -143.9, true, nullptr, 1, "---"},
      {kInf, 0.0, -143.9, true, "Max", 1, "---"},
      {-kInf, 0.0, -143.9, true, nullptr, 1, "---"},
      {-23.0, kNaN, -143.9, true, nullptr, 1, "---"},
      {1e300, 0.0, -143.9, true, nullptr, 1, "---"},  // far too long for a readout
  };
  // One control serves all rows, so each row also has to replace the text the row before it left.
  const int idx = AppendText("start");
  for (const Case& c : cases) {
    k->Controller().FormatMeterValueText(idx, c.value, c.offset, c.floor, c.valid, c.unit,
                                         c.decimals);
    EXPECT_EQ(TextOf(idx), c.expected)
        << c.value << " - " << c.offset << " unit " << (c.unit ? c.unit : "null");
  }
}

// A text control may be marked for repaint only when its string really changes; a repeated refresh
// with equal readings would otherwise redraw every readout.
TEST_F(ReadoutTest, UnchangedTextMarksNothingDirty) {
  const int idx = AppendText("---");
  ITextControl_SVG1* t = Text(idx);
  t->mDirty = false;
  // True means that the text control was found, not that its text changed.
  EXPECT_TRUE(k->Controller().SetControlText(idx, "---"));
  EXPECT_FALSE(t->mDirty);
  // The reading differs from before but is invalid, so it formats to the "---" already shown and
  // the control stays unmarked. What counts is the resulting string, not the number.
  k->Controller().FormatMeterValueText(idx, -23.0, 0.0, -143.9, false, nullptr, 1);
  EXPECT_FALSE(t->mDirty);
  k->Controller().FormatMeterValueText(idx, -23.0, 0.0, -143.9, true, nullptr, 1);
  EXPECT_TRUE(t->mDirty);
  EXPECT_EQ(t->mStr, "-23.0");
  t->mDirty = false;
  k->Controller().FormatMeterValueText(idx, -23.0, 0.0, -143.9, true, nullptr, 1);
  EXPECT_FALSE(t->mDirty);

  // A steady measurement: a second refresh repaints no text.
  MeterSnapshot s = Snap();
  // -20.691 + 0.691 shows as -20.0, and the maximum of -144.0 as -143.3: two ordinary numbers that
  // have to format the same way twice.
  s.readings.shortTerm = {-20.691, true};
  s.readings.shortTermMax = {-144.0, true};
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  // The first refresh may change texts, so the marks are cleared after it and only the second
  // refresh is judged.
  for (int i = 0; i < k->Editor()->NControls(); ++i) k->Editor()->GetControl(i)->mDirty = false;
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  for (int i = 0; i < k->Editor()->NControls(); ++i) {
    // Only text controls are checked, since others, such as the history graph, are marked at every
    // refresh even when nothing changed.
    if (auto* text = dynamic_cast<ITextControl_SVG1*>(k->Editor()->GetControl(i))) {
      EXPECT_FALSE(text->mDirty) << "control " << i << " \"" << text->mStr << "\"";
    }
  }
}

TEST_F(ReadoutTest, IndicesOutsideTheListOrOfAnotherClassAreSkipped) {
  const int n = k->Editor()->NControls();
  // The SL bar is a real control of the editor but not a text, which tests the class check apart
  // from the range check.
  const int meter = k->Controller().mControlIdx.mMeterControlIdx[ControlIndices::kSLMeter];
  ASSERT_GE(meter, 0);
  // Below the list, one past its end, far past it, and a control of the wrong class. Setting a
  // text reports false for each, and formatting has no result to check, so it only has to return.
  for (int idx : {-1, n, n + 1000, meter}) {
    EXPECT_FALSE(k->Controller().SetControlText(idx, "x")) << idx;
    k->Controller().FormatMeterValueText(idx, 1.0, 0.0, -143.9, true, "dB", 1);
  }
  k->Controller().SetControlHidden(-1, true);
  k->Controller().SetControlHidden(n, true);
  EXPECT_EQ(k->Editor()->NControls(), n);

  // Every recorded index pointing nowhere: the refresh and the labels do nothing at all.
  ControlIndices none;
  k->Controller().mControlIdx = none;
  k->Controller().mGraphControlIdx = -1;
  k->Controller().UpdateUnitLabels();
  k->Controller().UpdateReadouts(true);
  k->Controller().UpdateMeterControls();
  // And every one pointing at a control of another class (the background image).
  const int bg = 0;
  // Walks the struct as a flat row of ints, so each member of ControlIndices must be an int or an
  // array of ints. A member of another type would be overwritten here with the bytes of an index.
  int* fields = reinterpret_cast<int*>(&k->Controller().mControlIdx);
  for (std::size_t i = 0; i < sizeof(ControlIndices) / sizeof(int); ++i) fields[i] = bg;
  k->Controller().mGraphControlIdx = bg;
  k->Controller().UpdateUnitLabels();
  k->Controller().UpdateReadouts(true);
  k->Controller().UpdateMeterControls();
  EXPECT_EQ(k->Editor()->NControls(), n);
}

// Each row sets five parameters and then reads all labels that depend on them. The unit mode alone
// does not settle the level unit: "LU" reads "LUFS" at a reference offset of 0 and "LU" at -23,
// and "LK" changes from "LKFS" to "LK" in the same way. The range is a difference of levels, so
// its unit stays "LU", "dB" or "LK" whatever the offset.
TEST_F(ReadoutTest, UnitLabelsFollowUnitsRangeModeAndGating) {
  struct Case {
    const char* unitMode;
    double refOffset;
    const char* peakMode;
    const char* rangeMode;
    const char* gating;
    const char* ilUnit;
    const char* rangeUnit;
    const char* peakUnit;
    const char* ilCaption;
    const char* mlCaption;
    const char* mlUnit;
    const char* rangeCaption;
    const char* peakCaption;
    bool dialogueShown;  // IL second value and dialogue panel shown, ML maximum hidden
    bool lowHighShown;
  };
  // Dialogue gating turns the ML block into the dialogue share in percent and adds "DIAL" to the
  // IL and range captions. The low and high levels belong to LRA alone, so the PLR and PSR rows
  // hide them under any gating.
  const Case cases[] = {
      {"LU", 0.0, "Peak", "LRA", "G10", "LUFS", "LU", "dBFS", "Integrated (IL)", "Momentary (ML)",
       "LUFS", "LRA", "Peak Max", false, true},
      {"LU", -23.0, "True Peak", "PLR", "Dial", "LU", "LU", "dBTP", "IL DIAL", "DIAL Percentage",
       "%", "PLR DIAL", "TruePeak Max", true, false},
      {"dB", 0.0, "Peak", "PSR", "Off", "dBFS", "dB", "dBFS", "Integrated (IL)", "Momentary (ML)",
       "dBFS", "PSR", "Peak Max", false, false},
      {"LK", 3.0, "True Peak", "LRA", "Dial", "LK", "LK", "dBTP", "IL DIAL", "DIAL Percentage", "%",
       "LRA DIAL", "TruePeak Max", true, true},
      {"LK", 0.0, "Peak", "PSR", "G8", "LKFS", "LK", "dBFS", "Integrated (IL)", "Momentary (ML)",
       "LKFS", "PSR", "Peak Max", false, false},
  };
  // A reference to the controller's own record, so it stays current while the parameters change.
  const ControlIndices& c = k->Controller().mControlIdx;
  for (const Case& t : cases) {
    // All five are set in every row, so no row depends on what the one before it left.
    SetParam(*k, kUnitMode, TextIndex(kUnitMode, t.unitMode));
    SetParam(*k, kRefOffset, t.refOffset);
    SetParam(*k, kTruePeak_mode, TextIndex(kTruePeak_mode, t.peakMode));
    SetParam(*k, kLRange_mode, TextIndex(kLRange_mode, t.rangeMode));
    SetParam(*k, kGate_mode, TextIndex(kGate_mode, t.gating));
    k->Controller().UpdateUnitLabels();
    // Names the row in a failure message, as many of the checks below compare against the same
    // words.
    const std::string what = std::string(t.unitMode) + " " + t.rangeMode + " " + t.gating;
    EXPECT_EQ(TextOf(c.mILUnitControlIdx), t.ilUnit) << what;
    EXPECT_EQ(TextOf(c.mSLUnitControlIdx), t.ilUnit) << what;
    EXPECT_EQ(TextOf(c.mMLUnitControlIdx), t.mlUnit) << what;
    EXPECT_EQ(TextOf(c.mRangeUnitControlIdx), t.rangeUnit) << what;
    EXPECT_EQ(TextOf(c.mPeakUnitControlIdx), t.peakUnit) << what;
    EXPECT_EQ(TextOf(c.mCeilingUnitControlIdx), t.peakUnit) << what;
    EXPECT_EQ(TextOf(c.mILCaptionControlIdx), t.ilCaption) << what;
    EXPECT_EQ(TextOf(c.mSLCaptionControlIdx), "Short Term (SL)") << what;
    EXPECT_EQ(TextOf(c.mMLCaptionControlIdx), t.mlCaption) << what;
    EXPECT_EQ(TextOf(c.mTimeCaptionControlIdx), "Time") << what;
    EXPECT_EQ(TextOf(c.mRangeCaptionControlIdx), t.rangeCaption) << what;
    EXPECT_EQ(TextOf(c.mPeakCaptionControlIdx), t.peakCaption) << what;
    EXPECT_EQ(Hidden(c.mILSubValueControlIdx), !t.dialogueShown) << what;
    EXPECT_EQ(Hidden(c.mDialogFrameControlIdx), !t.dialogueShown) << what;
    // The ML maximum has no meaning beside a percentage, so it is hidden exactly when the dialogue
    // panel is shown.
    EXPECT_EQ(Hidden(c.mMLMaxControlIdx), t.dialogueShown) << what;
    EXPECT_EQ(Hidden(c.mRangeLowControlIdx), !t.lowHighShown) << what;
    EXPECT_EQ(Hidden(c.mRangeHighControlIdx), !t.lowHighShown) << what;
  }
}

// Runs the whole path from audio to text. A steady tone has to give the same number in the
// integrated, short-term and momentary readouts and in their maxima.
TEST_F(ReadoutTest, EbuSineReadsMinus23InEveryLoudnessReadout) {
  metertest::SetEbuMode(*k);
  long t = 0;
  // Ten seconds are enough to fill the 3 s short-term window, the longest of the sliding ones.
  metertest::FeedSine(*k, 10.0, &t);
  k->Controller().UpdateReadouts(true);
  const ControlIndices& c = k->Controller().mControlIdx;
  EXPECT_EQ(TextOf(c.mILValueControlIdx), "-23.0");
  EXPECT_EQ(TextOf(c.mSLValueControlIdx), "-23.0");
  EXPECT_EQ(TextOf(c.mMLValueControlIdx), "-23.0");
  EXPECT_EQ(TextOf(c.mSLMaxControlIdx), "-23.0 Max");
  EXPECT_EQ(TextOf(c.mMLMaxControlIdx), "-23.0 Max");
  // The sample peak of the sine (its samples reach the crest at 48 kHz).
  EXPECT_EQ(TextOf(c.mPeakValueControlIdx), "-23.0");
  // A count of zero is written out, with the leading space that all alert counts carry.
  EXPECT_EQ(TextOf(c.mILAlertCountControlIdx), " 0");
}

// Separates three states that are easily mixed up: no measurement yet ("---"), a valid measurement
// of silence ("-143.3"), and a peak of zero ("-inf").
TEST_F(ReadoutTest, SilenceAndFreshMeasurement) {
  // Set explicitly, because the first IL check after the silence depends on a gate that rejects
  // silent blocks.
  SetParam(*k, kGate_mode, TextIndex(kGate_mode, "G10"));
  const ControlIndices& c = k->Controller().mControlIdx;
  k->Controller().UpdateReadouts(true);
  EXPECT_EQ(TextOf(c.mILValueControlIdx), "---");
  EXPECT_EQ(TextOf(c.mSLValueControlIdx), "---");
  EXPECT_EQ(TextOf(c.mMLValueControlIdx), "---");
  // The peak is valid from the start: no samples yet means a linear peak of 0, which has no finite
  // level in dB.
  EXPECT_EQ(TextOf(c.mPeakValueControlIdx), "-inf");

  Buffers b(2, 480);  // zeros
  // 400 blocks of 480 samples are 192000 samples, or 4 s at 48 kHz, more than the 3 s window, so
  // the short-term value becomes valid.
  for (int i = 0; i < 400; ++i) k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  k->Controller().UpdateReadouts(true);
  EXPECT_EQ(TextOf(c.mILValueControlIdx), "---");  // no block passed the gates
  // The engine's silent level of -144.0 plus 0.691 is -143.309. That lies above the floor of
  // -143.9, so it shows as a number and not as "-inf".
  EXPECT_EQ(TextOf(c.mSLValueControlIdx), "-143.3");
  EXPECT_EQ(TextOf(c.mMLValueControlIdx), "-143.3");
  EXPECT_EQ(TextOf(c.mPeakValueControlIdx), "-inf");

  // Without gating every block counts: silence is a valid, silent IL.
  SetParam(*k, kGate_mode, TextIndex(kGate_mode, "Off"));
  // One more second of silence, longer than the 400 ms of a gating block, so the ungated IL has
  // blocks to average.
  for (int i = 0; i < 100; ++i) k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  k->Controller().UpdateReadouts(true);
  EXPECT_EQ(TextOf(c.mILValueControlIdx), "-143.3");
}

// Follows one reading through the shift of 0.691, the reference offset and the rounding.
TEST_F(ReadoutTest, IntegratedLoudnessWithOffsetAndRounding) {
  const ControlIndices& c = k->Controller().mControlIdx;
  MeterSnapshot s = Snap();
  // Engine LUFS -23.741 shows -23.05: halves go up.
  s.readings.integrated = s.readings.programmeIntegrated = {-23.741, true};
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(c.mILValueControlIdx), "-23.0");

  SetParam(*k, kUnitMode, TextIndex(kUnitMode, "LU"));
  SetParam(*k, kRefOffset, -23.0);
  // The earlier snapshot is a copy and still holds the old offset, so a new one is needed after
  // the parameters change.
  s = Snap();  // with the offset just set
  ASSERT_DOUBLE_EQ(s.refOffset, -23.0);
  s.readings.integrated = s.readings.programmeIntegrated = {-23.691, true};  // shown -23.0
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  // -23.691 + 0.691 = -23.0, and minus the offset of -23.0 that is 0, shown with a plus sign.
  EXPECT_EQ(TextOf(c.mILValueControlIdx), "+0.0");
  EXPECT_EQ(TextOf(c.mILUnitControlIdx), "LU");
  SetParam(*k, kRefOffset, 0.0);
  // No refresh and no UpdateUnitLabels call stands between the parameter change and this check:
  // the change itself has to bring the label up to date.
  EXPECT_EQ(TextOf(c.mILUnitControlIdx), "LUFS");
}

// With dialogue gating the large IL value is the dialogue loudness and the small one the programme
// loudness. Each has its own validity, so one can show a number while the other shows "---".
TEST_F(ReadoutTest, DialogueGating) {
  SetParam(*k, kGate_mode, TextIndex(kGate_mode, "Dial"));
  k->Controller().UpdateUnitLabels();
  MeterSnapshot s = Snap();
  // The snapshot has to take the dialogue flag from the gate parameter; the readings set below
  // only make sense with it.
  ASSERT_TRUE(s.readings.dialogue);
  const ControlIndices& c = k->Controller().mControlIdx;
  // The programme gate holds blocks, the dialogue gate none yet: its share is known.
  s.readings.programmeIntegrated = {-20.691, true};
  s.readings.integrated = {-144.0, false};
  // A share is given although no dialogue is present yet. The ML readout still shows "---", so
  // presence decides and not the number.
  s.readings.dialogPercentage = 57.0;
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(c.mILValueControlIdx), "---");  // no speech block yet
  // -20.691 + 0.691 = -20.0, marked "IL" to tell it from the dialogue value above it.
  EXPECT_EQ(TextOf(c.mILSubValueControlIdx), "-20.0 IL");
  EXPECT_EQ(TextOf(c.mMLValueControlIdx), "---");

  s.readings.integrated = {-24.691, true};
  s.readings.dialogPresent = true;
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(c.mILValueControlIdx), "-24.0");
  EXPECT_EQ(TextOf(c.mMLValueControlIdx), "57 ");
  EXPECT_EQ(TextOf(c.mMLUnitControlIdx), "%");
  const auto* panel =
      dynamic_cast<IBitmapControl_SVG1*>(k->Controller().EditorControl(c.mDialogFrameControlIdx));
  ASSERT_NE(panel, nullptr);
  // The panel picture follows dialogPresent: 1.0 with dialogue, 0.0 without.
  EXPECT_DOUBLE_EQ(panel->mValue, 1.0);

  // The dialogue reading turning invalid again (a restarted measurement) clears the texts
  // it decides.
  s.readings.integrated = {-144.0, false};
  s.readings.dialogPresent = false;
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(c.mILValueControlIdx), "---");
  EXPECT_EQ(TextOf(c.mMLValueControlIdx), "---");
  EXPECT_DOUBLE_EQ(panel->mValue, 0.0);
}

// Each count readout adds the minimum and maximum alerts of its block and caps the sum at 999; the
// peak readout takes only the alert of the chosen peak mode.
TEST_F(ReadoutTest, AlertCountsAreCappedAt999) {
  const ControlIndices& c = k->Controller().mControlIdx;
  MeterSnapshot s = Snap();
  // 1000 + 234 = 1234, so the sum is capped and not just each part.
  s.alerts[kAlertILMax].mCount = 1000;
  s.alerts[kAlertILMin].mCount = 234;
  s.alerts[kAlertSLMax].mCount = 3;
  s.alerts[kAlertSLMin].mCount = 4;
  s.alerts[kAlertPeakMax].mCount = 12;
  s.alerts[kAlertTPMax].mCount = 2147483647;
  // Two counts of 2147483647 do not fit into an int when added. A wrapped sum would be negative
  // and slip under the cap.
  s.alerts[kAlertILDialMax].mCount = 2147483647;  // the sum must not overflow
  s.alerts[kAlertILDialMin].mCount = 2147483647;
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(c.mILAlertCountControlIdx), " 999");
  EXPECT_EQ(TextOf(c.mSLAlertCountControlIdx), " 7");
  // The true peak count is already at its largest here, so 12 shows that it is left out while the
  // sample peak is selected.
  EXPECT_EQ(TextOf(c.mPeakAlertCountControlIdx), " 12");
  s.truePeakMode = 1;
  s.gateMode = kGateDialog;  // the dialogue counts
  s.readings.dialogue = true;
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(c.mPeakAlertCountControlIdx), " 999");
  EXPECT_EQ(TextOf(c.mILAlertCountControlIdx), " 999");
}

// The range block shows one of three statistics with a second value beside it: PLR with the
// current PSR, PSR with its minimum, and LRA with the PSR or, under dialogue gating, the programme
// LRA.
TEST_F(ReadoutTest, RangeBlockByMode) {
  const ControlIndices& c = k->Controller().mControlIdx;
  struct Case {
    const char* mode;
    // PLR is a peak minus an integrated loudness, so the 0.691 is subtracted: 0.0 shows "-0.7" and
    // 12.3 shows "+11.6" (11.609). PSR is shown unshifted: 8.26 gives "+8.3".
    double plr, psr, psrMin;
    const char* value;
    const char* second;
  };
  MeterSnapshot s = Snap();
  s.readings.shortTerm = s.readings.shortTermMax = {-144.0, true};
  const Case cases[] = {
      {"PLR", -144.0, 0.0, 0.0, "-inf", "+0.0 PSR"},  // right after a reset
      {"PLR", 0.0, 8.26, 0.0, "-0.7", "+8.3 PSR"},
      {"PLR", 12.3, 8.26, 0.0, "+11.6", "+8.3 PSR"},
      {"PSR", 0.0, 9.04, 6.95, "+9.0", "+7.0 Min"},
  };
  for (const Case& t : cases) {
    // The snapshot's range mode uses the same numbering as the parameter, so the text lookup
    // serves for both.
    s.rangeMode = TextIndex(kLRange_mode, t.mode);
    s.readings.plr = t.plr;
    s.readings.psr = t.psr;
    s.readings.psrMin = t.psrMin;
    k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
    EXPECT_EQ(TextOf(c.mRangeValueControlIdx), t.value) << t.mode << " " << t.plr;
    EXPECT_EQ(TextOf(c.mRangeSubValueControlIdx), t.second) << t.mode << " " << t.plr;
  }

  // LRA: the statistics of the engine's gating; the levels take the reference offset.
  s.rangeMode = 0;
  s.readings.psr = 5.0;
  // Invalid statistics show "---" even though their value is 0.0, which would be a possible range.
  s.readings.range = s.readings.programmeRange = {0.0, false};
  s.readings.rangeLow = s.readings.programmeRangeLow = {0.0, false};
  s.readings.rangeHigh = s.readings.programmeRangeHigh = {0.0, false};
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(c.mRangeValueControlIdx), "---");
  EXPECT_EQ(TextOf(c.mRangeLowControlIdx), "---");
  s.readings.range = s.readings.programmeRange = {7.25, true};
  s.readings.rangeLow = s.readings.programmeRangeLow = {-30.04, true};
  s.readings.rangeHigh = s.readings.programmeRangeHigh = {-22.75, true};
  // The offset applies to the two levels only. -30.04 + 23.0 = -7.04 shows "-7.0", and -22.75 +
  // 23.0 = 0.25 shows "+0.3", while the range of 7.25 stays "+7.3". Neither level takes the 0.691
  // shift.
  s.refOffset = -23.0;
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(c.mRangeValueControlIdx), "+7.3");
  EXPECT_EQ(TextOf(c.mRangeLowControlIdx), "-7.0");
  EXPECT_EQ(TextOf(c.mRangeHighControlIdx), "+0.3");
  EXPECT_EQ(TextOf(c.mRangeSubValueControlIdx), "+5.0 PSR");

  // Dialogue gating: the dialogue LRA, with the programme LRA beside it.
  s.gateMode = kGateDialog;
  s.readings.dialogue = true;
  // Only the dialogue range changes. The programme range keeps its 7.25 from above, so the two
  // readouts show which field each one reads.
  s.readings.range = {4.0, true};
  s.readings.rangeLow = s.readings.rangeHigh = {0.0, true};
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(c.mRangeValueControlIdx), "+4.0");
  EXPECT_EQ(TextOf(c.mRangeSubValueControlIdx), "+7.3 LRA");
}

// Peaks are held as linear amplitudes and turned into dB for display; the mode selects which of
// the two is read.
TEST_F(ReadoutTest, PeakReadoutByMode) {
  const ControlIndices& c = k->Controller().mControlIdx;
  MeterSnapshot s = Snap();
  // The two peaks are set to different levels, -6.0 and -1.04 dB, so reading the wrong one would
  // show.
  s.readings.samplePeakMax = std::pow(10.0, -6.0 / 20.0);
  s.readings.truePeakMax = std::pow(10.0, -1.04 / 20.0);
  s.truePeakMode = 0;
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(c.mPeakValueControlIdx), "-6.0");
  s.truePeakMode = 1;
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(c.mPeakValueControlIdx), "-1.0");
  // A true peak may exceed full scale: 20 * log10(1.5) is about 3.52, shown "+3.5" and not limited
  // to 0.
  s.readings.truePeakMax = 1.5;
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(c.mPeakValueControlIdx), "+3.5");
}

// The second argument of UpdateReadouts says whether the meter is measuring. While it is false the
// timer keeps its last text.
TEST_F(ReadoutTest, ElapsedTimerFollowsOnlyWhileMeasuring) {
  const int idx = k->Controller().mControlIdx.mTimeValueControlIdx;
  MeterSnapshot s = Snap();
  s.timerMode = 0;
  // Hours, minutes, seconds and tenths, in that order.
  s.elapsed = ElapsedTimer{0, 1, 5, 5};
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(idx), " 00:01:05.5");
  s.elapsed = ElapsedTimer{12, 1, 7, 2};
  // The snapshot already holds a later time, so an unchanged text shows that the flag holds it
  // back. The next refresh, with the flag true, catches up at once.
  k->Controller().UpdateReadouts(s, false, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(idx), " 00:01:05.5");
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_EQ(TextOf(idx), " 12:01:07.2");
}

// The meter with a host transport at a chosen sample position.
class PositionedMeter : public Korvanelle {
 public:
  PositionedMeter() : Korvanelle(KorvanelleEditorBuild()) {}
  // Without a known position the info is left as the caller set it up, like a host that reports
  // none.
  void QueryTransportInfo(ITransportInfo* info) override {
    if (positionKnown) info->mSamplePos = position;
  }
  bool positionKnown = false;
  double position = 0.0;
};

// Uses a meter of its own, because the position comes in through the overridden transport query.
// Checks the text together with PositionClock, whose entries are seconds, minutes and hours in
// that order.
TEST_F(ReadoutTest, TimecodeTimerFromTheHostPosition) {
  auto m = std::make_unique<PositionedMeter>();
  m->SetChannelCounts(2, 2);
  m->SetSampleRate(44100.0);
  // Called after the channel counts and the rate are set. The assertion below makes sure that the
  // rate arrived, since every expected time is a position divided by it.
  m->Reset();
  ASSERT_DOUBLE_EQ(m->GetMeter().SampleRate(), 44100.0);
  SetParam(*m, kTimer_mode, TextIndex(kTimer_mode, "TimeCode"));
  const int idx = m->Controller().mControlIdx.mTimeValueControlIdx;
  auto text = [&] {
    return dynamic_cast<ITextControl_SVG1*>(m->Controller().EditorControl(idx))->mStr;
  };
  m->Controller().UpdateReadouts(true);
  EXPECT_EQ(text(), " 00:00:00.0");
  m->positionKnown = true;
  // 441000 / 44100 = 10 s. With a rate of 48000 it would be about 9.2 s, so this row also catches
  // a wrong rate.
  m->position = 441000.0;
  m->Controller().UpdateReadouts(true);
  EXPECT_EQ(text(), " 00:00:10.0");
  EXPECT_DOUBLE_EQ(m->Controller().PositionClock()[0], 10.0);
  // 26 h 3 min 4.5 s are 93784.5 s, or 4135896450 samples. That is more than a signed 32-bit
  // integer holds, so the position has to stay a double or a wider type.
  m->position = 44100.0 * (26.0 * 3600.0 + 3.0 * 60.0 + 4.5);  // the hours do not wrap
  m->Controller().UpdateReadouts(true);
  EXPECT_EQ(text(), " 26:03:04.5");
  EXPECT_DOUBLE_EQ(m->Controller().PositionClock()[1], 3.0);
  EXPECT_DOUBLE_EQ(m->Controller().PositionClock()[2], 26.0);
  // A position before the start gives zero in the text and in the clock, so the 26 hours from
  // above must not remain.
  m->position = -1.0;
  m->Controller().UpdateReadouts(true);
  EXPECT_EQ(text(), " 00:00:00.0");
  EXPECT_DOUBLE_EQ(m->Controller().PositionClock()[2], 0.0);
  m->position = kNaN;
  m->Controller().UpdateReadouts(true);
  EXPECT_EQ(text(), " 00:00:00.0");
}

// Only the form can be checked, as the time moves on during the test: a leading space, hours 00 to
// 23, minutes and seconds 00 to 59, and one decimal.
TEST_F(ReadoutTest, SystemTimerShowsTheTimeOfDay) {
  MeterSnapshot snapshot = Snap();
  snapshot.timerMode = 2;
  k->Controller().UpdateReadouts(snapshot, true, k->GetMeter().HostTransport());
  const std::string s = TextOf(k->Controller().mControlIdx.mTimeValueControlIdx);
  EXPECT_TRUE(std::regex_match(s, std::regex(" ([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\\.[0-9]")))
      << s;
}

// An LED takes one of three values here: 0 for off, 1/3 for an alert that has fired, and 2/3 for
// one that is armed and has not fired.
TEST_F(ReadoutTest, ReadoutLedsFollowTheirAlerts) {
  const ControlIndices& c = k->Controller().mControlIdx;
  auto led = [&](int idx) { return k->Controller().EditorControl(idx)->mValue; };
  MeterSnapshot s = Snap();
  // The SL and peak alerts are active in different modes, kAuto and kOn, and both have to light
  // the LED in the same way.
  s.alerts[kAlertSLMax].mMode = AlertTrigger::kAuto;
  s.alerts[kAlertSLMax].mActive = 1;
  s.alerts[kAlertPeakMax].mMode = AlertTrigger::kOn;
  s.alerts[kAlertPeakMax].mActive = 1;
  s.alerts[kAlertPSRMin].mMode = AlertTrigger::kAuto;
  s.alerts[kAlertILMin].mMode = AlertTrigger::kAuto;  // armed, but nothing valid yet
  // Selects PSR, so that the range LED follows the PSR alert.
  s.rangeMode = 2;
  s.readings.shortTerm = s.readings.shortTermMax = {-144.0, true};
  s.readings.momentary = s.readings.momentaryMax = {-144.0, true};
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_DOUBLE_EQ(led(c.mSLLedControlIdx), 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(led(c.mPeakLedControlIdx), 1.0 / 3.0);
  EXPECT_TRUE(k->Controller().Latched(kAlertPeakMax, s.alerts[kAlertPeakMax]));
  EXPECT_DOUBLE_EQ(led(c.mRangeLedControlIdx), 2.0 / 3.0);
  // An armed alert leaves its LED off while its reading is invalid. Once the integrated reading
  // becomes valid below, even at -144.0, the same alert gives 2/3.
  EXPECT_DOUBLE_EQ(led(c.mILLedControlIdx), 0.0);
  EXPECT_DOUBLE_EQ(led(c.mMLLedControlIdx), 0.0);
  s.readings.integrated = s.readings.programmeIntegrated = {-144.0, true};
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_DOUBLE_EQ(led(c.mILLedControlIdx), 2.0 / 3.0);
  // The history graph is marked for its repaint at every refresh.
  IControl* graph = k->Controller().EditorControl(k->Controller().mGraphControlIdx);
  ASSERT_NE(graph, nullptr);
  IControl* panel = k->Controller().EditorControl(c.mILPanelControlIdx);
  ASSERT_NE(panel, nullptr);
  // The same snapshot is used again, so no reading changes and the marks can only come from the
  // refresh itself.
  graph->mDirty = panel->mDirty = false;
  k->Controller().UpdateReadouts(s, true, k->GetMeter().HostTransport());
  EXPECT_TRUE(graph->mDirty);
  EXPECT_TRUE(panel->mDirty);
}

// Generates the German locale into a folder of this process when the system lacks it.
bool UseGermanLocale() {
  // On success the locale is in force for the whole process, so the caller has to set it back.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
  // Without the tool there is no way to build the locale, and the caller skips its test.
  if (access("/usr/bin/localedef", X_OK) != 0) return false;
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::string dir = "/tmp/kv-locale-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  metertest::Roots().roots.push_back(dir);
  const std::string cmd =
      "/usr/bin/localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  if (rc == -1 || !WIFEXITED(rc) || WEXITSTATUS(rc) > 1) return false;  // 1: warnings only
  // Has to come before the next setlocale call, because the C library looks in LOCPATH when it
  // loads a locale.
  setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

// A host may set a locale with a decimal comma for the whole process. The readouts must keep the
// point, so their formatting cannot rely on plain printf output.
TEST_F(ReadoutTest, NumbersUseAPointInAnyLocale) {
  if (!UseGermanLocale()) GTEST_SKIP() << "no German locale";
  char probe[16];
  // Without this check the test would pass without proving anything if the locale had no effect on
  // number output.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the locale is really in force
  const int idx = AppendText("");
  k->Controller().FormatMeterValueText(idx, -23.4, 0.0, -143.9, true, "Max", 1);
  EXPECT_EQ(TextOf(idx), "-23.4 Max");
  k->Controller().FormatMeterValueText(idx, 7.25, 0.0, -143.9, true, nullptr, 2);
  EXPECT_EQ(TextOf(idx), "+7.25");
  // The locale and the environment belong to the process, so later tests would inherit them. The
  // checks above do not end the test when they fail, so these lines still run.
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
}

// Applies a preset, then measures a known sine, so the result shows whether the preset's unit and
// reference offset reached the readout.
TEST_F(ReadoutTest, AnAppliedFactoryPresetMeasuresTheSineAsItsSettingsSay) {
  struct Case {
    int preset;
    const char* il;  // the IL readout after 10 s of the -23 dBFS sine
  };
  // The same sine reads -23.0 without an offset. By value minus offset, "+1.0" is what a reference
  // of -24 gives and "+0.0" what -23 gives.
  const Case cases[] = {{7, "-23.0"}, {8, "+1.0"}, {45, "-23.0"}, {46, "+0.0"}};
  for (const Case& c : cases) {
    // A new meter for each preset, hiding the fixture's own, so that neither settings nor measured
    // audio carry over from the row before.
    auto k = metertest::MakeMeter(2, 48000.0);
    SCOPED_TRACE(k->PresetNameAt(c.preset));
    // Applied before any audio, so the whole ten seconds are measured with the preset's settings.
    ASSERT_TRUE(k->ApplyPreset(c.preset, true));
    long t = 0;
    metertest::FeedSine(*k, 10.0, &t);
    k->Controller().UpdateReadouts(true);
    const auto* text = dynamic_cast<ITextControl_SVG1*>(
        k->Controller().EditorControl(k->Controller().mControlIdx.mILValueControlIdx));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->mStr, c.il);
  }
}

}  // namespace
