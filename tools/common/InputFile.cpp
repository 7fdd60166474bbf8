#include "tools/common/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kvtool {

int OpenRegularFile(const std::string& path, const std::string& what, std::string* error) {
  // Without O_NONBLOCK opening a FIFO would wait for a writer; the type is then read from the
  // open descriptor itself, so nothing can swap the file between the test and the use.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot read " + what + " " + path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    close(fd);
    *error = what + " " + path + (folder ? " is a folder" : " is no regular file");
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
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
