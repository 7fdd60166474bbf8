// The numeric readouts of the editor: captions and unit texts from the settings, and the value
// texts, the timer, the alert counts and the readout LEDs from the measurement. Runs on the
// editor's thread; the idle refresh and the parameter-change handler hold the plug-in mutex
// around these calls, so nothing here locks.
//
// Every text goes through SetControlText: the control is looked up by its recorded index and
// must be a text control; its text is replaced (and the control marked dirty) only when it
// changed, so a steady readout costs neither a repaint nor an allocation. Numbers are written
// with std::to_chars, which ignores the process locale: the decimal point is always a point.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "controls/buttons/IBitmapControl_SVG1.h"
#include "controls/graph/IGraphControl.h"
#include "controls/buttons/ITextControl_SVG1.h"
#include "framework/plug/IPlugStructs.h"
#include "plugin/Korvanelle.h"
#include "plugin/LevelRules.h"
#include "plugin/ReadoutUnitTexts.h"

using kvmeter::AmplitudeLevel;
using kvmeter::PowerLevel;
using kvmeter::Round1;
using kvmeter::ShownPLR;
using kvmeter::Shown;

namespace {

constexpr double kReadoutFloor = -143.9;  // below it a level reads "-inf"
constexpr int kMaxAlertCount = 999;
constexpr int kMaxDecimals = 6;
constexpr int kTextCapacity = 64;   // every readout text fits with room to spare

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }


// Appends the text src to the buffer [*p, end), keeping room for the terminating zero; what
// does not fit is dropped.
void Append(char** p, char* end, const char* src) {
  while (*src && *p + 1 < end) *(*p)++ = *src++;
}

// The readout text of a measured value (see FormatMeterValueText) into buf; noValue is the
// text of a value that is not valid or not a number.
void FormatValue(char* buf, int size, double value, double offset, double floor, bool valid,
                 const char* unit, int decimals, const char* noValue) {
  char* p = buf;
  char* const end = buf + size;
  const double v = value - offset;
  if (!valid || !std::isfinite(value) || !std::isfinite(v)) {
    Append(&p, end, noValue);
  } else if (value < floor) {
    Append(&p, end, "-inf");
  } else {
    decimals = Clamp(decimals, 0, kMaxDecimals);
    const double shown = v == 0.0 ? 0.0 : v;  // no "-0" for a negative zero
    if (shown >= 0.0 && decimals > 0) Append(&p, end, "+");
    const std::to_chars_result r =
        std::to_chars(p, end - 1, shown, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) {
      // Only a number far outside every level's range can be too long for the buffer.
      p = buf;
      Append(&p, end, noValue);
    } else {
      p = r.ptr;
      if (unit) {
        Append(&p, end, " ");
        Append(&p, end, unit);
      }
    }
  }
  *p = '\0';
}

// " n": a leading blank and the alert count, 0 to 999.
void FormatAlertCount(char* buf, int size, std::int64_t count) {
  const std::int64_t n = std::clamp<std::int64_t>(count, 0, kMaxAlertCount);
  std::snprintf(buf, static_cast<std::size_t>(size), " %d", static_cast<int>(n));
}

std::int64_t AlertCount(const AlertTrigger& a, const AlertTrigger& b) {
  return static_cast<std::int64_t>(a.mCount) + static_cast<std::int64_t>(b.mCount);
}

bool RangeStatsValid(const LoudnessRangeStats& s) { return s.mFull != 0 || s.mBlockCount > 0; }

// What the refresh judges as valid, read once from the engine.
struct Validity {
  bool integrator = false;  // the integrator holds at least one block
  bool dialogue = false;    // the dialogue gate holds at least one speech block
  bool loudness = false;    // the one of the two that the engine's gating uses
  bool range = false;       // the range statistics of the engine's gating hold a block
  bool programmeRange = false;
  bool shortTerm = false;  // the short-term window has produced its first mean
  bool momentary = false;
};

Validity ReadValidity(const LoudnessEngine& e) {
  Validity v;
  v.integrator = e.mIntegrator.HoldsBlock();
  // The gate's ring position alone reads "empty" for one block each time the ring wraps;
  // HoldsBlock also counts a wrapped ring.
  v.dialogue = e.mDialogGate.HoldsBlock();
  if (e.mGateMode == kGateDialog) {
    v.loudness = v.dialogue;
  } else if (e.mGateMode <= kGateG10) {
    v.loudness = v.integrator;
  }
  v.programmeRange = RangeStatsValid(e.mRange);
  v.range = e.mGateMode == kGateDialog ? RangeStatsValid(e.mDialogRange) : v.programmeRange;
  v.shortTerm = e.mShortTerm.mValid == 1;
  v.momentary = e.mMomentary.mValid == 1;
  return v;
}

struct TimerFields {
  int h = 0, m = 0, s = 0, t = 0;
};

TimerFields FromClock(const double clock[3]) {
  const ElapsedTimer e = ElapsedTimerOf(clock);
  TimerFields f;
  f.h = e.hours;
  f.m = e.minutes;
  f.s = e.seconds;
  f.t = e.tenths;
  return f;
}

}  // namespace

bool Korvanelle::SetControlText(int controlIdx, const char* text) {
  auto* control = dynamic_cast<ITextControl_SVG1*>(EditorControl(controlIdx));
  if (!control) return false;
  control->SetText(text);
  return true;
}

void Korvanelle::SetControlHidden(int controlIdx, bool hidden) {
  if (IControl* control = EditorControl(controlIdx)) control->SetHidden(hidden);
}

void Korvanelle::FormatMeterValueText(int controlIdx, double value, double offset, double floor,
                                      bool valid, const char* unit, int decimals) {
  char text[kTextCapacity];
  FormatValue(text, kTextCapacity, value, offset, floor, valid, unit, decimals, mNoValueText);
  SetControlText(controlIdx, text);
}

void Korvanelle::UpdateUnitLabels() {
  const ControlIndices& c = mControlIdx;
  const ReadoutUnitTexts texts = ReadoutUnitTextsOf(*this);
  const char* loudnessUnit = texts.loudnessUnit;
  const char* peakUnit = texts.peakUnit;
  const bool dialogue = mGateMode == kGateDialog;
  const bool lraMode = std::clamp(static_cast<int>(mSettingValues[kLRange_mode]), 0, 2) == 0;

  SetControlText(c.mSLCaptionControlIdx, "Short Term (SL)");
  SetControlText(c.mTimeCaptionControlIdx, "Time");
  // The range caption names the dialogue statistics in dialogue gating.
  SetControlText(c.mRangeCaptionControlIdx, texts.rangeCaption);
  SetControlText(c.mPeakCaptionControlIdx, texts.peakCaption);
  SetControlText(c.mCeilingUnitControlIdx, peakUnit);
  SetControlText(c.mILUnitControlIdx, loudnessUnit);
  SetControlText(c.mSLUnitControlIdx, loudnessUnit);
  SetControlText(c.mRangeUnitControlIdx, texts.rangeUnit);
  SetControlText(c.mPeakUnitControlIdx, peakUnit);

  if (!dialogue) {
    SetControlText(c.mILCaptionControlIdx, "Integrated (IL)");
    SetControlHidden(c.mILSubValueControlIdx, true);
    SetControlText(c.mMLCaptionControlIdx, "Momentary (ML)");
    SetControlText(c.mMLUnitControlIdx, loudnessUnit);
    SetControlHidden(c.mMLMaxControlIdx, false);
    SetControlHidden(c.mDialogFrameControlIdx, true);
  } else {
    SetControlText(c.mILCaptionControlIdx, "IL DIAL");
    SetControlHidden(c.mILSubValueControlIdx, false);
    SetControlText(c.mMLCaptionControlIdx, "DIAL Percentage");
    SetControlText(c.mMLUnitControlIdx, "%");
    SetControlHidden(c.mMLMaxControlIdx, true);
    SetControlHidden(c.mDialogFrameControlIdx, false);
  }

  SetControlHidden(c.mRangeLowControlIdx, !lraMode);
  SetControlHidden(c.mRangeHighControlIdx, !lraMode);
}

void Korvanelle::ReadTimerTransport(ITransportInfo* info) {
  info->mTempo = 120.0;
  info->mSamplePos = info->mQuarterNotePos = -1.0;
  info->mLastBar = info->mCycleStart = info->mCycleEnd = -1.0;
  info->mNumerator = info->mDenominator = 4;
  info->mTransportIsRunning = info->mTransportLoopEnabled = false;
  QueryTransportInfo(info);
}

void Korvanelle::UpdateReadouts(bool measuring) {
  if (!mLoudnessEngine) return;
  const LoudnessEngine& e = *mLoudnessEngine;
  const ControlIndices& c = mControlIdx;
  const Validity valid = ReadValidity(e);
  const double refOffset = mSettingValues[kRefOffset];
  const bool dialogue = mGateMode == kGateDialog;
  const int rangeMode = static_cast<int>(mSettingValues[kLRange_mode]);
  char text[kTextCapacity];

  // 1. Timer.
  TimerFields timer;
  switch (mTimerMode) {
    case 0:
      timer = FromClock(mClock);
      break;
    case 1: {
      // The idle refresh asks the host before it takes the plug-in mutex; a direct call asks
      // here.
      ITransportInfo info;
      if (mIdleTransport) {
        info = *mIdleTransport;
      } else {
        ReadTimerTransport(&info);
      }
      // A position before the timeline's start, one that is no number, or no rate reads 0.
      if (!(info.mSamplePos >= 0.0) || !std::isfinite(info.mSamplePos) || !(mSampleRate > 0.0)) {
        std::fill(mPositionClock, mPositionClock + 3, 0.0);
      } else {
        const double seconds = info.mSamplePos / mSampleRate;
        const double hours = std::floor(seconds / 3600.0);
        const double minutes = std::floor((seconds - 3600.0 * hours) / 60.0);
        const double rest = seconds - 3600.0 * hours - 60.0 * minutes;
        mPositionClock[0] = rest;
        mPositionClock[1] = minutes;
        mPositionClock[2] = hours;
        timer = FromClock(mPositionClock);
      }
      break;
    }
    case 2: {
      const LocalTime now = ReadLocalTime();
      timer.h = now.hour;
      timer.m = now.minute;
      timer.s = now.second;
      timer.t = Clamp(now.millisecond / 100, 0, 9);
      break;
    }
    default:
      break;
  }

  // 2. IL value (the dialogue-gated loudness in dialogue gating, with the programme IL
  // beside it), 3. its alert count.
  const double ilValue = e.mGateMode == kGateDialog ? PowerLevel(e.mDialogGate.mGatedPower)
                                                    : Shown(e.mIntegrator.mIntegrated);
  FormatMeterValueText(c.mILValueControlIdx, ilValue, refOffset, kReadoutFloor, valid.loudness,
                       nullptr, 1);
  if (dialogue) {
    FormatMeterValueText(c.mILSubValueControlIdx, Shown(e.mIntegrator.mIntegrated), refOffset,
                         kReadoutFloor, valid.integrator, "IL", 1);
    if (auto* panel = dynamic_cast<IBitmapControl_SVG1*>(EditorControl(c.mDialogFrameControlIdx))) {
      panel->ApplyValueFromPlug(e.mDialogPresent ? 1.0 : 0.0);
    }
  }
  if (auto* panel = dynamic_cast<IBitmapControl_SVG1*>(EditorControl(c.mILPanelControlIdx))) {
    panel->MarkDirty(true);
  }
  FormatAlertCount(text, kTextCapacity,
                   dialogue ? AlertCount(mAlerts[kAlertILDialMax], mAlerts[kAlertILDialMin])
                            : AlertCount(mAlerts[kAlertILMax], mAlerts[kAlertILMin]));
  SetControlText(c.mILAlertCountControlIdx, text);

  // 4. to 6. Short-term loudness, its maximum and alert count.
  FormatMeterValueText(c.mSLValueControlIdx, PowerLevel(e.mShortTerm.mMeanPower), refOffset,
                       kReadoutFloor, valid.shortTerm, nullptr, 1);
  FormatMeterValueText(c.mSLMaxControlIdx, PowerLevel(e.mShortTerm.mMaxPower), refOffset,
                       kReadoutFloor, valid.shortTerm, "Max", 1);
  FormatAlertCount(text, kTextCapacity, AlertCount(mAlerts[kAlertSLMax], mAlerts[kAlertSLMin]));
  SetControlText(c.mSLAlertCountControlIdx, text);

  // 7. Momentary loudness and its maximum; in dialogue gating the share of speech blocks.
  if (!dialogue) {
    FormatMeterValueText(c.mMLValueControlIdx, PowerLevel(e.mMomentary.mMeanPower), refOffset,
                         kReadoutFloor, valid.momentary, nullptr, 1);
    FormatMeterValueText(c.mMLMaxControlIdx, PowerLevel(e.mMomentary.mMaxPower), refOffset,
                         kReadoutFloor, valid.momentary, "Max", 1);
  } else {
    const DialogGate& gate = e.mDialogGate;
    const double percentage =
        gate.mBlocksSeen != 0 ? static_cast<double>(gate.mSpeechBlocks) / gate.mBlocksSeen * 100.0
                              : 0.0;
    FormatMeterValueText(c.mMLValueControlIdx, percentage, 0.0, 0.0, valid.loudness, "", 0);
  }

  // 8. The time text follows only while measuring.
  if (measuring) {
    std::snprintf(text, sizeof text, " %02d:%02d:%02d.%01d", timer.h, timer.m, timer.s, timer.t);
    SetControlText(c.mTimeValueControlIdx, text);
  }

  // 9. Range block.
  switch (rangeMode) {
    case 2:
      FormatMeterValueText(c.mRangeValueControlIdx, Round1(e.mPSR), 0.0, kReadoutFloor,
                           valid.shortTerm, nullptr, 1);
      FormatMeterValueText(c.mRangeSubValueControlIdx, Round1(e.mPSRMin), 0.0, kReadoutFloor,
                           valid.shortTerm, "Min", 1);
      break;
    case 1:
      // PLR reads from the first refresh on: -inf right after a reset (-144), then the ratio.
      FormatMeterValueText(c.mRangeValueControlIdx, ShownPLR(e.mPLR), 0.0,
                           kReadoutFloor, true, nullptr, 1);
      FormatMeterValueText(c.mRangeSubValueControlIdx, Round1(e.mPSR), 0.0, kReadoutFloor,
                           valid.shortTerm, "PSR", 1);
      break;
    case 0: {
      const LoudnessRangeStats& stats = e.mGateMode == kGateDialog ? e.mDialogRange : e.mRange;
      FormatMeterValueText(c.mRangeValueControlIdx, Round1(stats.mRangeLU), 0.0, kReadoutFloor,
                           valid.range, nullptr, 1);
      FormatMeterValueText(c.mRangeLowControlIdx, Round1(stats.mLowLevel), refOffset, kReadoutFloor,
                           valid.range, nullptr, 1);
      FormatMeterValueText(c.mRangeHighControlIdx, Round1(stats.mHighLevel), refOffset,
                           kReadoutFloor, valid.range, nullptr, 1);
      if (!dialogue) {
        FormatMeterValueText(c.mRangeSubValueControlIdx, Round1(e.mPSR), 0.0, kReadoutFloor,
                             valid.shortTerm, "PSR", 1);
      } else {
        // Dialogue gating shows the programme LRA beside the dialogue LRA.
        FormatMeterValueText(c.mRangeSubValueControlIdx, Round1(e.mRange.mRangeLU), 0.0,
                             kReadoutFloor, valid.programmeRange, "LRA", 1);
      }
      break;
    }
    default:
      break;
  }

  // 10. Peak block: the peak reads from the first refresh on (silence: "-inf").
  if (mTruePeakMode == 1) {
    FormatMeterValueText(c.mPeakValueControlIdx,
                         AmplitudeLevel(e.LargestTruePeakHold()), 0.0, kReadoutFloor,
                         true, nullptr, 1);
    FormatAlertCount(text, kTextCapacity, mAlerts[kAlertTPMax].mCount);
  } else {
    FormatMeterValueText(c.mPeakValueControlIdx, AmplitudeLevel(e.mFramePeakMax), 0.0,
                         kReadoutFloor, true, nullptr, 1);
    FormatAlertCount(text, kTextCapacity, mAlerts[kAlertPeakMax].mCount);
  }
  SetControlText(c.mPeakAlertCountControlIdx, text);

  // 11. The readout LEDs, in the order IL, SL, ML, Range, Peak.
  auto armed = [this](int a, int b) { return mAlerts[a].mMode > 0 || mAlerts[b].mMode > 0; };
  if (!dialogue) {
    SetAlertIndicator(c.mILLedControlIdx, &mAlerts[kAlertILMin], &mAlerts[kAlertILMax],
                      armed(kAlertILMin, kAlertILMax) && valid.loudness);
  } else {
    SetAlertIndicator(c.mILLedControlIdx, &mAlerts[kAlertILDialMin], &mAlerts[kAlertILDialMax],
                      armed(kAlertILDialMin, kAlertILDialMax) && valid.loudness);
  }
  SetAlertIndicator(c.mSLLedControlIdx, &mAlerts[kAlertSLMin], &mAlerts[kAlertSLMax],
                    armed(kAlertSLMin, kAlertSLMax) && valid.shortTerm);
  if (!dialogue) {
    SetAlertIndicator(c.mMLLedControlIdx, &mAlerts[kAlertMLMin], &mAlerts[kAlertMLMax],
                      armed(kAlertMLMin, kAlertMLMax) && valid.momentary);
  } else {
    SetSingleAlertIndicator(c.mMLLedControlIdx, &mAlerts[kAlertDialogMin], valid.loudness);
  }
  switch (rangeMode) {
    case 1:
      SetSingleAlertIndicator(c.mRangeLedControlIdx, &mAlerts[kAlertPLRMin], valid.loudness);
      break;
    case 2:
      SetSingleAlertIndicator(c.mRangeLedControlIdx, &mAlerts[kAlertPSRMin], valid.shortTerm);
      break;
    case 0:
      SetSingleAlertIndicator(c.mRangeLedControlIdx,
                              &mAlerts[dialogue ? kAlertLRADialMin : kAlertLRAMin], valid.range);
      break;
    default:
      break;
  }
  SetSingleAlertIndicator(c.mPeakLedControlIdx,
                          &mAlerts[mTruePeakMode == 1 ? kAlertTPMax : kAlertPeakMax], true);

  // 12. The history graph repaints from the history at every refresh.
  if (auto* graph = dynamic_cast<IGraphControl*>(EditorControl(mGraphControlIdx))) {
    graph->MarkDirty(false);
  }
}
