// The "OUT:" automation outputs: the measurement written into eighteen host parameters, their
// hidden editor controls and the host, at the editor's idle time after each automation tick.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"
#include "framework/plug/IPlugBase.h"
#include "plugin/controller/EditorController.h"
#include "meter/LevelRules.h"

namespace {

using kvmeter::AmplitudeLevel;
using kvmeter::Round1;
using kvmeter::ShownPLR;
using kvmeter::Shown;


struct OutWrite {
  int param;
  int entry;  // in mControlIdx.mOutControlIdx
  double normalized;
};

}  // namespace

void EditorController::WriteOutputParams() { WriteOutputs(nullptr); }

void EditorController::WriteOutputParams(const MeterSnapshot& snapshot) { WriteOutputs(&snapshot); }

void EditorController::WriteOutputs(const MeterSnapshot* given) {
  OutWrite writes[ControlIndices::kNumOut];
  int count = 0;
  {
    // The measurement is read, and the parameters set, between two audio blocks.
    std::lock_guard<std::recursive_mutex> lock(mPlug.mPlugLock);
    const MeterSnapshot snapshot = given ? *given : mMeter.TakeSnapshot();
    if (!snapshot.engineReady) return;
    const LoudnessReadings& e = snapshot.readings;
    const AlertTrigger* alerts = snapshot.alerts;
    const double offset = snapshot.refOffset;
    const int peakMode = snapshot.truePeakMode;
    const bool peakModeKnown = peakMode == 0 || peakMode == 1;

    auto put = [&](int param, int entry, double v) {
      // A value that is not finite leaves its parameter as it was.
      if (!std::isfinite(v)) return;
      IParam* p = mPlug.GetParam(param);
      if (!p) return;
      p->mValue = std::clamp(v, p->mMin, p->mMax);
      writes[count++] = OutWrite{param, entry, p->ToNormalized(v)};
    };

    put(kOut_IL, 0, Shown(e.integrated.value) - offset);
    put(kOut_SL, 1, Shown(e.shortTerm.value) - offset);
    put(kOut_ML, 2, Shown(e.momentary.value) - offset);
    put(kOut_LRA, 3, Round1(e.range.value));
    put(kOut_PLR, 4, ShownPLR(e.plr));
    put(kOut_PSR, 5, Round1(e.psr));
    if (e.dialogue) {
      put(kOut_DialogPercentage, 6, e.dialogPercentage);
      put(kOut_DialogPresence, 7, e.dialogPresent ? 1.0 : 0.0);
    }
    if (peakModeKnown) {
      put(kOut_PeakTP, 8, AmplitudeLevel(peakMode == 1 ? e.truePeakSinceTick : e.samplePeakSinceTick));
    }
    put(kOut_SL_Max, 9, Shown(e.shortTermMax.value) - offset);
    put(kOut_ML_Max, 10, Shown(e.momentaryMax.value) - offset);
    put(kOut_LRA_Low, 11, Round1(e.rangeLow.value) - offset);
    put(kOut_LRA_High, 12, Round1(e.rangeHigh.value) - offset);
    if (peakModeKnown) {
      put(kOut_PeakTP_Max, 13, AmplitudeLevel(peakMode == 1 ? e.truePeakMax : e.samplePeakMax));
    }
    put(kOut_IL_Max_Alert, 14, alerts[kAlertILMax].mActive ? 1.0 : 0.0);
    put(kOut_SL_Max_Alert, 15, alerts[kAlertSLMax].mActive ? 1.0 : 0.0);
    put(kOut_ML_Max_Alert, 16, alerts[kAlertMLMax].mActive ? 1.0 : 0.0);
    if (peakModeKnown) {
      const AlertTrigger& a = alerts[peakMode == 1 ? kAlertTPMax : kAlertPeakMax];
      put(kOut_PeakTP_Max_Alert, 17, a.mActive ? 1.0 : 0.0);
    }
  }
  // Controls and host hear of the values outside the mutex: the host may take its own locks,
  // and must never wait on the audio thread through ours.
  IGraphics* editor = Editor();
  for (int i = 0; i < count; ++i) {
    const OutWrite& w = writes[i];
    if (editor && EditorControl(mControlIdx.mOutControlIdx[w.entry])) {
      editor->SetControlValueFromPlug(mControlIdx.mOutControlIdx[w.entry], w.normalized);
    }
    mPlug.NotifyHostParamValue(w.param, w.normalized);
  }
}
