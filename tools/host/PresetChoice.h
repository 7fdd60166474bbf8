// kvhost's --preset NAME|INDEX: the preset of the plug-in's list it names.
#pragma once

#include <string>
#include <vector>

#include "platform/hostdriver/HostDriver.h"

namespace kvhost {

// The index of the preset that `which` names: a preset of exactly that name (the first one),
// else the only preset of that name case-blind, else a whole number within the list. A name
// the working preset (the first) shares with a later preset names the later one: a restored
// state gives the working preset the name it was saved under, often a factory preset's. False, with a sentence in *error, for anything else.
bool FindPreset(const std::vector<HostInstance::Preset>& presets, const std::string& which,
                long* index, std::string* error);

}  // namespace kvhost
