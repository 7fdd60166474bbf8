// Files a tool writes where the user said: the data goes into a new file in the target's
// folder and replaces the target only once it is written whole, so a failure (a full disk, a
// signal, a refused write) leaves the file that was there before untouched. Where the file
// system offers it the new file has no name until then (O_TMPFILE): nothing of it is left
// whatever ends the tool, SIGKILL included. Elsewhere it is a hidden file beside the target,
// entered in the table of TemporaryFiles.h until it is renamed or removed, so that a tool
// calling RemoveTemporariesOnSignals() leaves none of them behind when a signal ends it. A
// folder or a special file at the target is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvtool {

class OutputFile {
 public:
  // How the new file is made: without a name where the file system offers it, else under a
  // hidden name; always under a hidden name (the way a file system without unnamed files
  // takes).
  enum class Making { kUnnamedWhereOffered, kHiddenName };

  OutputFile() = default;
  // Removes the new file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Makes the new file for `path` (with the permissions a new file gets). False with a
  // one-line reason; `what` names the file's role, e.g. "state file".
  bool Create(const std::string& path, const std::string& what, std::string* error,
              Making making = Making::kUnnamedWhereOffered);
  // The new file's descriptor, open for writing; the caller may hand it to a writer, which
  // must leave it open.
  int Fd() const { return mFd; }
  // Whether the new file has no name (else it has its hidden one).
  bool Unnamed() const { return mUnnamed; }
  // A path by which another writer (a plug-in given it as a save dialog's answer) writes the
  // new file before it is finished: its hidden name beside the target, or for a file that has
  // no name yet the descriptor's entry in /proc.
  std::string WritablePath() const;
  bool Write(const void* data, std::size_t size, std::string* error);
  // Flushes the new file to the disk, still apart from the target: several outputs of one run
  // are all written before any replaces its target.
  bool Finish(std::string* error);
  // Finishes the new file (unless done) and gives it the target's name, replacing a file of
  // that name whole.
  bool Commit(std::string* error);

 private:
  bool CreateHidden(const std::string& folder, const std::string& base, std::string* error);
  // The unnamed file linked to `name` in its folder; errno set when it fails.
  bool LinkTo(const std::string& name) const;

  std::string mPath;
  std::string mTemp;  // the hidden name, while the file has one that is not the target's
  std::string mWhat;
  int mFd = -1;
  int mSlot = -1;  // in the table of temporaries
  bool mUnnamed = false;
  bool mFinished = false;
  bool mCommitted = false;
};

// Whether `path` can take a new file: false with one line when a folder or a special file is
// there, the name ends in "/", the name is longer than its folder's file system allows, or no
// new file can be made in its folder (a missing folder, one the user cannot write into: the
// system's reason). A new file is made and removed to find out.
bool CheckOutputTarget(const std::string& path, const std::string& what, std::string* error);

// The whole of `bytes` written and finished for `path`, for a Commit() later.
bool WriteWhole(OutputFile* out, const std::string& path, const std::string& what,
                const std::vector<std::uint8_t>& bytes, std::string* error);

// The whole of `bytes` as the new content of `path`.
bool ReplaceFileWith(const std::string& path, const std::string& what,
                     const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace kvtool
