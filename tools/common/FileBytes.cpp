/*
 * Makes a reader that repeats pread until all n bytes are there, since one call may return fewer;
 * an end of file or an error gives false.
 */
#include "tools/common/FileBytes.h"

#include <unistd.h>

#include <cerrno>

namespace kvtool {

ReadAt ReaderOf(int fd) {
  return [fd](long long at, void* bytes, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t got = pread(fd, static_cast<char*>(bytes) + done, n - done,
                                static_cast<off_t>(at + static_cast<long long>(done)));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  };
}

}  // namespace kvtool
