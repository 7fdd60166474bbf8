// The files a kvhost run reads and writes, each named by the option or script line that gives
// it, and the check that no output replaces a file the run reads or another output: the audio
// file, the module, --load-state, --script and a script's load-state lines are read; --out,
// --save-state, --json-file, --editor-png and a script's save-state lines are written. Script
// save-state lines that name one file are one output saved again, and a script's load-state of
// a file an earlier save-state line wrote reads the run's own output, not a file of the user's.
#pragma once

#include <string>
#include <vector>

#include "tools/host/HostOptions.h"
#include "tools/host/HostScript.h"

namespace kvhost {

struct RunFile {
  std::string role;   // as a message names it: "--out", "script s.txt line 4 save-state"
  std::string path;
  std::string shown;  // the path as a message shows it (a script's with its bytes escaped)
  bool output = false;
  bool scriptSave = false;
};

// In the order the checks take them: the inputs, then the outputs.
std::vector<RunFile> CollectRunFiles(const HostOptions& o, const HostScript& script);

// One line naming both when an output is the same file as an input or as another output;
// "" when none is.
std::string SameFileConflict(const std::vector<RunFile>& files);

}  // namespace kvhost
