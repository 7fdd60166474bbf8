#include "tools/common/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "tools/common/TemporaryFiles.h"

namespace kvtool {

namespace {

std::string Reason(const std::string& what, const std::string& path) {
  return "cannot write " + what + " " + path + ": " + std::strerror(errno);
}

// A folder or a special file at the target, or a name that ends in "/".
bool CheckTargetKind(const std::string& path, const std::string& what, std::string* error) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    *error = what + " " + path + (S_ISDIR(st.st_mode) ? " is a folder" : " is no regular file");
    return false;
  }
  if (path.empty() || path.back() == '/') {
    *error = what + " " + path + " names a folder";
    return false;
  }
  return true;
}

}  // namespace

OutputFile::~OutputFile() {
  if (mFd >= 0) close(mFd);
  if (!mTemp.empty() && !mCommitted) unlink(mTemp.c_str());
  ReleaseTemporary(mSlot);
}

bool OutputFile::Create(const std::string& path, const std::string& what, std::string* error) {
  mPath = path;
  mWhat = what;
  if (!CheckTargetKind(path, what, error)) return false;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // A fresh name beside the target: renamed onto it, it stays in the same file system. Made
  // with O_EXCL and mode 0666, so the umask decides the permissions as for any new file.
  std::random_device seed;
  std::mt19937_64 random(seed() ^ static_cast<std::uint64_t>(getpid()));
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random()));
    const std::string temp = folder + "." + base + suffix;
    // Entered before the file exists, so that a signal at any moment finds it.
    mSlot = HoldTemporary(temp);
    if (mSlot < 0) break;
    mFd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (mFd >= 0) {
      mTemp = temp;
      return true;
    }
    const int failed = errno;
    ReleaseTemporary(mSlot);
    mSlot = -1;
    errno = failed;
    if (errno != EEXIST) break;
  }
  *error = Reason(what, path);
  return false;
}

std::string OutputFile::WritablePath() const {
  if (!mTemp.empty()) return mTemp;
  return mFd >= 0 ? "/proc/self/fd/" + std::to_string(mFd) : std::string();
}

bool OutputFile::Write(const void* data, std::size_t size, std::string* error) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(mFd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = Reason(mWhat, mPath);
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::Finish(std::string* error) {
  if (mFd >= 0) {
    const bool synced = fsync(mFd) == 0;
    const bool closed = close(mFd) == 0;
    mFd = -1;
    if (!synced || !closed) {
      *error = Reason(mWhat, mPath);
      return false;
    }
  }
  return true;
}

bool OutputFile::Commit(std::string* error) {
  if (!Finish(error)) return false;
  if (mTemp.empty() || rename(mTemp.c_str(), mPath.c_str()) != 0) {
    *error = Reason(mWhat, mPath);
    return false;
  }
  mCommitted = true;
  ReleaseTemporary(mSlot);
  mSlot = -1;
  return true;
}

bool CheckOutputTarget(const std::string& path, const std::string& what, std::string* error) {
  // A new file made beside the target as the real write makes it, and removed again: a
  // folder that is missing or that the user cannot write into gives the system's reason.
  OutputFile probe;
  return probe.Create(path, what, error);
}

bool WriteWhole(OutputFile* out, const std::string& path, const std::string& what,
                const std::vector<std::uint8_t>& bytes, std::string* error) {
  return out->Create(path, what, error) && out->Write(bytes.data(), bytes.size(), error) &&
         out->Finish(error);
}

bool ReplaceFileWith(const std::string& path, const std::string& what,
                     const std::vector<std::uint8_t>& bytes, std::string* error) {
  OutputFile out;
  return WriteWhole(&out, path, what, bytes, error) && out.Commit(error);
}

}  // namespace kvtool
