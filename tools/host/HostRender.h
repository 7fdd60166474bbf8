// The audio of a kvhost run: the input streamed through the instance in host blocks, each cut
// where a script line is due and each followed by the host's idle, the output into --out,
// aligned as a host's bounce aligns it, and an open editor ticked with the audio and twice
// after it. What the plug-in did not measure, and where it started its measurement anew, is
// noted in the report.
#pragma once

#include "tools/host/EditorWindows.h"
#include "tools/host/HostAudio.h"
#include "tools/host/HostOptions.h"
#include "tools/host/HostReport.h"
#include "tools/host/HostScript.h"

namespace kvhost {

// The transport plays from the start unless the script stops it.
StepError RenderAudio(const HostOptions& o, const HostScript& script, HostAudioSource& in,
                      HostInstance* inst, EditorWindows* windows, HostAudioSink& sink,
                      RunReport* report);

}  // namespace kvhost
