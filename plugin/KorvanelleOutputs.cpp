// The "OUT:" automation outputs: the measurement written into eighteen host parameters, their
// hidden editor controls and the host, at the editor's idle time after each automation tick.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"
#include "plugin/LevelRules.h"

namespace {

using kvmeter::AmplitudeLevel;
using kvmeter::PowerLevel;
using kvmeter::Round1;
using kvmeter::ShownPLR;
using kvmeter::Shown;


struct OutWrite {
  int param;
  int entry;  // in mControlIdx.mOutControlIdx
  double normalized;
};

}  // namespace

void Korvanelle::WriteOutputParams() {
  OutWrite writes[ControlIndices::kNumOut];
  int count = 0;
  {
    // The measurement is read, and the parameters set, between two audio blocks.
    std::lock_guard<std::recursive_mutex> lock(mPlugLock);
    if (!mLoudnessEngine) return;
    const LoudnessEngine& e = *mLoudnessEngine;
    const double offset = mSettingValues[kRefOffset];
    const uint32_t gate = e.mGateMode;
    const int peakMode = mTruePeakMode;
    const bool peakModeKnown = peakMode == 0 || peakMode == 1;
    const bool gateKnown = gate <= kGateDialog;
    const LoudnessRangeStats& range = gate == kGateDialog ? e.mDialogRange : e.mRange;

    auto put = [&](int param, int entry, double v) {
      // A value that is not finite leaves its parameter as it was.
      if (!std::isfinite(v)) return;
      IParam* p = GetParam(param);
      if (!p) return;
      p->mValue = std::clamp(v, p->mMin, p->mMax);
      writes[count++] = OutWrite{param, entry, p->ToNormalized(v)};
    };

    double il = -144.0;
    if (gate == kGateDialog) {
      il = PowerLevel(e.mDialogGate.mGatedPower);
    } else if (gateKnown) {
      il = Shown(e.mIntegrator.mIntegrated);
    }
    put(kOut_IL, 0, il - offset);
    put(kOut_SL, 1, PowerLevel(e.mShortTerm.mMeanPower) - offset);
    put(kOut_ML, 2, PowerLevel(e.mMomentary.mMeanPower) - offset);
    put(kOut_LRA, 3, gateKnown ? Round1(range.mRangeLU) : 0.0);
    put(kOut_PLR, 4, ShownPLR(e.mPLR));
    put(kOut_PSR, 5, Round1(e.mPSR));
    if (mGateMode == kGateDialog) {
      put(kOut_DialogPercentage, 6, e.mDialogGate.DialoguePercentage());
      put(kOut_DialogPresence, 7, e.mDialogPresent != 0 ? 1.0 : 0.0);
    }
    if (peakModeKnown) {
      put(kOut_PeakTP, 8,
          AmplitudeLevel(peakMode == 1 ? e.LargestTruePeakHoldOut()
                                     : e.mFramePeakMaxOut));
    }
    put(kOut_SL_Max, 9, PowerLevel(e.mShortTerm.mMaxPower) - offset);
    put(kOut_ML_Max, 10, PowerLevel(e.mMomentary.mMaxPower) - offset);
    put(kOut_LRA_Low, 11, (gateKnown ? Round1(range.mLowLevel) : -144.0) - offset);
    put(kOut_LRA_High, 12, (gateKnown ? Round1(range.mHighLevel) : -144.0) - offset);
    if (peakModeKnown) {
      put(kOut_PeakTP_Max, 13,
          AmplitudeLevel(peakMode == 1 ? e.LargestTruePeakHold() : e.mFramePeakMax));
    }
    put(kOut_IL_Max_Alert, 14, mAlerts[kAlertILMax].mActive ? 1.0 : 0.0);
    put(kOut_SL_Max_Alert, 15, mAlerts[kAlertSLMax].mActive ? 1.0 : 0.0);
    put(kOut_ML_Max_Alert, 16, mAlerts[kAlertMLMax].mActive ? 1.0 : 0.0);
    if (peakModeKnown) {
      const AlertTrigger& a = mAlerts[peakMode == 1 ? kAlertTPMax : kAlertPeakMax];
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
    NotifyHostParamValue(w.param, w.normalized);
  }
}
