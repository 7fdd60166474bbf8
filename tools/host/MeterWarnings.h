// Settings of the meter that measure less than a user expects, found before the audio runs:
// channels of the file that "Channel Config" leaves unmeasured (or measures as silence), and
// "Dial" gating at a rate where the speech detector does not run. One line each.
#pragma once

#include <string>
#include <vector>

#include "tools/host/HostReport.h"

namespace kvhost {

std::vector<std::string> MeterWarnings(const std::vector<ControlState>& controls,
                                       int fileChannels, double sampleRate);

}  // namespace kvhost
