// The numeric readouts of the editor: the value texts, the timer, the alert counts and the readout LEDs from the measurement. Runs on the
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
#include "controls/buttons/ITextControl_SVG1.h"
#include "controls/graph/IGraphControl.h"
#include "framework/plug/IPlugStructs.h"
#include "framework/plug/IPlugBase.h"
#include "plugin/controller/EditorController.h"
#include "meter/LevelRules.h"

using kvmeter::AmplitudeLevel;
using kvmeter::Round1;
using kvmeter::Shown;
using kvmeter::ShownPLR;

namespace {

constexpr double kReadoutFloor = -143.9;  // below it a level reads "-inf"
constexpr int kMaxAlertCount = 999;
constexpr int kMaxDecimals = 6;
constexpr int kTextCapacity = 64;  // every readout text fits with room to spare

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

// What the refresh judges as valid, from the engine's readings.
struct Validity {
  bool integrator = false;  // the programme gate holds at least one block
  bool loudness = false;    // the gate of the gating in use holds at least one block
  bool range = false;       // the range statistics of the gating in use hold a block
  bool programmeRange = false;
  bool shortTerm = false;  // the short-term window has produced its first mean
  bool momentary = false;
};

Validity ValidityOf(const LoudnessReadings& e) {
  Validity v;
  v.integrator = e.programmeIntegrated.valid;
  v.loudness = e.integrated.valid;
  v.programmeRange = e.programmeRange.valid;
  v.range = e.range.valid;
  v.shortTerm = e.shortTerm.valid;
  v.momentary = e.momentary.valid;
  return v;
}

}  // namespace

bool EditorController::SetControlText(int controlIdx, const char* text) {
  auto* control = dynamic_cast<ITextControl_SVG1*>(EditorControl(controlIdx));
  if (!control) return false;
  control->SetText(text);
  return true;
}

void EditorController::SetControlHidden(int controlIdx, bool hidden) {
  if (IControl* control = EditorControl(controlIdx)) control->SetHidden(hidden);
}

void EditorController::FormatMeterValueText(int controlIdx, double value, double offset, double floor,
                                      bool valid, const char* unit, int decimals) {
  char text[kTextCapacity];
  FormatValue(text, kTextCapacity, value, offset, floor, valid, unit, decimals, mNoValueText);
  SetControlText(controlIdx, text);
}

void EditorController::ReadTimerTransport(ITransportInfo* info) {
  info->mTempo = 120.0;
  info->mSamplePos = info->mQuarterNotePos = -1.0;
  info->mLastBar = info->mCycleStart = info->mCycleEnd = -1.0;
  info->mNumerator = info->mDenominator = 4;
  info->mTransportIsRunning = info->mTransportLoopEnabled = false;
  mPlug.QueryTransportInfo(info);
}

namespace {

// What every step of the readout refresh reads: the plug-in, the meter's snapshot and its
// readings, the recorded indices, the validity of the results and the display settings.
struct ReadoutPass {
  EditorController& k;
  const MeterSnapshot& s;
  const LoudnessReadings& e;
  const ControlIndices& c;
  Validity valid;
  double refOffset;
  bool dialogue;
  int rangeMode;
};

// The timer's fields in the timer mode: elapsed measurement, the host's time code, or the time
// of day.
ElapsedTimer ReadTimer(EditorController& k, const MeterSnapshot& s) {
  ElapsedTimer timer;
  switch (s.timerMode) {
    case 0: timer = s.elapsed; break;
    case 1: {
      // The idle refresh asks the host before it takes the plug-in mutex; a direct call asks
      // here.
      ITransportInfo info;
      if (k.mIdleTransport) {
        info = *k.mIdleTransport;
      } else {
        k.ReadTimerTransport(&info);
      }
      // A position before the timeline's start, one that is no number, or no rate reads 0.
      if (!(info.mSamplePos >= 0.0) || !std::isfinite(info.mSamplePos) || !(k.mSampleRate > 0.0)) {
        std::fill(k.mPositionClock, k.mPositionClock + 3, 0.0);
      } else {
        const double seconds = info.mSamplePos / k.mSampleRate;
        const double hours = std::floor(seconds / 3600.0);
        const double minutes = std::floor((seconds - 3600.0 * hours) / 60.0);
        const double rest = seconds - 3600.0 * hours - 60.0 * minutes;
        k.mPositionClock[0] = rest;
        k.mPositionClock[1] = minutes;
        k.mPositionClock[2] = hours;
        timer = ElapsedTimerOf(k.mPositionClock);
      }
      break;
    }
    case 2: {
      const LocalTime now = ReadLocalTime();
      timer.hours = now.hour;
      timer.minutes = now.minute;
      timer.seconds = now.second;
      timer.tenths = Clamp(now.millisecond / 100, 0, 9);
      break;
    }
    default: break;
  }

  return timer;
}

// The IL value (the dialogue-gated loudness in dialogue gating, with the programme IL beside
// it) and its alert count.
void UpdateIntegratedReadout(const ReadoutPass& r) {
  EditorController& k = r.k;
  const LoudnessReadings& e = r.e;
  const ControlIndices& c = r.c;
  char text[kTextCapacity];
  k.FormatMeterValueText(c.mILValueControlIdx, Shown(e.integrated.value), r.refOffset,
                         kReadoutFloor, r.valid.loudness, nullptr, 1);
  if (r.dialogue) {
    k.FormatMeterValueText(c.mILSubValueControlIdx, Shown(e.programmeIntegrated.value),
                           r.refOffset, kReadoutFloor, r.valid.integrator, "IL", 1);
    if (auto* panel =
            dynamic_cast<IBitmapControl_SVG1*>(k.EditorControl(c.mDialogFrameControlIdx))) {
      panel->ApplyValueFromPlug(e.dialogPresent ? 1.0 : 0.0);
    }
  }
  if (auto* panel = dynamic_cast<IBitmapControl_SVG1*>(k.EditorControl(c.mILPanelControlIdx))) {
    panel->MarkDirty(true);
  }
  FormatAlertCount(text, kTextCapacity,
                   r.dialogue ? AlertCount(r.s.alerts[kAlertILDialMax], r.s.alerts[kAlertILDialMin])
                              : AlertCount(r.s.alerts[kAlertILMax], r.s.alerts[kAlertILMin]));
  k.SetControlText(c.mILAlertCountControlIdx, text);
}

// The short-term loudness, its maximum and alert count.
void UpdateShortTermReadout(const ReadoutPass& r) {
  EditorController& k = r.k;
  const LoudnessReadings& e = r.e;
  const ControlIndices& c = r.c;
  char text[kTextCapacity];
  k.FormatMeterValueText(c.mSLValueControlIdx, Shown(e.shortTerm.value), r.refOffset,
                         kReadoutFloor, r.valid.shortTerm, nullptr, 1);
  k.FormatMeterValueText(c.mSLMaxControlIdx, Shown(e.shortTermMax.value), r.refOffset,
                         kReadoutFloor, r.valid.shortTerm, "Max", 1);
  FormatAlertCount(text, kTextCapacity, AlertCount(r.s.alerts[kAlertSLMax], r.s.alerts[kAlertSLMin]));
  k.SetControlText(c.mSLAlertCountControlIdx, text);
}

// The momentary loudness and its maximum; in dialogue gating the share of speech blocks.
void UpdateMomentaryReadout(const ReadoutPass& r) {
  EditorController& k = r.k;
  const LoudnessReadings& e = r.e;
  const ControlIndices& c = r.c;
  if (!r.dialogue) {
    k.FormatMeterValueText(c.mMLValueControlIdx, Shown(e.momentary.value), r.refOffset,
                           kReadoutFloor, r.valid.momentary, nullptr, 1);
    k.FormatMeterValueText(c.mMLMaxControlIdx, Shown(e.momentaryMax.value), r.refOffset,
                           kReadoutFloor, r.valid.momentary, "Max", 1);
  } else {
    k.FormatMeterValueText(c.mMLValueControlIdx, e.dialogPercentage, 0.0, 0.0, r.valid.loudness,
                           "", 0);
  }
}

// The range block by range mode: PSR, PLR or the loudness range with its levels.
void UpdateRangeReadout(const ReadoutPass& r) {
  EditorController& k = r.k;
  const LoudnessReadings& e = r.e;
  const ControlIndices& c = r.c;
  switch (r.rangeMode) {
    case 2:
      k.FormatMeterValueText(c.mRangeValueControlIdx, Round1(e.psr), 0.0, kReadoutFloor,
                             r.valid.shortTerm, nullptr, 1);
      k.FormatMeterValueText(c.mRangeSubValueControlIdx, Round1(e.psrMin), 0.0, kReadoutFloor,
                             r.valid.shortTerm, "Min", 1);
      break;
    case 1:
      // PLR reads from the first refresh on: -inf right after a reset (-144), then the ratio.
      k.FormatMeterValueText(c.mRangeValueControlIdx, ShownPLR(e.plr), 0.0, kReadoutFloor, true,
                             nullptr, 1);
      k.FormatMeterValueText(c.mRangeSubValueControlIdx, Round1(e.psr), 0.0, kReadoutFloor,
                             r.valid.shortTerm, "PSR", 1);
      break;
    case 0: {
      k.FormatMeterValueText(c.mRangeValueControlIdx, Round1(e.range.value), 0.0, kReadoutFloor,
                             r.valid.range, nullptr, 1);
      k.FormatMeterValueText(c.mRangeLowControlIdx, Round1(e.rangeLow.value), r.refOffset,
                             kReadoutFloor, r.valid.range, nullptr, 1);
      k.FormatMeterValueText(c.mRangeHighControlIdx, Round1(e.rangeHigh.value), r.refOffset,
                             kReadoutFloor, r.valid.range, nullptr, 1);
      if (!r.dialogue) {
        k.FormatMeterValueText(c.mRangeSubValueControlIdx, Round1(e.psr), 0.0, kReadoutFloor,
                               r.valid.shortTerm, "PSR", 1);
      } else {
        // Dialogue gating shows the programme LRA beside the dialogue LRA.
        k.FormatMeterValueText(c.mRangeSubValueControlIdx, Round1(e.programmeRange.value), 0.0,
                               kReadoutFloor, r.valid.programmeRange, "LRA", 1);
      }
      break;
    }
    default: break;
  }
}

// The peak block: the peak reads from the first refresh on (silence: "-inf").
void UpdatePeakReadout(const ReadoutPass& r) {
  EditorController& k = r.k;
  const LoudnessReadings& e = r.e;
  const ControlIndices& c = r.c;
  char text[kTextCapacity];
  if (r.s.truePeakMode == 1) {
    k.FormatMeterValueText(c.mPeakValueControlIdx, AmplitudeLevel(e.truePeakMax), 0.0,
                           kReadoutFloor, true, nullptr, 1);
    FormatAlertCount(text, kTextCapacity, r.s.alerts[kAlertTPMax].mCount);
  } else {
    k.FormatMeterValueText(c.mPeakValueControlIdx, AmplitudeLevel(e.samplePeakMax), 0.0,
                           kReadoutFloor, true, nullptr, 1);
    FormatAlertCount(text, kTextCapacity, r.s.alerts[kAlertPeakMax].mCount);
  }
  k.SetControlText(c.mPeakAlertCountControlIdx, text);
}

// The readout LEDs, in the order IL, SL, ML, Range, Peak. Which alerts and whether they are
// armed come from the snapshot; an LED that shows a fired "On" alert latches the meter's own
// record, so the LEDs are given the records themselves.
void UpdateReadoutLeds(const ReadoutPass& r) {
  EditorController& k = r.k;
  const ControlIndices& c = r.c;
  auto armed = [&r](int a, int b) { return r.s.alerts[a].mMode > 0 || r.s.alerts[b].mMode > 0; };
  if (!r.dialogue) {
    k.SetAlertIndicator(c.mILLedControlIdx, &k.mAlerts[kAlertILMin], &k.mAlerts[kAlertILMax],
                        armed(kAlertILMin, kAlertILMax) && r.valid.loudness);
  } else {
    k.SetAlertIndicator(c.mILLedControlIdx, &k.mAlerts[kAlertILDialMin],
                        &k.mAlerts[kAlertILDialMax],
                        armed(kAlertILDialMin, kAlertILDialMax) && r.valid.loudness);
  }
  k.SetAlertIndicator(c.mSLLedControlIdx, &k.mAlerts[kAlertSLMin], &k.mAlerts[kAlertSLMax],
                      armed(kAlertSLMin, kAlertSLMax) && r.valid.shortTerm);
  if (!r.dialogue) {
    k.SetAlertIndicator(c.mMLLedControlIdx, &k.mAlerts[kAlertMLMin], &k.mAlerts[kAlertMLMax],
                        armed(kAlertMLMin, kAlertMLMax) && r.valid.momentary);
  } else {
    k.SetSingleAlertIndicator(c.mMLLedControlIdx, &k.mAlerts[kAlertDialogMin], r.valid.loudness);
  }
  switch (r.rangeMode) {
    case 1:
      k.SetSingleAlertIndicator(c.mRangeLedControlIdx, &k.mAlerts[kAlertPLRMin], r.valid.loudness);
      break;
    case 2:
      k.SetSingleAlertIndicator(c.mRangeLedControlIdx, &k.mAlerts[kAlertPSRMin], r.valid.shortTerm);
      break;
    case 0:
      k.SetSingleAlertIndicator(c.mRangeLedControlIdx,
                                &k.mAlerts[r.dialogue ? kAlertLRADialMin : kAlertLRAMin],
                                r.valid.range);
      break;
    default: break;
  }
  k.SetSingleAlertIndicator(c.mPeakLedControlIdx,
                            &k.mAlerts[r.s.truePeakMode == 1 ? kAlertTPMax : kAlertPeakMax], true);
}

}  // namespace

void EditorController::UpdateReadouts(bool measuring) { UpdateReadouts(TakeSnapshot(), measuring); }

void EditorController::UpdateReadouts(const MeterSnapshot& snapshot, bool measuring) {
  if (!snapshot.engineReady) return;
  const LoudnessReadings& readings = snapshot.readings;
  const ReadoutPass pass{*this,
                         snapshot,
                         readings,
                         mControlIdx,
                         ValidityOf(readings),
                         snapshot.refOffset,
                         snapshot.Dialogue(),
                         snapshot.rangeMode};
  const ElapsedTimer timer = ReadTimer(*this, snapshot);
  UpdateIntegratedReadout(pass);
  UpdateShortTermReadout(pass);
  UpdateMomentaryReadout(pass);
  // The time text follows only while measuring.
  if (measuring) {
    char text[kTextCapacity];
    std::snprintf(text, sizeof text, " %02d:%02d:%02d.%01d", timer.hours, timer.minutes,
                  timer.seconds, timer.tenths);
    SetControlText(mControlIdx.mTimeValueControlIdx, text);
  }
  UpdateRangeReadout(pass);
  UpdatePeakReadout(pass);
  UpdateReadoutLeds(pass);
  // The history graph repaints from the history at every refresh.
  if (auto* graph = dynamic_cast<IGraphControl*>(EditorControl(mGraphControlIdx))) {
    graph->MarkDirty(false);
  }
}
