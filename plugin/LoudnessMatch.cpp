// The loudness match: "Match IL", "Match SL Max." and "Match ML Max." set the pre-gain so that
// the integrated, the maximum short-term or the maximum momentary loudness meets the loudness
// target, then restart the measurement, since everything measured so far had the old gain.
//
// The measured value and the target are both absolute loudness (the reference offset only
// moves what is shown), so the new pre-gain is target - (measured - preGain). Nothing happens
// unless the value to match is a valid measurement above -70 LUFS: silence measures -143.3,
// and matching it would raise the output by the whole pre-gain range.
#include "plugin/Korvanelle.h"
#include "meter/LevelRules.h"

namespace {

// The lowest loudness worth matching: the absolute gate of the loudness standard.
constexpr double kLowestMatchedLufs = -70.0;

struct Measured {
  bool valid = false;
  double lufs = 0.0;  // shown LUFS, to one decimal
};

// The button's name, as the restart of the measurement is reported.
const char* MatchName(int id) {
  switch (id) {
    case kCmdMatchIL: return "Match IL";
    case kCmdMatchSLMax: return "Match SL Max.";
    default: return "Match ML Max.";
  }
}

Measured MeasuredFor(int id, const LoudnessReadings& e) {
  Measured m;
  switch (id) {
    case kCmdMatchIL:
      m = {e.integrated.valid, kvmeter::Shown(e.integrated.value)};
      break;
    case kCmdMatchSLMax:
      m = {e.shortTermMax.valid, kvmeter::Shown(e.shortTermMax.value)};
      break;
    case kCmdMatchMLMax:
      // The momentary maximum is not matched under dialogue gating.
      if (!e.dialogue) m = {e.momentaryMax.valid, kvmeter::Shown(e.momentaryMax.value)};
      break;
    default:
      break;
  }
  return m;
}

}  // namespace

void Korvanelle::OnLoudnessMatch(int id) {
  // The buttons send on a click; the ids arriving any other way do nothing.
  if (!mController.UserGesture()) return;
  const MeterSnapshot snapshot = mMeter.TakeSnapshot();
  if (!snapshot.engineReady) return;
  const Measured m = MeasuredFor(id, snapshot.readings);
  if (!m.valid || !(m.lufs > kLowestMatchedLufs)) return;
  const double gain = mMeter.Setting(kLoudness_Target) - (m.lufs - mMeter.Setting(kPreGain));
  // The parameter clamps the gain into its range; the Pre-Gain box, the host and the
  // parameter take it, and the meter reads it back.
  mMeter.SetPreGain(PushParamValue(kPreGain, gain), MatchName(id));
}
