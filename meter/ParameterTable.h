// The plug-in's parameter set as one constant table: index, names, kind, default, range,
// step, unit label, display texts, user-setting and output flags of every parameter. The
// parameter set-up and the plug-in's setting members both take their values from here.
#pragma once

#include "meter/ParamIds.h"

class IPlugBase;

struct ParamSpec {
  // Kinds as the parameter record numbers them; 0 for the two parameters never set up.
  enum Kind { kNone = 0, kInt = 2, kEnum = 3, kDouble = 4 };

  int index;
  const char* indexName;  // "kGUIScale"
  const char* name;       // display name, "" for the unused two
  int kind;
  double defaultValue;    // unused for colour parameters: see ParamDefaultValue
  double minValue;
  double maxValue;
  double step;            // 1 for int and enum parameters
  const char* label;      // unit label, "" for none
  const char* defaultColor;        // "#RRGGBB" for colour parameters, else nullptr
  const char* const* valueTexts;   // enum texts, value = position; nullptr for none
  int numValueTexts;
  const char* specialText;         // a double's text for the single value specialValue
  double specialValue;
  bool userSetting;                // stored in presets (one of the 110 settings keys)
  bool output;                     // an "OUT:" parameter: written by the meter only

  bool IsColor() const { return defaultColor != nullptr; }
};

extern const ParamSpec kParameterTable[kNumParams];

// The row of a parameter; an index outside 0..190 gives nullptr.
const ParamSpec* ParamSpecAt(int index);

// Whether the setting of a parameter is the editor's own (its scale and layout, tooltips, the
// view and set-up page, the history graph's view, the meters' levels, scale labels and colours,
// the readouts' colours) rather than the meter's; false for outputs and unused parameters.
bool IsEditorSetting(int index);

// The default of a parameter (the setting member's initial value); 0 outside the table.
double ParamDefaultValue(int index);

// An int, enum or colour setting member from a parameter value: NaN gives the default, the
// value is clamped to the parameter's range and truncated toward zero. Members used as table
// indices (channel configuration, routing, weighting, gate and timer mode) are set through
// this, so no value from a host, preset or state can index outside a table.
int ParamIntFromValue(int index, double value);

// A double setting member from a parameter value: NaN gives the default, the value is
// clamped to the parameter's range.
double ParamDoubleFromValue(int index, double value);

// Sets up every parameter of the plug-in base from the table (kinds, names, defaults,
// ranges, steps, labels, display texts). The base must hold kNumParams parameters; the two
// unused parameters stay as constructed. Returns false, changing nothing, when the base
// holds a different number.
bool InitParams(IPlugBase& plug);

// Clears the user-setting flag of every parameter and sets it on the settings-key rows.
bool MarkUserSettings(IPlugBase& plug);
