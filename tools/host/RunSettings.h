// What the user asked a kvhost run to set, resolved against the module's controls before
// anything runs: the channel layout of --fit-channels, the --set values and the script's "set"
// lines; and the script's times checked against the audio's length.
#pragma once

#include <vector>

#include "tools/host/ControlSettings.h"
#include "tools/host/EditorWindows.h"
#include "tools/host/HostAudio.h"
#include "tools/host/HostOptions.h"
#include "tools/host/HostScript.h"

namespace kvhost {

struct RunSettings {
  std::vector<ControlSetting> sets;
  HostScript script;
};

// The settings resolved (a value limited to its range warned of in one line).
StepError ResolveSettings(const HostOptions& o, const HostInstance& inst,
                          const HostAudioSource& in, RunSettings* settings);

// A script line due after the end of the audio would never run: refused before the run.
StepError CheckScriptTimes(const HostOptions& o, const HostScript& script,
                           const HostAudioSource& in);

}  // namespace kvhost
