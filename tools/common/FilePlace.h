// Where a name leads, so that two names of one file are told apart from two files: a file that
// is there by its device and inode (a hard link, or a symbolic link to it, leads to the same
// file), a name not there yet by its folder's device and inode and its name in that folder
// (".", ".." and linked folders resolved as the system resolves them when the file is made).
#pragma once

#include <sys/types.h>

#include <string>

namespace kvtool {

struct FilePlace {
  bool known = false;  // false when neither the file nor its folder can be looked at
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;    // the name in the folder for a file not there yet; empty for one that is
};

FilePlace PlaceOf(const std::string& path);

// Whether both are known and lead to one file.
bool SamePlace(const FilePlace& a, const FilePlace& b);

}  // namespace kvtool
