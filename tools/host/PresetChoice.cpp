#include "tools/host/PresetChoice.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>

namespace kvhost {

namespace {

bool SameCaseBlind(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The preset whose name `same` matches: the first match among the presets after the first,
// else the first preset when it matches. The first is the working preset, which a restored
// state names as it was saved, often after a factory preset: that preset is the one meant.
// Null when nothing matches, or when several later presets do and `onlyOne`.
const HostInstance::Preset* Named(const std::vector<HostInstance::Preset>& presets,
                                  const std::function<bool(const std::string&)>& same,
                                  bool onlyOne) {
  const HostInstance::Preset* found = nullptr;
  for (std::size_t i = 1; i < presets.size(); ++i) {
    if (!same(presets[i].name)) continue;
    if (!found) found = &presets[i];
    else if (onlyOne) return nullptr;
  }
  if (!found && same(presets.front().name)) found = &presets.front();
  return found;
}

}  // namespace

bool FindPreset(const std::vector<HostInstance::Preset>& presets, const std::string& which,
                long* index, std::string* error) {
  if (presets.empty()) {
    *error = "the module has no presets";
    return false;
  }
  // A name first: a preset may well be named with digits only. Then case-blind, as --set
  // finds a control, when that names one preset only.
  const HostInstance::Preset* named =
      Named(presets, [&](const std::string& name) { return name == which; }, false);
  if (!named)
    named = Named(presets, [&](const std::string& name) { return SameCaseBlind(name, which); }, true);
  if (named) {
    *index = named->index;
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
