// The parameter-change handler for the settings the meter core depends on.
#include <cmath>
#include <mutex>

#include "dsp/LoudnessLevels.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"
#include "plugin/ParameterTable.h"

namespace {

// The named setting members the core reads, each mirroring its parameter: ints hold the
// truncated value, doubles the clamped value.
struct SettingMember {
  int param;
  int Korvanelle::*intMember;
  double Korvanelle::*doubleMember;
};
constexpr SettingMember IntSetting(int param, int Korvanelle::*member) { return {param, member, nullptr}; }
constexpr SettingMember DoubleSetting(int param, double Korvanelle::*member) {
  return {param, nullptr, member};
}

constexpr SettingMember kSettingMembers[] = {
    IntSetting(kGUIScale, &Korvanelle::mGUIScaleIdx),
    IntSetting(kGUILayout, &Korvanelle::mGUILayout),
    IntSetting(kSync, &Korvanelle::mSync),
    IntSetting(kPlay, &Korvanelle::mPlay),
    IntSetting(kWriteAutomationData, &Korvanelle::mWriteAutomationData),
    DoubleSetting(kPreGain, &Korvanelle::mPreGain),
    IntSetting(kDisplayMode, &Korvanelle::mDisplayMode),
    IntSetting(kSetupPage, &Korvanelle::mSetupPage),
    IntSetting(kGraph_Scroll, &Korvanelle::mGraphScroll),
    IntSetting(kChannelConfig, &Korvanelle::mChannelConfig),
    IntSetting(kChannelRouting, &Korvanelle::mChannelRouting),
    IntSetting(kUnitMode, &Korvanelle::mUnitMode),
    DoubleSetting(kPeak_Limit, &Korvanelle::mPeakLimit),
    IntSetting(kGate_mode, &Korvanelle::mGateMode),
    DoubleSetting(kSL_IntWindow, &Korvanelle::mSLIntWindow),
    DoubleSetting(kML_IntWindow, &Korvanelle::mMLIntWindow),
    IntSetting(kWFilterMode, &Korvanelle::mWFilterMode),
    DoubleSetting(kWFilterLCFreq, &Korvanelle::mWFilterLCFreq),
    IntSetting(kWFilterLCSlope, &Korvanelle::mWFilterLCSlope),
    DoubleSetting(kWFilterHCFreq, &Korvanelle::mWFilterHCFreq),
    IntSetting(kWFilterHCSlope, &Korvanelle::mWFilterHCSlope),
    IntSetting(kTruePeak_mode, &Korvanelle::mTruePeakMode),
    IntSetting(kTimer_mode, &Korvanelle::mTimerMode),
    IntSetting(kAutoExportLogCSV, &Korvanelle::mAutoExportLogCSV),
    IntSetting(kEnableLimiter, &Korvanelle::mEnableLimiter),
};

}  // namespace

void Korvanelle::StoreSetting(int idx, double value) {
  const ParamSpec* entry = ParamSpecAt(idx);
  if (!entry || entry->kind == ParamSpec::kNone || entry->output) return;
  if (entry->kind == ParamSpec::kDouble) {
    value = ParamDoubleFromValue(idx, value);
  } else {
    value = ParamIntFromValue(idx, value);
  }
  mSettingValues[static_cast<std::size_t>(idx)] = value;
  const int iv = static_cast<int>(value);
  if (entry->IsColor()) mColorRecords[static_cast<std::size_t>(idx)] = ColorRecord::FromPacked(iv);
  if (const int alert = AlertOfParam(idx); alert >= 0) {
    AlertTrigger& a = mAlerts[alert];
    const int offset = idx - kAlertSpecs[alert].modeParam;
    if (offset == 0) a.mMode = static_cast<uint32_t>(iv);
    if (offset == 1) a.mLevel = value;
    if (offset == 2) a.mPeriod = value;
  }
  for (const SettingMember& m : kSettingMembers) {
    if (m.param != idx) continue;
    if (m.intMember) this->*m.intMember = iv;
    if (m.doubleMember) this->*m.doubleMember = value;
    break;
  }
}

void Korvanelle::HandleParamChange(int paramIdx) {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  if (mInParamChange) return;
  mInParamChange = true;
  if (paramIdx >= kNumParams) {
    RunEditorCommand(paramIdx);
  } else if (const IParam* param = GetParam(paramIdx)) {
    const double oldPreGain = mPreGain;
    const int oldChannelConfig = mChannelConfig;
    const int oldTimerMode = mTimerMode;
    const double oldSetting = mSettingValues[static_cast<std::size_t>(paramIdx)];
    const int oldScale = mGUIScaleIdx;
    const int oldLayout = mGUILayout;
    StoreSetting(paramIdx, param->mValue);
    if (const int alert = AlertOfParam(paramIdx); alert >= 0) mAlerts[alert].ClearState();
    switch (paramIdx) {
      case kGUIScale:
      case kGUILayout:
        if (mGUIScaleIdx != oldScale || mGUILayout != oldLayout) {
          ApplyGUIScale();
          mResizePending = true;
          mResizeMode = paramIdx == kGUIScale ? 0 : 4;
        }
        break;
      case kPreGain:
        if (mPreGain != oldPreGain) {
          mPreGainLinear = kv::DbToGain(mPreGain);
          ResetMeasurement();
        }
        break;
      case kChannelConfig:
      case kTimer_mode:
        // Only a real change restarts: every state and preset read runs this handler for each
        // parameter, and an unchanged setting must not throw the measurement away.
        if (mChannelConfig != oldChannelConfig || mTimerMode != oldTimerMode) ResetMeasurement();
        break;
      case kGate_mode:
      case kSL_IntWindow:
      case kML_IntWindow:
      case kWFilterMode:
      case kWFilterLCFreq:
      case kWFilterLCSlope:
      case kWFilterHCFreq:
      case kWFilterHCSlope:
        // New windows, gating or weighting start every measurement of the engine again; the
        // same value read again from a state or preset keeps the measurement going.
        if (mSettingValues[static_cast<std::size_t>(paramIdx)] == oldSetting) break;
        if (mLoudnessEngine) mLoudnessEngine->Init(mSampleRate, mSLIntWindow, mMLIntWindow, mGateMode);
        SetupWeightingFilters();
        break;
      case kPeak_Limit:
      case kTruePeak_mode:
        // Resetting the limiter empties its delay: only for a new ceiling or peak mode.
        if (mSettingValues[static_cast<std::size_t>(paramIdx)] != oldSetting) {
          ConfigureLimiter();
          mPeakLimiter.Reset();
        }
        mLatency = mEnableLimiter ? static_cast<int>(mPeakLimiter.GetLatency()) : 0;
        break;
      case kEnableLimiter:
        mLatency = mEnableLimiter ? static_cast<int>(mPeakLimiter.GetLatency()) : 0;
        break;
      case kTrigger:
        RunAutoExport();
        break;
      case kToggleTooltips:
        if (IGraphics* editor = Editor()) {
          // Turning tooltips on needs mouse-over events; turning them off leaves those alone.
          editor->mEnableTooltips = param->mValue != 0.0;
          if (editor->mEnableTooltips) editor->mHandleMouseOver = true;
        }
        break;
      case kGraph_Scroll:
        ApplyGraphScroll();
        break;
      case kDisplayMode:
      case kSetup:
      case kSetupPage:
        ShowSetupPageControls();
        break;
      default:
        break;
    }
  }
  // Captions and units follow the unit, gating, range-mode, peak-mode and reference settings.
  switch (paramIdx) {
    case kUnitMode:
    case kGate_mode:
    case kLRange_mode:
    case kTruePeak_mode:
    case kRefOffset:
      UpdateUnitLabels();
      break;
    default:
      break;
  }
  mInParamChange = false;
  UpdateLatencyForHost(mLatency);
}

void Korvanelle::ApplyAllParams() {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  for (int i = 0; i < kNumParams; ++i) HandleParamChange(i);
}
