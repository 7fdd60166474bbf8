/*
 * Opens a path first and judges the resulting descriptor afterwards, so the test and the later
 * reads concern the same file. The stream variant builds on the descriptor variant and passes its
 * message through unchanged. On success the caller owns the result and must close it.
 */
#include "platform/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kvfiles {

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "is no regular file (a FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is no regular file (a device)";
  if (S_ISSOCK(mode)) return "is no regular file (a socket)";
  return "is no regular file";
}

}  // namespace

int OpenRegularFile(const std::string& path, const std::string& what, std::string* why) {
  if (path.empty()) {
    if (why) *why = "no " + what + " named";
    return -1;
  }
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer. O_NOCTTY: a terminal in the
  // file's place must not become the process's controlling terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (why) *why = "cannot read " + what + " " + path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // close may overwrite errno, so the reason fstat failed is kept for the message.
    const int saved = errno;
    ::close(fd);
    if (why) *why = "cannot read " + what + " " + path + ": " + std::strerror(saved);
    return -1;
  }
  // open follows symbolic links, so a link to a regular file passes here.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (why) *why = what + " " + path + " " + KindOf(st.st_mode);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // O_NONBLOCK was needed only for the open; the other status flags are kept. A failed F_GETFL
  // gives -1, which must not be written back as flags.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::FILE* OpenRegularFileStream(const std::string& path, const std::string& what,
                                 std::string* why) {
  const int fd = OpenRegularFile(path, what, why);
  if (fd < 0) return nullptr;
  // On success the stream owns the descriptor and fclose closes it; on failure it is still ours to
  // close.
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    if (why) *why = "cannot read " + what + " " + path + ": " + std::strerror(errno);
    ::close(fd);
  }
  return f;
}

}  // namespace kvfiles
