// The settings as the meter puts them in effect: the value stored, then its row of the setting
// effects carried out (SettingEffects.h).
#include <cstdio>
#include <mutex>

#include "meter/MeasurementSetup.h"
#include "meter/Meter.h"
#include "meter/ParameterTable.h"

EditorRefresh Meter::ApplySetting(int idx, double value) {
  const SettingEffectRow* row = SettingEffectOf(idx);
  if (!row || row->effect == SettingEffect::kIgnored) return EditorRefresh::kNone;
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  const bool changed = mSettings.Store(idx, value);
  switch (row->effect) {
    case SettingEffect::kIgnored:
    case SettingEffect::kStored:
      break;
    case SettingEffect::kPreGainChange:
      if (changed) ApplyPreGain(row->reason);
      break;
    case SettingEffect::kNewMeasurement:
      if (changed) ResetMeasurement(false, row->reason);
      break;
    case SettingEffect::kEngineSetup:
      if (changed) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "a change of %s", ParamSpecAt(idx)->name);
        StartMeasurement(kStartOnMeasurementSetup, reason);
      }
      break;
    case SettingEffect::kLimiterSetup:
      if (changed) ConfigureLimiter();
      UpdateLatency();
      break;
    case SettingEffect::kLatency:
      UpdateLatency();
      break;
    case SettingEffect::kAlertRestart: {
      // Mode, level and period of each record as their settings hold them now, whichever of
      // the three changed; the Min alert of a pair first.
      const AlertGroup group = AlertGroupOfParam(idx);
      RestartAlert(group.first);
      RestartAlert(group.second);
      break;
    }
    case SettingEffect::kAutoExport:
      RunAutoExport();
      break;
  }
  return row->refresh;
}

void Meter::SetPreGain(double gainDb, const char* reason) {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  mSettings.Store(kPreGain, gainDb);
  ApplyPreGain(reason);
}

void Meter::ApplyPreGain(const char* reason) {
  mPreGainLinear = kvmeter::PreGainOf(mSettings);
  ResetMeasurement(false, reason);
}
