#pragma once
// The process's stderr sent to a temporary file while the object lives, to see what reaches
// it; Text() ends the redirection and gives what was written.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class StderrToFile {
 public:
  StderrToFile() {
    char path[] = "/tmp/kv-stderr-XXXXXX";
    mFile = mkstemp(path);
    if (mFile < 0) return;
    unlink(path);
    std::fflush(stderr);
    mSaved = dup(STDERR_FILENO);
    dup2(mFile, STDERR_FILENO);
  }
  ~StderrToFile() {
    Text();
    if (mFile >= 0) close(mFile);
  }
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;

  bool Redirected() const { return mFile >= 0; }

  std::string Text() {
    if (mSaved >= 0) {
      std::fflush(stderr);
      dup2(mSaved, STDERR_FILENO);
      close(mSaved);
      mSaved = -1;
    }
    std::string text;
    char buf[4096];
    for (off_t at = 0; mFile >= 0;) {
      const ssize_t n = pread(mFile, buf, sizeof buf, at);
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
    return text;
  }

 private:
  int mFile = -1;
  int mSaved = -1;
};
