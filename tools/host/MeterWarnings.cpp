/*
 * Picks two controls out of the list by name and hands their values to the shared setting checks,
 * keeping the non-empty answers in the order of the controls.
 */
#include "tools/host/MeterWarnings.h"

#include <cmath>

#include "tools/common/SettingWarnings.h"

namespace kvhost {

std::vector<std::string> MeterWarnings(const std::vector<ControlState>& controls,
                                       int fileChannels, double sampleRate) {
  std::vector<std::string> out;
  for (const ControlState& c : controls) {
    if (c.name == "Channel Config") {
      // Rounded rather than cut, so a plain value of 1.9999 still counts as 2.
      const std::string w =
          kvtool::ChannelConfigWarning(static_cast<int>(std::lround(c.plain)), fileChannels);
      if (!w.empty()) out.push_back(w);
    } else if (c.name == "Gating mode" && c.text == "Dial") {
      const std::string w = kvtool::DialogRateWarning(sampleRate);
      if (!w.empty()) out.push_back(w);
    }
  }
  return out;
}

}  // namespace kvhost
