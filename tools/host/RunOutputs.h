// The files a kvhost run writes (--out, --save-state, --json-file, --editor-png and a script's
// save-state lines): checked before the audio, and at the end written beside their places and
// put in place only once every one of them is written, so that a failing one leaves all the
// old files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/host/EditorWindows.h"
#include "tools/host/HostAudio.h"
#include "tools/host/HostOptions.h"
#include "tools/host/HostScript.h"

namespace kvhost {

// The outputs refused before the audio when one is the same file as a file the run reads or
// as another output, when a folder or a special file is in the way, or when no new file can
// be made beside it (each is written beside its place and renamed onto it at the end, a
// script's state when its line runs).
StepError CheckOutputs(const HostOptions& o, const HostScript& script);

// What the run made to write at its end, besides the audio in the sink.
struct RunProducts {
  std::vector<std::uint8_t> state;  // --save-state
  std::string json;                 // --json-file
  std::string snapshot;             // --editor-png
};

// The outputs written and put in place, each only once all of them are written.
StepError WriteOutputs(const HostOptions& o, const RunProducts& products, HostAudioSink& sink);

}  // namespace kvhost
