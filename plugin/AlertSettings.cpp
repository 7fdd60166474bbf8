// The handler's action for the 45 alert parameters: the alert's record (or, for a measure with
// a Min and a Max alert, both records) takes mode, level and period from its parameters and
// starts afresh.
#include <cmath>
#include <initializer_list>

#include "plugin/Korvanelle.h"

namespace {

// The records one alert parameter sets up, the Min alert first; -1 for none. The PLR and PSR
// limits also place the graph's limit bands, so their changes end with the display refresh.
struct AlertGroup {
  int first;
  int second;
  bool refresh;
};

// clang-format off
constexpr AlertGroup kAlertGroups[] = {
    {kAlertILMin,     kAlertILMax,     false},
    {kAlertILDialMin, kAlertILDialMax, false},
    {kAlertSLMin,     kAlertSLMax,     false},
    {kAlertMLMin,     kAlertMLMax,     false},
    {kAlertTPMax,     -1,              false},
    {kAlertPeakMax,   -1,              false},
    {kAlertLRAMin,    -1,              false},
    {kAlertLRADialMin, -1,             false},
    {kAlertPLRMin,    -1,              true},
    {kAlertPSRMin,    -1,              true},
    {kAlertDialogMin, -1,              false},
};
// clang-format on

const AlertGroup* GroupOf(int alert) {
  for (const AlertGroup& g : kAlertGroups) {
    if (g.first == alert || g.second == alert) return &g;
  }
  return nullptr;
}

}  // namespace

void Korvanelle::OnAlertSetting(int index) {
  const AlertGroup* group = GroupOf(AlertOfParam(index));
  if (!group) return;
  for (int alert : {group->first, group->second}) {
    if (alert < 0) continue;
    // Mode, level and period as their parameters hold them now, whichever of them changed; a
    // parameter that holds no number leaves its setting as it was.
    const int modeParam = kAlertSpecs[alert].modeParam;
    for (int p = modeParam; p < modeParam + 3; ++p) {
      const IParam* param = GetParam(p);
      if (param && std::isfinite(param->mValue)) StoreSetting(p, param->mValue);
    }
    mMeter.RestartAlert(alert);
  }
  if (group->refresh) mController.ApplyDisplaySettings();
}
