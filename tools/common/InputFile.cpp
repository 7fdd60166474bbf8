/*
 * Reads a named file into memory under a size limit, checked once from the file's status before
 * reading and again as the bytes arrive. The opening is left to kvfiles; the whole read closes the
 * descriptor on every way out.
 */
#include "tools/common/InputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/RegularFile.h"

namespace kvtool {

int OpenRegularFile(const std::string& path, const std::string& what, std::string* error) {
  return kvfiles::OpenRegularFile(path, what, error);
}

bool ReadRegularFile(const std::string& path, const std::string& what, std::size_t maxBytes,
                     std::vector<std::uint8_t>* bytes, std::string* error) {
  const int fd = OpenRegularFile(path, what, error);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
    close(fd);
    *error = what + " " + path + " is larger than " + std::to_string(maxBytes >> 20) + " MB";
    return false;
  }
  bytes->clear();
  bytes->reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read " + what + " " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    // The file may have grown since fstat, so the limit is tested before each block is added and
    // bytes never holds more than maxBytes; on this failure it keeps what was read so far.
    if (bytes->size() + static_cast<std::size_t>(n) > maxBytes) {
      *error = what + " " + path + " is larger than " + std::to_string(maxBytes >> 20) + " MB";
      close(fd);
      return false;
    }
    bytes->insert(bytes->end(), buf, buf + n);
  }
  close(fd);
  return true;
}

}  // namespace kvtool
