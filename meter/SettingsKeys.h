// The user settings: the 110 parameters stored in presets, each with its settings key (the
// parameter's index name), its kind (2 int, 4 double) and the print format of its value.
#pragma once

inline constexpr int kNumSettingsKeys = 110;

struct SettingsKeyRow {
  const char* key;
  int paramIdx;
  int kind;
  const char* format;
};

extern const SettingsKeyRow SettingsKeyTable[kNumSettingsKeys];
