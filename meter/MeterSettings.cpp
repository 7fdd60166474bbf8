// The settings as the meter keeps them: every value by parameter index, the named members the
// measurement reads, and the alert records' modes, levels and periods.
#include <atomic>

#include "framework/plug/IParam.h"
#include "framework/plug/IPlugBase.h"
#include "meter/Meter.h"
#include "meter/ParameterTable.h"

namespace {

// The named setting members, each mirroring its parameter: ints hold the truncated value,
// doubles the clamped value.
struct SettingMember {
  int param;
  int Meter::*intMember;
  double Meter::*doubleMember;
};
constexpr SettingMember IntSetting(int param, int Meter::*member) { return {param, member, nullptr}; }
constexpr SettingMember DoubleSetting(int param, double Meter::*member) {
  return {param, nullptr, member};
}

constexpr SettingMember kSettingMembers[] = {
    IntSetting(kGUIScale, &Meter::mGUIScaleIdx),
    IntSetting(kGUILayout, &Meter::mGUILayout),
    IntSetting(kSync, &Meter::mSync),
    IntSetting(kPlay, &Meter::mPlay),
    IntSetting(kWriteAutomationData, &Meter::mWriteAutomationData),
    DoubleSetting(kPreGain, &Meter::mPreGain),
    IntSetting(kDisplayMode, &Meter::mDisplayMode),
    IntSetting(kSetupPage, &Meter::mSetupPage),
    IntSetting(kGraph_Scroll, &Meter::mGraphScroll),
    IntSetting(kChannelConfig, &Meter::mChannelConfig),
    IntSetting(kChannelRouting, &Meter::mChannelRouting),
    IntSetting(kUnitMode, &Meter::mUnitMode),
    DoubleSetting(kPeak_Limit, &Meter::mPeakLimit),
    IntSetting(kGate_mode, &Meter::mGateMode),
    DoubleSetting(kSL_IntWindow, &Meter::mSLIntWindow),
    DoubleSetting(kML_IntWindow, &Meter::mMLIntWindow),
    IntSetting(kWFilterMode, &Meter::mWFilterMode),
    DoubleSetting(kWFilterLCFreq, &Meter::mWFilterLCFreq),
    IntSetting(kWFilterLCSlope, &Meter::mWFilterLCSlope),
    DoubleSetting(kWFilterHCFreq, &Meter::mWFilterHCFreq),
    IntSetting(kWFilterHCSlope, &Meter::mWFilterHCSlope),
    IntSetting(kTruePeak_mode, &Meter::mTruePeakMode),
    IntSetting(kTimer_mode, &Meter::mTimerMode),
    IntSetting(kAutoExportLogCSV, &Meter::mAutoExportLogCSV),
    IntSetting(kEnableLimiter, &Meter::mEnableLimiter),
};

}  // namespace

void Meter::StoreSetting(int idx, double value) {
  const ParamSpec* entry = ParamSpecAt(idx);
  if (!entry || entry->kind == ParamSpec::kNone || entry->output) return;
  if (entry->kind == ParamSpec::kDouble) {
    value = ParamDoubleFromValue(idx, value);
  } else {
    value = ParamIntFromValue(idx, value);
  }
  mSettingValues[static_cast<std::size_t>(idx)] = value;
  const int iv = static_cast<int>(value);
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
  OnSettingStored(idx, value);
}

void Meter::FollowNewestRecord() {
  // The member and the parameter at once; the graph at the editor's next tick, the host at the
  // next refresh of the parameters.
  mGraphScroll = 1;
  mSettingValues[kGraph_Scroll] = 1.0;
  if (IParam* p = mPlug.GetParam(kGraph_Scroll)) p->mValue = 1.0;
  mEditorRequests.followNewest.store(true, std::memory_order_release);
}
