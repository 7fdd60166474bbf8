// The bar meters, the range bar and the readout LEDs of the editor, from the meter's snapshot.
// An LED that shows a fired "On" alert latches it: the controller keeps the latch until the
// meter clears that alert's record (its reset count moves on), so the LED keeps showing what
// fired. Nothing here locks but the snapshot of a direct call.
//
// Every control is looked up by its recorded index and must be of the expected class; any
// other control at that index is left alone. A level that is not a number never reaches a
// meter: it is drawn as silence.
#include <cmath>

#include "controls/buttons/IBitmapControlExt.h"
#include "controls/meters/IDynaMeterControl.h"
#include "controls/meters/IMeterControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/controller/EditorController.h"
#include "meter/LevelRules.h"

using kvmeter::AmplitudeLevel;
using kvmeter::Shown;
using kvmeter::Round1;
using kvmeter::ShownPLR;

namespace {

constexpr double kSilenceDb = -144.0;

// LED values: frames 1 to 4 of the four-frame LED strip.
constexpr double kLedOff = 0.0;
constexpr double kLedFired = 1.0 / 3.0;  // an upper alert (or a single alert) has fired
constexpr double kLedArmed = 2.0 / 3.0;  // "Auto" and clear
constexpr double kLedLow = 1.0;          // the lower alert of a pair has fired

double Finite(double db) { return std::isfinite(db) ? db : kSilenceDb; }

bool IsOn(const AlertTrigger& a) { return a.mMode == AlertTrigger::kOn; }
bool IsAuto(const AlertTrigger& a) { return a.mMode == AlertTrigger::kAuto; }

// One loudness bar from a window's readings: level and maximum line, no marker.
void SetLoudnessMeter(IMeterControl* meter, const LoudnessReading& level,
                      const LoudnessReading& max, const AlertTrigger& maxAlert) {
  if (!meter) return;
  meter->SetLevels(Finite(Shown(level.value)), Finite(Shown(max.value)), kSilenceDb, false,
                   maxAlert.mActive != 0);
}

}  // namespace

void EditorController::UpdateMeterControls() { UpdateMeterControls(mMeter.TakeSnapshot()); }

void EditorController::UpdateMeterControls(const MeterSnapshot& snapshot) {
  const int* meters = mControlIdx.mMeterControlIdx;
  auto* sl = dynamic_cast<IMeterControl*>(EditorControl(meters[ControlIndices::kSLMeter]));
  if (!sl || !snapshot.engineReady) return;
  const LoudnessReadings& e = snapshot.readings;
  const AlertTrigger* alerts = snapshot.alerts;

  SetLoudnessMeter(sl, e.shortTerm, e.shortTermMax, alerts[kAlertSLMax]);
  SetLoudnessMeter(dynamic_cast<IMeterControl*>(EditorControl(meters[ControlIndices::kMLMeter])),
                   e.momentary, e.momentaryMax, alerts[kAlertMLMax]);

  // The range bar: the loudness range as a band, or PLR / PSR as a band around the maximum
  // short-term loudness. No reference offset applies to the bars.
  if (auto* bar =
          dynamic_cast<IDynaMeterControl*>(EditorControl(meters[ControlIndices::kRangeBar]))) {
    const int rangeMode = snapshot.rangeMode;
    double low = 0.0, high = 0.0, alertLevel = 0.0;
    bool known = true;
    switch (rangeMode) {
      case IDynaMeterControl::kModePLR:
        low = ShownPLR(e.plr);
        alertLevel = alerts[kAlertPLRMin].mLevel;
        break;
      case IDynaMeterControl::kModePSR:
        low = Round1(e.psr);
        alertLevel = alerts[kAlertPSRMin].mLevel;
        break;
      case IDynaMeterControl::kModeRange:
        low = Round1(e.rangeLow.value);
        high = Round1(e.rangeHigh.value);
        break;
      default:
        known = false;
        break;
    }
    if (known) {
      bar->SetValues(Finite(low), Finite(high), Finite(alertLevel), Finite(Shown(e.shortTermMax.value)),
                     rangeMode, e.shortTerm.valid);
    }
  }

  // The ten channel peak meters with their hold markers; the over lamp lights while the armed
  // peak alert's level is exceeded by the channel's peak maximum.
  const AlertTrigger& peakAlert = alerts[snapshot.truePeakMode != 0 ? kAlertTPMax : kAlertPeakMax];
  const bool armed = peakAlert.mMode > 0;
  const double limit = peakAlert.mLevel;
  for (int k = 0; k < Meter::kNumChannels; ++k) {
    auto* meter =
        dynamic_cast<IMeterControl*>(EditorControl(meters[ControlIndices::kFirstPeakMeter + k]));
    if (!meter) continue;
    const ChannelPeakReading& b = e.channels[k];
    meter->SetLevels(Finite(AmplitudeLevel(b.level)), Finite(AmplitudeLevel(b.levelMax)),
                     Finite(AmplitudeLevel(b.held)), true,
                     armed && AmplitudeLevel(b.peakMax) > limit);
  }
}

bool EditorController::Latched(int alert, const AlertTrigger& record) const {
  const auto i = static_cast<std::size_t>(alert);
  return mLatched[i] && mLatchedAtReset[i] == record.mResets;
}

void EditorController::SetAlertIndicator(int controlIdx, const AlertTrigger& minAlert, int minIdx,
                                         const AlertTrigger& maxAlert, int maxIdx, bool enabled) {
  if (!dynamic_cast<IBitmapControlExt*>(EditorControl(controlIdx))) return;
  auto latch = [this](int alert, const AlertTrigger& record) {
    mLatched[static_cast<std::size_t>(alert)] = true;
    mLatchedAtReset[static_cast<std::size_t>(alert)] = record.mResets;
  };
  double led = kLedOff;
  if (!enabled) {
    led = kLedOff;
  } else if (Latched(minIdx, minAlert) || Latched(maxIdx, maxAlert)) {
    return;  // a latched alert freezes the LED until the record is cleared
  } else {
    bool latched = false;
    if (IsOn(maxAlert) && maxAlert.mActive) {
      latch(maxIdx, maxAlert);
      led = kLedFired;
      latched = true;
    }
    if (IsOn(minAlert) && minAlert.mActive) {
      // The lower alert wins over an upper alert fired at the same refresh.
      latch(minIdx, minAlert);
      led = kLedLow;
      latched = true;
    }
    if (!latched) {
      if (IsAuto(minAlert)) {
        if (IsAuto(maxAlert) && maxAlert.mActive) {
          led = kLedFired;
        } else {
          led = minAlert.mActive ? kLedLow : kLedArmed;
        }
      } else if (IsAuto(maxAlert)) {
        led = maxAlert.mActive ? kLedFired : kLedArmed;
      } else {
        led = kLedOff;
      }
    }
  }
  Editor()->SetControlValueFromPlug(controlIdx, led);
}

void EditorController::SetSingleAlertIndicator(int controlIdx, const AlertTrigger& alert,
                                               int alertIdx, bool valid) {
  if (!dynamic_cast<IBitmapControlExt*>(EditorControl(controlIdx))) return;
  double led = kLedOff;
  if (alert.mMode == AlertTrigger::kOff || !valid) {
    led = kLedOff;
  } else if (Latched(alertIdx, alert)) {
    return;
  } else if (IsAuto(alert)) {
    led = alert.mActive ? kLedFired : kLedArmed;
  } else if (IsOn(alert) && alert.mActive) {
    mLatched[static_cast<std::size_t>(alertIdx)] = true;
    mLatchedAtReset[static_cast<std::size_t>(alertIdx)] = alert.mResets;
    led = kLedFired;
  } else {
    // "On" and clear (for example right after the alert reset cleared a latched alert): off,
    // as the pair rule shows it, so that a reset LED does not keep showing a fired alert.
    led = kLedOff;
  }
  Editor()->SetControlValueFromPlug(controlIdx, led);
}
