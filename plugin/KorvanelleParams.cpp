// The parameter-change handler for the settings the meter core depends on.
#include <cmath>
#include <mutex>

#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"
#include "plugin/ParameterTable.h"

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
  switch (idx) {
    case kGUIScale: mGUIScaleIdx = iv; break;
    case kGUILayout: mGUILayout = iv; break;
    case kSync: mSync = iv; break;
    case kPlay: mPlay = iv; break;
    case kWriteAutomationData: mWriteAutomationData = iv; break;
    case kPreGain: mPreGain = value; break;
    case kDisplayMode: mDisplayMode = iv; break;
    case kSetupPage: mSetupPage = iv; break;
    case kGraph_Scroll: mGraphScroll = iv; break;
    case kChannelConfig: mChannelConfig = iv; break;
    case kChannelRouting: mChannelRouting = iv; break;
    case kUnitMode: mUnitMode = iv; break;
    case kPeak_Limit: mPeakLimit = value; break;
    case kGate_mode: mGateMode = iv; break;
    case kSL_IntWindow: mSLIntWindow = value; break;
    case kML_IntWindow: mMLIntWindow = value; break;
    case kWFilterMode: mWFilterMode = iv; break;
    case kWFilterLCFreq: mWFilterLCFreq = value; break;
    case kWFilterLCSlope: mWFilterLCSlope = iv; break;
    case kWFilterHCFreq: mWFilterHCFreq = value; break;
    case kWFilterHCSlope: mWFilterHCSlope = iv; break;
    case kTruePeak_mode: mTruePeakMode = iv; break;
    case kTimer_mode: mTimerMode = iv; break;
    case kAutoExportLogCSV: mAutoExportLogCSV = iv; break;
    case kEnableLimiter: mEnableLimiter = iv; break;
    default: break;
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
          mPreGainLinear = mPreGain > -144.0 ? std::exp(mPreGain * 0.11512925464970228) : 0.0;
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
