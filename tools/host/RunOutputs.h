// The files a kvhost run writes (--out, --save-state, --json-file, --editor-png, --csv, --log,
// a script's save-state lines and the answers of its save panels): checked before the audio,
// a save panel's answer again when the panel takes it, and at the end written beside their
// places and put in place only once every one of them is written, so that a failing one
// leaves all the old files. And the folder of the meter's automatic export, checked before the
// audio when the run may export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/OutputFile.h"
#include "tools/host/EditorWindows.h"
#include "tools/host/HostAudio.h"
#include "tools/host/HostOptions.h"
#include "tools/host/HostScript.h"
#include "tools/host/RunFiles.h"

namespace kvhost {

// The outputs refused before the audio when one is the same file as a file the run reads or
// as another output, when a folder or a special file is in the way, or when no new file can
// be made beside it (each is written beside its place and renamed onto it at the end, a
// script's state when its line runs). A script's panel answer may be an open panel's too: one
// that names a file or a folder that is there is checked when a save panel takes it.
StepError CheckOutputs(const HostOptions& o, const HostScript& script);

// The answer a save panel takes while the run goes on, under the same rules: "" when it may
// be written, else the line that refuses it.
std::string CheckSaveAnswer(const std::vector<RunFile>& files, const std::string& path);

// When the meter's automatic export may run (its "AutoExportLogCSV" and "Sync" on before the
// audio, or set on by a script line), the folder it writes into before any log dialog (the
// product's settings folder, `product` in the user's application-support folder) is made as
// the plug-in makes it and must take a new file: else one line with the system's reason.
StepError CheckAutoExportFolder(const HostInstance& inst, const HostScript& script,
                                const std::string& product);

// What the run made to write at its end, besides the audio in the sink.
struct RunProducts {
  std::vector<std::uint8_t> state;  // --save-state
  std::string json;                 // --json-file
  std::string snapshot;             // --editor-png
  kvtool::OutputFile csv, log;      // --csv, --log: written by the plug-in's exports
};

// The outputs written and put in place, each only once all of them are written.
StepError WriteOutputs(const HostOptions& o, RunProducts& products, HostAudioSink& sink);

}  // namespace kvhost
