// One kvhost run, after its command line is read: the script read, the audio opened, the
// module loaded and an instance placed for the audio's channels, then the run's steps in
// their order, stopping at the first that fails: the settings resolved, the instance set up,
// the outputs checked, the editor opened, the audio rendered (and written), the editor looked
// at, the state saved, the outputs put in place and the report printed.
#pragma once

#include "tools/host/HostOptions.h"

namespace kvhost {

// The run's exit status: 0, or 1 after one line that says what failed.
int RunHost(const HostOptions& options);

}  // namespace kvhost
