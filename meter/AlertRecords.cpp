/*
 * Ties each alert, by its EAlert number, to the parameters that set it and to the bytes its active
 * flag takes in a history record. kAlertSpecs is the base: InitAlerts reads the defaults through
 * it, and AlertOfParam searches it to lead a changed parameter back to its alert, which
 * AlertGroupOfParam widens to a Min/Max pair. WriteAlertFlags chooses the gated alerts through
 * AlertsOfGating. No state is kept here; the callers own the trigger array.
 */
#include "meter/AlertRecords.h"

#include "meter/ParamIds.h"
#include "meter/ParameterTable.h"

namespace {
constexpr uint32_t kBelow = 0;
constexpr uint32_t kAbove = 1;
}  // namespace

// Row i belongs to EAlert value i, so the rows and the enum must keep the same order.
const AlertSpec kAlertSpecs[kNumAlerts] = {
    {kIL_Min_Mode, kBelow},     {kIL_Max_Mode, kAbove},     {kILDial_Min_Mode, kBelow},
    {kILDial_Max_Mode, kAbove}, {kSL_Min_Mode, kBelow},     {kSL_Max_Mode, kAbove},
    {kML_Min_Mode, kBelow},     {kML_Max_Mode, kAbove},     {kTP_Max_Mode, kAbove},
    {kPeak_Max_Mode, kAbove},   {kLRA_Min_Mode, kBelow},    {kLRADial_Min_Mode, kBelow},
    {kPLR_Min_Mode, kBelow},    {kPSR_Min_Mode, kBelow},    {kDialog_Min_Mode, kBelow},
};

void InitAlerts(AlertTrigger alerts[kNumAlerts]) {
  for (int i = 0; i < kNumAlerts; ++i) {
    AlertTrigger& a = alerts[i];
    const int mode = kAlertSpecs[i].modeParam;
    // Wipes settings and state alike, so it has to come before the settings are filled in.
    a = AlertTrigger{};
    a.mDirection = kAlertSpecs[i].direction;
    a.mMode = static_cast<uint32_t>(ParamIntFromValue(mode, ParamDefaultValue(mode)));
    a.mLevel = ParamDefaultValue(mode + 1);
    a.mPeriod = ParamDefaultValue(mode + 2);
  }
}

void ClearAlertStates(AlertTrigger alerts[kNumAlerts]) {
  for (int i = 0; i < kNumAlerts; ++i) alerts[i].Reset();
}

int AlertOfParam(int paramIdx) {
  for (int i = 0; i < kNumAlerts; ++i) {
    const int first = kAlertSpecs[i].modeParam;
    // kSL_Max_Mode + 2, a period, falls into row 5 and gives kAlertSLMax.
    if (paramIdx >= first && paramIdx < first + 3) return i;
  }
  return -1;
}

AlertGroup AlertGroupOfParam(int paramIdx) {
  // clang-format off
  static constexpr AlertGroup kPairs[] = {
      {kAlertILMin,     kAlertILMax},
      {kAlertILDialMin, kAlertILDialMax},
      {kAlertSLMin,     kAlertSLMax},
      {kAlertMLMin,     kAlertMLMax},
  };
  // clang-format on
  const int alert = AlertOfParam(paramIdx);
  if (alert < 0) return {-1, -1};
  for (const AlertGroup& pair : kPairs) {
    if (pair.first == alert || pair.second == alert) return pair;
  }
  return {alert, -1};
}

GatedAlerts AlertsOfGating(bool dialogue) {
  if (dialogue) return {kAlertILDialMin, kAlertILDialMax, kAlertLRADialMin};
  return {kAlertILMin, kAlertILMax, kAlertLRAMin};
}

// Under dialogue gating flags[0] shows the dialogue alert while flags[2] still shows the
// programme's; otherwise the two are equal and the dialogue-gated alerts appear in no byte.
void WriteAlertFlags(const AlertTrigger alerts[kNumAlerts], bool dialogue,
                     uint8_t flags[kNumAlerts]) {
  auto on = [&](int alert) -> uint8_t { return alerts[alert].mActive ? 1 : 0; };
  const GatedAlerts gated = AlertsOfGating(dialogue);
  flags[0] = on(gated.integratedMin);
  flags[1] = on(gated.integratedMax);
  flags[2] = on(kAlertILMin);
  flags[3] = on(kAlertILMax);
  flags[4] = on(kAlertSLMin);
  flags[5] = on(kAlertSLMax);
  flags[6] = on(kAlertMLMin);
  flags[7] = on(kAlertMLMax);
  flags[8] = on(kAlertTPMax);
  flags[9] = on(kAlertPeakMax);
  flags[10] = on(gated.rangeMin);
  flags[11] = on(kAlertLRAMin);
  flags[12] = on(kAlertPLRMin);
  flags[13] = on(kAlertPSRMin);
  flags[14] = on(kAlertDialogMin);
}
