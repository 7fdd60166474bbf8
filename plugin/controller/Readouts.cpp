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
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "controls/buttons/IBitmapControl_SVG1.h"
#include "controls/buttons/ITextControl_SVG1.h"
#include "controls/graph/IGraphControl.h"
#include "plugin/controller/EditorController.h"
#include "meter/AlertRecords.h"
#include "meter/HistoryTick.h"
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

namespace {

// What every step of the readout refresh reads: the controller, the meter's snapshot and its
// readings, the recorded indices, the validity of the results and the display settings.
struct ReadoutPass {
  EditorController& controller;
  const MeterSnapshot& s;
  const LoudnessReadings& e;
  const ControlIndices& c;
  Validity valid;
  double refOffset;
  bool dialogue;
  int rangeMode;
};

// The timer's fields in the timer mode: elapsed measurement, the host's time code (its
// position also kept as the readout's clock), or the time of day.
ElapsedTimer ReadTimer(const MeterSnapshot& s, const ITransportInfo& transport, double clock[3]) {
  ElapsedTimer timer;
  switch (s.timerMode) {
    case 0: timer = s.elapsed; break;
    case 1:
      PositionClockOf(transport.mSamplePos, s.sampleRate, clock);
      timer = ElapsedTimerOf(clock);
      break;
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
  EditorController& controller = r.controller;
  const LoudnessReadings& e = r.e;
  const ControlIndices& c = r.c;
  char text[kTextCapacity];
  controller.FormatMeterValueText(c.mILValueControlIdx, Shown(e.integrated.value), r.refOffset,
                         kReadoutFloor, r.valid.loudness, nullptr, 1);
  if (r.dialogue) {
    controller.FormatMeterValueText(c.mILSubValueControlIdx, Shown(e.programmeIntegrated.value),
                           r.refOffset, kReadoutFloor, r.valid.integrator, "IL", 1);
    if (auto* panel =
            dynamic_cast<IBitmapControl_SVG1*>(controller.EditorControl(c.mDialogFrameControlIdx))) {
      panel->ApplyValueFromPlug(e.dialogPresent ? 1.0 : 0.0);
    }
  }
  if (auto* panel = dynamic_cast<IBitmapControl_SVG1*>(controller.EditorControl(c.mILPanelControlIdx))) {
    panel->MarkDirty(true);
  }
  const GatedAlerts gated = AlertsOfGating(r.dialogue);
  FormatAlertCount(text, kTextCapacity,
                   AlertCount(r.s.alerts[gated.integratedMax], r.s.alerts[gated.integratedMin]));
  controller.SetControlText(c.mILAlertCountControlIdx, text);
}

// The short-term loudness, its maximum and alert count.
void UpdateShortTermReadout(const ReadoutPass& r) {
  EditorController& controller = r.controller;
  const LoudnessReadings& e = r.e;
  const ControlIndices& c = r.c;
  char text[kTextCapacity];
  controller.FormatMeterValueText(c.mSLValueControlIdx, Shown(e.shortTerm.value), r.refOffset,
                         kReadoutFloor, r.valid.shortTerm, nullptr, 1);
  controller.FormatMeterValueText(c.mSLMaxControlIdx, Shown(e.shortTermMax.value), r.refOffset,
                         kReadoutFloor, r.valid.shortTerm, "Max", 1);
  FormatAlertCount(text, kTextCapacity, AlertCount(r.s.alerts[kAlertSLMax], r.s.alerts[kAlertSLMin]));
  controller.SetControlText(c.mSLAlertCountControlIdx, text);
}

// The momentary loudness and its maximum; in dialogue gating the share of speech blocks.
void UpdateMomentaryReadout(const ReadoutPass& r) {
  EditorController& controller = r.controller;
  const LoudnessReadings& e = r.e;
  const ControlIndices& c = r.c;
  if (!r.dialogue) {
    controller.FormatMeterValueText(c.mMLValueControlIdx, Shown(e.momentary.value), r.refOffset,
                           kReadoutFloor, r.valid.momentary, nullptr, 1);
    controller.FormatMeterValueText(c.mMLMaxControlIdx, Shown(e.momentaryMax.value), r.refOffset,
                           kReadoutFloor, r.valid.momentary, "Max", 1);
  } else {
    controller.FormatMeterValueText(c.mMLValueControlIdx, e.dialogPercentage, 0.0, 0.0, r.valid.loudness,
                           "", 0);
  }
}

// The range block by range mode: PSR, PLR or the loudness range with its levels.
void UpdateRangeReadout(const ReadoutPass& r) {
  EditorController& controller = r.controller;
  const LoudnessReadings& e = r.e;
  const ControlIndices& c = r.c;
  switch (r.rangeMode) {
    case 2:
      controller.FormatMeterValueText(c.mRangeValueControlIdx, Round1(e.psr), 0.0, kReadoutFloor,
                             r.valid.shortTerm, nullptr, 1);
      controller.FormatMeterValueText(c.mRangeSubValueControlIdx, Round1(e.psrMin), 0.0, kReadoutFloor,
                             r.valid.shortTerm, "Min", 1);
      break;
    case 1:
      // PLR reads from the first refresh on: -inf right after a reset (-144), then the ratio.
      controller.FormatMeterValueText(c.mRangeValueControlIdx, ShownPLR(e.plr), 0.0, kReadoutFloor, true,
                             nullptr, 1);
      controller.FormatMeterValueText(c.mRangeSubValueControlIdx, Round1(e.psr), 0.0, kReadoutFloor,
                             r.valid.shortTerm, "PSR", 1);
      break;
    case 0: {
      controller.FormatMeterValueText(c.mRangeValueControlIdx, Round1(e.range.value), 0.0, kReadoutFloor,
                             r.valid.range, nullptr, 1);
      controller.FormatMeterValueText(c.mRangeLowControlIdx, Round1(e.rangeLow.value), r.refOffset,
                             kReadoutFloor, r.valid.range, nullptr, 1);
      controller.FormatMeterValueText(c.mRangeHighControlIdx, Round1(e.rangeHigh.value), r.refOffset,
                             kReadoutFloor, r.valid.range, nullptr, 1);
      if (!r.dialogue) {
        controller.FormatMeterValueText(c.mRangeSubValueControlIdx, Round1(e.psr), 0.0, kReadoutFloor,
                               r.valid.shortTerm, "PSR", 1);
      } else {
        // Dialogue gating shows the programme LRA beside the dialogue LRA.
        controller.FormatMeterValueText(c.mRangeSubValueControlIdx, Round1(e.programmeRange.value), 0.0,
                               kReadoutFloor, r.valid.programmeRange, "LRA", 1);
      }
      break;
    }
    default: break;
  }
}

// The peak block: the peak reads from the first refresh on (silence: "-inf").
void UpdatePeakReadout(const ReadoutPass& r) {
  EditorController& controller = r.controller;
  const LoudnessReadings& e = r.e;
  const ControlIndices& c = r.c;
  char text[kTextCapacity];
  if (r.s.truePeakMode == 1) {
    controller.FormatMeterValueText(c.mPeakValueControlIdx, AmplitudeLevel(e.truePeakMax), 0.0,
                           kReadoutFloor, true, nullptr, 1);
    FormatAlertCount(text, kTextCapacity, r.s.alerts[kAlertTPMax].mCount);
  } else {
    controller.FormatMeterValueText(c.mPeakValueControlIdx, AmplitudeLevel(e.samplePeakMax), 0.0,
                           kReadoutFloor, true, nullptr, 1);
    FormatAlertCount(text, kTextCapacity, r.s.alerts[kAlertPeakMax].mCount);
  }
  controller.SetControlText(c.mPeakAlertCountControlIdx, text);
}

// The readout LEDs, in the order IL, SL, ML, Range, Peak, from the snapshot's alert records:
// which alerts, whether they are armed and whether they fired.
void UpdateReadoutLeds(const ReadoutPass& r) {
  EditorController& controller = r.controller;
  const ControlIndices& c = r.c;
  const AlertTrigger* a = r.s.alerts;
  auto armed = [a](int x, int y) { return a[x].mMode > 0 || a[y].mMode > 0; };
  auto pair = [&](int led, int min, int max, bool valid) {
    controller.SetAlertIndicator(led, a[min], min, a[max], max, armed(min, max) && valid);
  };
  auto single = [&](int led, int alert, bool valid) {
    controller.SetSingleAlertIndicator(led, a[alert], alert, valid);
  };
  const GatedAlerts gated = AlertsOfGating(r.dialogue);
  pair(c.mILLedControlIdx, gated.integratedMin, gated.integratedMax, r.valid.loudness);
  pair(c.mSLLedControlIdx, kAlertSLMin, kAlertSLMax, r.valid.shortTerm);
  if (!r.dialogue) {
    pair(c.mMLLedControlIdx, kAlertMLMin, kAlertMLMax, r.valid.momentary);
  } else {
    single(c.mMLLedControlIdx, kAlertDialogMin, r.valid.loudness);
  }
  switch (r.rangeMode) {
    case 1: single(c.mRangeLedControlIdx, kAlertPLRMin, r.valid.loudness); break;
    case 2: single(c.mRangeLedControlIdx, kAlertPSRMin, r.valid.shortTerm); break;
    case 0: single(c.mRangeLedControlIdx, gated.rangeMin, r.valid.range); break;
    default: break;
  }
  single(c.mPeakLedControlIdx, r.s.truePeakMode == 1 ? kAlertTPMax : kAlertPeakMax, true);
}

}  // namespace

void EditorController::UpdateReadouts(bool measuring) {
  UpdateReadouts(mMeter.TakeSnapshot(), measuring, mMeter.HostTransport());
}

void EditorController::UpdateReadouts(const MeterSnapshot& snapshot, bool measuring,
                                      const ITransportInfo& transport) {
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
  const ElapsedTimer timer = ReadTimer(snapshot, transport, mPositionClock);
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
