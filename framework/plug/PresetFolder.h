#pragma once
// The user preset folder as the preset menu lists it.
#include <cstddef>
#include <string>
#include <vector>

namespace kvplug {

// The presets of folder: the names, without dotExtension (".kvp"), of the regular files
// whose names end in dotExtension (case-sensitive; not symbolic links, not folders, not a
// file named just ".kvp"), sorted by their bytes whatever the locale, at most maxItems of
// them (the first ones in that order). Empty for a folder that cannot be read.
// The menu builds each file's path back as folder + name + dotExtension.
std::vector<std::string> ListPresetFiles(const std::string& folder, const std::string& dotExtension,
                                         std::size_t maxItems);

}  // namespace kvplug
