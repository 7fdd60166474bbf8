// What kvhost knows of a module's host controls, and how a user's NAME=VALUE becomes one of
// them: names are matched exactly, else case-blind when that finds one control; a list
// control takes one of its texts, or a bare number only as an item index in its range; a
// numeric control takes a number, limited to its range with a warning. What is refused
// names the nearest valid names or values.
#pragma once

#include <string>
#include <vector>

namespace kvhost {

class HostInstance;

struct ControlDescription {
  long index = 0;  // the host's control number (1 is the master bypass)
  std::string name;
  int kind = 0;  // hostlib::ControlKind
  std::vector<std::string> items;  // list and on/off controls
  double minValue = 0.0;
  double maxValue = 0.0;
  double step = 0.0;
  double defaultPlain = 0.0;  // item index, whole number or value
  bool automatable = false;

  bool IsList() const { return !items.empty(); }
  bool IsWhole() const;  // discrete controls take whole numbers only
  // A whole number from 0 to 0xFFFFFF holds a colour, shown and taken as "#RRGGBB".
  bool IsColour() const { return IsColourControl(kind, minValue, maxValue); }
  static bool IsColourControl(int kind, double minValue, double maxValue);
  // The meter's measurement outputs ("OUT:..."): written by the plug-in, read by the host.
  bool IsOutput() const { return name.rfind("OUT:", 0) == 0; }
};

std::vector<ControlDescription> DescribeControls(const HostInstance& inst);

// A resolved NAME=VALUE: the control and the plain value to give it.
struct ControlSetting {
  long index = 0;
  std::string name;
  double plain = 0.0;
};

// Finds the control and the value NAME=VALUE asks for. False with a one-line reason in *error.
// A number beyond a numeric control's range is limited to it, with a line in *warning.
bool ResolveSetting(const std::vector<ControlDescription>& controls, const std::string& name,
                    const std::string& value, ControlSetting* setting, std::string* error,
                    std::string* warning);

// The control of that name (exact, else the only case-blind match); null when there is none.
const ControlDescription* FindControlNamed(const std::vector<ControlDescription>& controls,
                                           const std::string& name);

// A colour as "#RRGGBB".
std::string ColourText(double plain);

// A control's plain value as its text: the item, "#RRGGBB", the whole number, or the number.
std::string PlainText(const ControlDescription& c, double plain);

// One line per control: name, what it takes and its default, for --list-params.
std::string ListControls(const std::vector<ControlDescription>& controls);

}  // namespace kvhost
