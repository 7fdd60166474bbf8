// The instance of a kvhost run before the audio (the saved state restored, then the chosen
// preset, the resolved settings and the bypass) and after it (its state as a host saves it,
// which the report reads the meter's history from).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/host/EditorWindows.h"
#include "tools/host/HostOptions.h"
#include "tools/host/MeterReport.h"
#include "tools/host/RunSettings.h"

namespace kvhost {

struct RunReport;

// --load-state: the saved state restored, the running history it brought noted in *restored.
StepError LoadSavedState(const HostOptions& o, HostInstance* inst, RestoredHistory* restored);

// A saved state, then the chosen preset, then the --set values, then the bypass.
StepError PrepareInstance(const HostOptions& o, const RunSettings& settings, HostInstance* inst,
                          RestoredHistory* restored);

// The state as a host saves it (kept in *stateToSave for --save-state); the meter's holds its
// measurement history, which the report reads back.
StepError SaveState(const HostOptions& o, HostInstance* inst, RunReport* report,
                    std::vector<std::uint8_t>* stateToSave);

}  // namespace kvhost
