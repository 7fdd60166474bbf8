// The parameter-change handler: its frame (the plug-in mutex, the re-entry flag, the editor's
// requests before and after the change, the latency report on the way out) and its routing: a
// setting of the meter goes to the meter, which puts it in effect (Meter::ApplySetting, its
// table of effects in meter/SettingEffects.h) and says what the editor must refresh; a setting
// of the editor and an editor command go to their row of the table below. The actions live
// beside the settings they apply: ViewSettings, MeterLevelSettings, KorvanelleCommands,
// LoudnessMatch, GraphActions, ColorSchemeCommands, KorvanelleExport.
#include <cmath>
#include <mutex>

#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"
#include "meter/ParameterTable.h"

bool Korvanelle::StoreSetting(int idx, double value) { return mController.StoreSetting(idx, value); }

bool Korvanelle::StoreParam(int idx) {
  const IParam* param = GetParam(idx);
  return param && StoreSetting(idx, param->mValue);
}

// The editor's settings and the editor commands, one row per index or run of indices with the
// same action. Editor settings without a row (the over levels 108 and 122) and the ids without
// a row (191, 192, 198, 203, 210, 211, 225) only pass through the handler's exit.
// clang-format off
const Korvanelle::IndexAction Korvanelle::kIndexActions[] = {
    {kGUIScale, kGUIScale, &Korvanelle::OnGUIScale},
    {kGUILayout, kGUILayout, &Korvanelle::OnGUILayout},
    {kToggleTooltips, kToggleTooltips, &Korvanelle::OnTooltips},
    {kDisplayMode, kSetupPage, &Korvanelle::OnSetupPage},
    {kGraph_Timescale, kGraph_Timescale, &Korvanelle::OnGraphTimescale},
    {kGraph_Scroll, kGraph_Scroll, &Korvanelle::OnGraphScroll},
    {kGraph_IL, kGraph_Store, &Korvanelle::OnGraphCurveFlag},
    {kDistribution_mode, kDistribution_mode, &Korvanelle::OnDistributionMode},
    {kGraph_PLR, kGraph_PSR, &Korvanelle::OnGraphCurveFlag},
    {kMaxVal_lm, kMinVal_lm, &Korvanelle::OnMeterLevel},
    {kScaleLabelMode_lm, kScaleLabelMode_lm, &Korvanelle::StoreAndRefresh},
    {kColor_MeterPeakLED_lmc, kColor_MeterSplit5_lmc, &Korvanelle::OnMeterColor},
    {kMaxVal_pk, kMinVal_pk, &Korvanelle::OnMeterLevel},
    {kScaleLabelMode_pk, kScaleLabelMode_pk, &Korvanelle::StoreAndRefresh},
    {kColor_MeterPeakLED_pkc, kColor_MeterSplit5_pkc, &Korvanelle::OnMeterColor},
    {kColor_RVC11, kColor_Text_Peakc, &Korvanelle::OnReadoutColor},
    {kCmdResetMeasurement, kCmdResetMeasurement, &Korvanelle::OnResetCommand},
    {kCmdExportCsv, kCmdPrepareLogExport, &Korvanelle::OnExportCommand},
    {kCmdSaveDefaultPreset, kCmdSaveDefaultPreset, &Korvanelle::OnSaveDefaultPreset},
    {kCmdMatchIL, kCmdMatchMLMax, &Korvanelle::OnLoudnessMatch},
    {kCmdResetAlertsIL, kCmdResetAlertsPeakMeter, &Korvanelle::OnAlertReset},
    {kCmdLoadReadoutColors, kCmdSaveReadoutColors, &Korvanelle::OnColorSchemeCommand},
    {kCmdDefaultReadoutColors, kCmdDefaultReadoutColors, &Korvanelle::OnDefaultReadoutColors},
    {kCmdLoadLmColors, kCmdDefaultPkColors, &Korvanelle::OnColorSchemeCommand},
    {kCmdSetMarker, kCmdClearMemory, &Korvanelle::OnMarkerOrMemory},
    {kCmdGraphMouseAction, kCmdGraphMouseAction, &Korvanelle::OnGraphMouseAction},
};
// clang-format on

const Korvanelle::IndexAction* Korvanelle::IndexActionOf(int index) {
  for (const IndexAction& row : kIndexActions) {
    if (index >= row.first && index <= row.last) return &row;
  }
  return nullptr;
}

EditorRefresh Korvanelle::RouteChange(int index) {
  if (index >= 0 && index < kNumParams && !IsEditorSetting(index))
    return mMeter.ApplySetting(index, GetParam(index)->mValue);
  if (const IndexAction* row = IndexActionOf(index)) (this->*row->action)(index);
  return EditorRefresh::kNone;
}

void Korvanelle::HandleParamChange(int index) {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  // A call made while an action runs (the editor handing back a value the action pushed) is
  // dropped: the action reads the value back itself.
  if (mInParamChange) return;
  mInParamChange = true;
  const IParam* param = index < kNumParams ? GetParam(index) : nullptr;
  // A value that is no number never reaches a setting: it keeps what it applied.
  const bool readable = index >= kNumParams || (param && std::isfinite(param->mValue));
  // Parameter changes come from the host's and the editor's thread, never from the audio
  // thread: requests left before the change apply first, and what the change asks of the
  // editor shows at once: the requests of a restart it made, then the refresh it asked for.
  ApplyEditorRequests(index);
  const EditorRefresh refresh = readable ? RouteChange(index) : EditorRefresh::kNone;
  ApplyEditorRequests();
  mController.ApplyRefresh(refresh);
  mInParamChange = false;
  UpdateLatencyForHost(mMeter.Latency());
}

void Korvanelle::ApplyAllParams() {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  EditorController::RefreshHold hold(mController);
  for (int i = 0; i < kNumParams; ++i) HandleParamChange(i);
}

double Korvanelle::SetParamFromPlug(int paramIdx, double value) {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  IParam* param = GetParam(paramIdx);
  if (!param) return value;
  param->SetFromNormalized(param->ToNormalized(value));
  if (IGraphics* editor = Editor()) editor->SetParamControlsFromPlug(paramIdx, param->mValue, false);
  return param->mValue;
}

double Korvanelle::PushParamValue(int paramIdx, double value) {
  // The caller applies the value itself: nothing comes back through the handler.
  const double taken = SetParamFromPlug(paramIdx, value);
  TellHostParamValue(paramIdx);
  return taken;
}

void Korvanelle::TellHostParamValue(int paramIdx) {
  if (const IParam* param = GetParam(paramIdx))
    NotifyHostParamValue(paramIdx, param->NormalizedValue());
}
