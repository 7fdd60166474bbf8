// The settings as the meter applies them: every value by parameter index, and the alert
// records' modes, levels and periods.
#include "meter/Meter.h"

bool Meter::ApplySetting(int idx, double value) {
  if (!mSettings.Owns(idx)) return false;
  const bool changed = mSettings.Store(idx, value);
  if (const int alert = AlertOfParam(idx); alert >= 0) {
    AlertTrigger& a = mMeasurement.alerts[alert];
    const int offset = idx - kAlertSpecs[alert].modeParam;
    const double stored = mSettings.Value(idx);
    if (offset == 0) a.mMode = static_cast<uint32_t>(static_cast<int>(stored));
    if (offset == 1) a.mLevel = stored;
    if (offset == 2) a.mPeriod = stored;
  }
  return changed;
}
