#include "tools/host/PresetChoice.h"

#include <cerrno>
#include <cstdlib>

namespace kvhost {

bool FindPreset(const std::vector<HostInstance::Preset>& presets, const std::string& which,
                long* index, std::string* error) {
  if (presets.empty()) {
    *error = "the module has no presets";
    return false;
  }
  // A name first: a preset may well be named with digits only.
  for (const HostInstance::Preset& p : presets) {
    if (p.name == which) {
      *index = p.index;
      return true;
    }
  }
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(which.c_str(), &end, 10);
  const bool number = !which.empty() && which.find_first_of(" \t\n") == std::string::npos &&
                      *end == '\0' && errno == 0;
  const long count = static_cast<long>(presets.size());
  if (number && n >= 0 && n < count) {
    *index = presets[static_cast<std::size_t>(n)].index;
    return true;
  }
  if (number)
    *error = "no preset number " + which + " (the presets are 0 to " + std::to_string(count - 1) +
             ", --list-presets lists them)";
  else
    *error = "no preset named '" + which + "' (--list-presets lists them)";
  return false;
}

}  // namespace kvhost
