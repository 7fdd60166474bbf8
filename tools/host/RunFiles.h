// The files a kvhost run reads and writes, each named by the option or script line that gives
// it, and the check that no output replaces a file the run reads or another output: the audio
// file, the module, --load-state, --script and a script's load-state lines are read; --out,
// --save-state, --json-file, --editor-png, --csv, --log, a script's save-state lines and the
// answers of its save panels are written. Script save-state lines that name one file are one
// output saved again, and so are panel answers that name one file (a colour scheme saved and
// loaded back); a script's load-state of a file an earlier save-state line wrote reads the
// run's own output, not a file of the user's.
#pragma once

#include <string>
#include <vector>

#include "tools/host/HostOptions.h"
#include "tools/host/HostScript.h"

namespace kvhost {

struct RunFile {
  // The outputs that may name one file among themselves.
  enum Group { kOwn, kScriptSaves, kPanelAnswers };
  std::string role;   // as a message names it: "--out", "script s.txt line 4 save-state"
  std::string path;
  std::string shown;  // the path as a message shows it (a script's with its bytes escaped)
  bool output = false;
  Group group = kOwn;
};

// In the order the checks take them: the inputs, then the outputs.
std::vector<RunFile> CollectRunFiles(const HostOptions& o, const HostScript& script);

// One line naming both when an output is the same file as an input or as another output;
// "" when none is.
std::string SameFileConflict(const std::vector<RunFile>& files);

// The same for the answer a save panel was given while the run went on (an answer of the
// script's, or one the editor asked for that the script did not foresee), against the files
// of the run: "" when the answer may be written.
std::string SaveAnswerConflict(const std::vector<RunFile>& files, const std::string& path);

}  // namespace kvhost
