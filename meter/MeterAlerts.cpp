// The meter's alert records set up from their parameters.
#include <cmath>

#include "framework/plug/IParam.h"
#include "framework/plug/IPlugBase.h"
#include "meter/Meter.h"

void Meter::SetupAlert(int alert) {
  // Mode, level and period as their parameters hold them now, whichever of them changed; a
  // parameter that holds no number leaves its field as it was.
  const int modeParam = kAlertSpecs[alert].modeParam;
  for (int p = modeParam; p < modeParam + 3; ++p) {
    const IParam* param = mPlug.GetParam(p);
    if (param && std::isfinite(param->mValue)) StoreSetting(p, param->mValue);
  }
  AlertTrigger& a = mAlerts[alert];
  a.mMode = static_cast<uint32_t>(SettingInt(modeParam));
  a.mLevel = Setting(modeParam + 1);
  a.mPeriod = Setting(modeParam + 2);
  a.Reset();
}
