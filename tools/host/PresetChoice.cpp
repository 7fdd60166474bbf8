#include "tools/host/PresetChoice.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace kvhost {

namespace {

bool SameCaseBlind(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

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
  // Then case-blind, as --set finds a control, when that names one preset only.
  const HostInstance::Preset* blind = nullptr;
  int blindMatches = 0;
  for (const HostInstance::Preset& p : presets) {
    if (SameCaseBlind(p.name, which)) {
      blind = &p;
      ++blindMatches;
    }
  }
  if (blindMatches == 1) {
    *index = blind->index;
    return true;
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
