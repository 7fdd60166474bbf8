// Files a tool writes where the user said: the data goes into a new file beside the target
// and replaces the target only once it is written whole, so a failure (a full disk, a signal,
// a refused write) leaves the file that was there before untouched. A folder or a special file
// at the target is refused. The new file is entered in the table of TemporaryFiles.h until it
// is renamed or removed, so that a tool calling RemoveTemporariesOnSignals() leaves none of
// them behind when a signal ends it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvtool {

class OutputFile {
 public:
  OutputFile() = default;
  // Removes the new file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Makes the new file beside `path` (with the permissions a new file gets). False with a
  // one-line reason; `what` names the file's role, e.g. "state file".
  bool Create(const std::string& path, const std::string& what, std::string* error);
  // The new file's descriptor, open for writing; the caller may hand it to a writer that
  // closes it (then call Closed()).
  int Fd() const { return mFd; }
  void Closed() { mFd = -1; }
  // A path by which another writer (a plug-in given it as a save dialog's answer) writes the
  // new file before it is finished: its name beside the target, or for a file that has no name
  // yet the descriptor's entry in /proc.
  std::string WritablePath() const;
  bool Write(const void* data, std::size_t size, std::string* error);
  // Flushes and closes the new file, still beside the target: several outputs of one run are
  // all written before any replaces its target.
  bool Finish(std::string* error);
  // Finishes the new file (unless done) and moves it onto the target.
  bool Commit(std::string* error);

 private:
  std::string mPath;
  std::string mTemp;
  std::string mWhat;
  int mFd = -1;
  int mSlot = -1;  // in the table of temporaries
  bool mCommitted = false;
};

// Whether `path` can take a new file: false with one line when a folder or a special file is
// there, the name ends in "/", or no new file can be made beside it (a missing folder, one the
// user cannot write into: the system's reason). A new file is made and removed to find out.
bool CheckOutputTarget(const std::string& path, const std::string& what, std::string* error);

// The whole of `bytes` written and finished beside `path`, for a Commit() later.
bool WriteWhole(OutputFile* out, const std::string& path, const std::string& what,
                const std::vector<std::uint8_t>& bytes, std::string* error);

// The whole of `bytes` as the new content of `path`.
bool ReplaceFileWith(const std::string& path, const std::string& what,
                     const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace kvtool
