/*
 * Holds one owner's settings as doubles; each write is checked for ownership and normalised before
 * it is compared with the slot.
 */
#include "meter/SettingValues.h"

#include "meter/ParameterTable.h"

SettingValues::SettingValues(Owner owner) : mOwner(owner) {
  for (int i = 0; i < kNumParams; ++i) mValues[static_cast<std::size_t>(i)] = ParamDefaultValue(i);
  for (int i = 0; i < kNumParams; ++i) {
    if (Owns(i)) Store(i, ParamDefaultValue(i));
  }
}

bool SettingValues::Owns(int idx) const {
  const ParamSpec* entry = ParamSpecAt(idx);
  // IsEditorSetting is false for these too, so without this test the meter's store would claim
  // them.
  if (!entry || entry->kind == ParamSpec::kNone || entry->output) return false;
  return IsEditorSetting(idx) == (mOwner == Owner::kEditor);
}

bool SettingValues::Store(int idx, double value) {
  if (!Owns(idx)) return false;
  const double stored = ParamSpecAt(idx)->kind == ParamSpec::kDouble
                            ? ParamDoubleFromValue(idx, value)
                            : static_cast<double>(ParamIntFromValue(idx, value));
  double& slot = mValues[static_cast<std::size_t>(idx)];
  // Compared after clamping, so a value above the maximum is no change when the slot already holds
  // the maximum.
  const bool changed = slot != stored;
  slot = stored;
  return changed;
}
