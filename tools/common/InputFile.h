// Files a tool reads because the user named them: only regular files are opened (a folder, a
// FIFO or a device is refused with one line, and a FIFO never blocks the opening), and a file
// read whole must not be larger than its reader allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvtool {

// Opens a regular file for reading (kvfiles::OpenRegularFile); the descriptor, or -1 with a
// one-line reason in *error (`what` names the file's role, e.g. "state file").
int OpenRegularFile(const std::string& path, const std::string& what, std::string* error);

// Reads a regular file of at most maxBytes whole.
bool ReadRegularFile(const std::string& path, const std::string& what, std::size_t maxBytes,
                     std::vector<std::uint8_t>* bytes, std::string* error);

}  // namespace kvtool
