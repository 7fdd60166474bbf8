// Bytes read from a file at given offsets, for the readers of container headers: a function,
// so that they can be tried on bytes held in memory as well.
#pragma once

#include <cstddef>
#include <functional>

namespace kvtool {

// Reads n bytes at offset `at`; false when they are not all there.
using ReadAt = std::function<bool(long long at, void* bytes, std::size_t n)>;

// Reads an open file (pread: its position is left where it is).
ReadAt ReaderOf(int fd);

}  // namespace kvtool
