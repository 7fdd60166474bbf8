// --csv and --log: at the end of the audio the plug-in's own CSV and log exports, run as the
// tool bar's two buttons run them (their file selectors, their commands and their save
// dialogs, answered with the new file beside the target), and waited for; the files the
// plug-in wrote on its own are named in one line each.
#pragma once

#include <string>
#include <vector>

#include "tools/host/EditorWindows.h"
#include "tools/host/HostOptions.h"
#include "tools/host/RunOutputs.h"

namespace kvhost {

// Each export asked for, into products->csv and products->log (put in place with the other
// outputs); the paths the dialogs were answered with are added to *hostAnswers. The editor
// must be open (the shown window). A failed export fails the run, leaving every old file.
StepError RunPluginExports(const HostOptions& o, HostInstance* inst, EditorWindows* windows,
                           RunProducts* products, std::vector<std::string>* hostAnswers);

// The files the module wrote on its own (the meter's automatic exports) since the last call,
// once it has written them, each named in one line.
void TellWrittenFiles(HostInstance* inst);

}  // namespace kvhost
