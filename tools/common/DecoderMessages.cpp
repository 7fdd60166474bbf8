/*
 * Diverts the stderr descriptor into a temporary file while a call runs, then puts it back and
 * reads the file line by line into a first message and a count. Begin and End must pair, and
 * mSaved is -1 whenever nothing is diverted. The file is reused by later calls, while the count
 * adds up over them. The diversion holds for the whole process, so other threads' stderr output
 * lands there too.
 */
#include "tools/common/DecoderMessages.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kvtool {

namespace {

// Longer lines are cut: the decoder's own lines are short.
constexpr std::size_t kMaxLine = 400;

// The labels libmpg123 puts before its text.
const char* const kLabels[] = {"note:", "warning:", "error:"};

bool StartsWithBlind(const std::string& s, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

// For a string of blanks only, the search gives npos, which min turns into the size, so everything
// is erased.
void TrimFront(std::string* s) { s->erase(0, std::min(s->size(), s->find_first_not_of(" \t"))); }

// A file that is gone once closed: created in the temporary folder and unlinked at once.
int OpenUnnamedFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/kv-decoder-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return -1;
  unlink(pattern.c_str());
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

}  // namespace

// Stderr is still diverted here if the call in Catch threw before End ran.
DecoderMessages::~DecoderMessages() {
  if (mSaved >= 0) End();
  if (mCapture >= 0) close(mCapture);
}

bool DecoderMessages::Begin() {
  if (mCapture < 0) mCapture = OpenUnnamedFile();
  if (mCapture < 0) return false;
  std::fflush(stderr);
  mSaved = dup(STDERR_FILENO);
  if (mSaved < 0) return false;
  // Emptied and rewound, or the lines of an earlier call would be read and counted again.
  if (ftruncate(mCapture, 0) != 0 || lseek(mCapture, 0, SEEK_SET) != 0 ||
      dup2(mCapture, STDERR_FILENO) < 0) {
    close(mSaved);
    mSaved = -1;
    return false;
  }
  return true;
}

void DecoderMessages::End() {
  // Flushed before the descriptor is put back, so that text still buffered goes to the capture.
  std::fflush(stderr);
  dup2(mSaved, STDERR_FILENO);
  close(mSaved);
  mSaved = -1;
  // Line by line, keeping at most one line in memory however much was printed.
  std::string line;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(mCapture, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += n;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') {
        if (line.size() < kMaxLine) line += buf[i];
        continue;
      }
      Keep(line);
      line.clear();
    }
  }
  // The last line may lack its newline; an empty one is dropped by Keep.
  Keep(line);
}

void DecoderMessages::Keep(const std::string& printed) {
  const std::string line = CleanLine(printed);
  // The count rises only for lines with text left after cleaning, and only the first of them is
  // stored.
  if (!line.empty() && mCount++ == 0) mFirst = line;
}

std::string DecoderMessages::CleanLine(std::string line) {
  while (!line.empty() &&
         (line.back() == '\r' || std::isspace(static_cast<unsigned char>(line.back()))))
    line.pop_back();
  TrimFront(&line);
  if (!line.empty() && line[0] == '[') {
    const std::size_t close = line.find("] ");
    if (close != std::string::npos) line.erase(0, close + 2);
  }
  TrimFront(&line);
  for (const char* label : kLabels) {
    if (StartsWithBlind(line, label)) {
      line.erase(0, std::strlen(label));
      break;
    }
  }
  TrimFront(&line);
  return line;
}

std::string DecoderMessages::Summary() const {
  if (mCount == 0) return "";
  std::string text = mFirst;
  const long long more = mCount - 1;
  if (more > 0)
    text += " (and " + std::to_string(more) + " more message" + (more == 1 ? "" : "s") + ")";
  return text;
}

}  // namespace kvtool
