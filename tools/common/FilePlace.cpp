/*
 * Identifies a path by stat, falling back to its folder when the path itself cannot be looked up,
 * so that two places can be compared field by field.
 */
#include "tools/common/FilePlace.h"

#include <sys/stat.h>

namespace kvtool {

FilePlace PlaceOf(const std::string& path) {
  FilePlace place;
  struct stat st {};
  if (!path.empty() && stat(path.c_str(), &st) == 0) {
    place.known = true;
    place.device = st.st_dev;
    place.inode = st.st_ino;
    return place;
  }
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  place.name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path ending in "/" leaves no name after the slash and stays unknown.
  if (place.name.empty() || stat(folder.c_str(), &st) != 0) return FilePlace{};
  place.known = true;
  place.device = st.st_dev;
  place.inode = st.st_ino;
  return place;
}

bool SamePlace(const FilePlace& a, const FilePlace& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode && a.name == b.name;
}

}  // namespace kvtool
