#pragma once
// Writing a file so that it is either the old file or the whole new one: the content goes into
// a temporary file in the same folder, which is flushed to the disk and then renamed over the
// old file. A crash or a failed write in the middle leaves the old file as it was.
#include <cstdio>
#include <functional>
#include <string>

namespace kvplug {

// Writes path through write (which gets the open temporary file and returns false on a
// failure of its own). True when the new file is in place; on false the old file (or its
// absence) is left and no temporary remains. The new file gets the mode a plain fopen would
// give it (0666 less the umask).
bool WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write);

}  // namespace kvplug
