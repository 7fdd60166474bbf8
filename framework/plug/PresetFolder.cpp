#include "framework/plug/PresetFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kvplug {

std::vector<std::string> ListPresetFiles(const std::string& folder, const std::string& dotExtension,
                                         std::size_t maxItems) {
  std::vector<std::string> names;
  if (folder.empty() || dotExtension.empty() || maxItems == 0) return names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return names;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    // The entry itself, not what a link points to: links are passed over.
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
    const std::string file = it->path().filename().string();
    if (file.size() <= dotExtension.size() ||
        file.compare(file.size() - dotExtension.size(), dotExtension.size(), dotExtension) != 0)
      continue;
    names.push_back(file.substr(0, file.size() - dotExtension.size()));
  }
  // std::string compares bytes as unsigned chars: the same order in every locale.
  std::sort(names.begin(), names.end());
  if (names.size() > maxItems) names.resize(maxItems);
  return names;
}

}  // namespace kvplug
