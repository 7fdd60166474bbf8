#include "tools/common/OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "tools/common/TemporaryFiles.h"

namespace kvtool {

namespace {

// "." and 16 hexadecimal digits after the part of the target's name a hidden name keeps.
constexpr std::size_t kHiddenSuffix = 17;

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

// The folder as the system calls take it ("." for a bare name).
const char* FolderArg(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

// The longest file name the folder's file system takes.
std::size_t NameMax(const std::string& folder) {
  const long max = pathconf(FolderArg(folder), _PC_NAME_MAX);
  return max > 0 ? static_cast<std::size_t>(max) : NAME_MAX;
}

// Whether the name fits its folder's file system and the path the system's limit; errno set
// when it does not.
bool NameFits(const std::string& path, const std::string& folder, const std::string& base) {
  if (path.size() < PATH_MAX && base.size() <= NameMax(folder)) return true;
  errno = ENAMETOOLONG;
  return false;
}

// A fresh hidden name in the target's folder, within the longest name its file system takes:
// the dot, as much of the target's name as fits, a dot and 16 random hexadecimal digits.
std::string HiddenName(const std::string& folder, const std::string& base) {
  static std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(getpid()));
  const std::size_t max = NameMax(folder);
  const std::size_t kept = max > kHiddenSuffix + 1 ? max - kHiddenSuffix - 1 : 0;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random()));
  return folder + "." + base.substr(0, std::min(kept, base.size())) + suffix;
}

// The folder and the name of a path; the folder ends with its "/" ("" for a bare name).
void Split(const std::string& path, std::string* folder, std::string* base) {
  const std::size_t slash = path.rfind('/');
  *folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  *base = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OutputFile::~OutputFile() {
  // An unnamed file goes with its descriptor.
  if (mFd >= 0) close(mFd);
  if (!mTemp.empty() && !mCommitted) unlink(mTemp.c_str());
  ReleaseTemporary(mSlot);
}

bool OutputFile::Create(const std::string& path, const std::string& what, std::string* error,
                        Making making) {
  mPath = path;
  mWhat = what;
  if (!CheckTargetKind(path, what, error)) return false;
  std::string folder, base;
  Split(path, &folder, &base);
  if (making == Making::kUnnamedWhereOffered) {
    // Made with mode 0666, so the umask decides the permissions as for any new file.
    mFd = open(FolderArg(folder), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // A file system without unnamed files says it does not support them; a kernel without
    // them opens the folder itself, which cannot be written.
    if (mFd < 0 && errno != EOPNOTSUPP && errno != EISDIR) {
      *error = Reason(what, path);
      return false;
    }
    mUnnamed = mFd >= 0;
  }
  const bool made = mUnnamed || CreateHidden(folder, base, error);
  if (made && !NameFits(path, folder, base)) {
    *error = Reason(what, path);
    return false;
  }
  return made;
}

bool OutputFile::CreateHidden(const std::string& folder, const std::string& base,
                              std::string* error) {
  // Beside the target: renamed onto it, it stays in the same file system. Made with O_EXCL.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string temp = HiddenName(folder, base);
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
  *error = Reason(mWhat, mPath);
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
  if (mFinished || mFd < 0) return true;
  bool done = fsync(mFd) == 0;
  int failed = errno;
  // A hidden file is closed now, so that a failing close is told before any output is
  // renamed; an unnamed one would go with its descriptor.
  if (!mUnnamed) {
    if (close(mFd) != 0 && done) {
      done = false;
      failed = errno;
    }
    mFd = -1;
  }
  if (!done) {
    errno = failed;
    *error = Reason(mWhat, mPath);
    return false;
  }
  mFinished = true;
  return true;
}

bool OutputFile::LinkTo(const std::string& name) const {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", mFd);
  if (linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  // Without /proc the descriptor itself is linked (which some systems allow only to a
  // privileged user).
  if (errno != ENOENT || access("/proc/self/fd", F_OK) == 0) return false;
  return linkat(mFd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

bool OutputFile::Commit(std::string* error) {
  if (!Finish(error)) return false;
  if (mUnnamed && mFd >= 0) {
    // A new name is given at once. An existing file is replaced whole: the file is linked
    // to a hidden name beside it, which is renamed onto it.
    bool placed = LinkTo(mPath);
    if (!placed && errno == EEXIST) {
      std::string folder, base;
      Split(mPath, &folder, &base);
      for (int attempt = 0; attempt < 16 && !placed; ++attempt) {
        mTemp = HiddenName(folder, base);
        mSlot = HoldTemporary(mTemp);
        if (mSlot < 0) break;
        if (LinkTo(mTemp)) {
          placed = rename(mTemp.c_str(), mPath.c_str()) == 0;
          if (!placed) {
            const int failed = errno;
            unlink(mTemp.c_str());
            errno = failed;
          }
        }
        const int failed = errno;
        ReleaseTemporary(mSlot);
        mSlot = -1;
        mTemp.clear();
        errno = failed;
        if (!placed && errno != EEXIST) break;
      }
    }
    if (!placed) {
      *error = Reason(mWhat, mPath);
      return false;
    }
    close(mFd);
    mFd = -1;
    mCommitted = true;
    return true;
  }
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
  // A new file made as the real write makes it, and removed again: a folder that is missing
  // or that the user cannot write into gives the system's reason.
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
