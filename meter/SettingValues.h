#pragma once
// The settings as applied: one value per parameter index, clamped to the parameter's range,
// ints, enums and colours (packed) stored exactly as whole numbers. A store holds the settings
// of one owner: the meter's (how it measures, alerts, exports) or the editor's (scale, layout,
// pages, the graph's view, the meters' levels and colours; IsEditorSetting). A value it does
// not own is never stored and reads as the parameter's default.
#include <array>

#include "meter/ParamIds.h"

class SettingValues {
 public:
  enum class Owner { kMeter, kEditor };

  // Every owned setting at its parameter's default.
  explicit SettingValues(Owner owner);

  // Whether this store holds the setting of paramIdx (outputs and unused parameters: never).
  bool Owns(int paramIdx) const;
  // Stores a parameter value: clamped, ints truncated, NaN as the default. True when the stored
  // value changed; false, storing nothing, for a setting of another owner.
  bool Store(int paramIdx, double value);

  double Value(int paramIdx) const {
    return paramIdx >= 0 && paramIdx < kNumParams ? mValues[static_cast<std::size_t>(paramIdx)]
                                                  : 0.0;
  }
  int Int(int paramIdx) const { return static_cast<int>(Value(paramIdx)); }

 private:
  Owner mOwner;
  std::array<double, kNumParams> mValues{};
};
