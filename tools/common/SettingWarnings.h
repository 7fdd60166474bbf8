// Settings of the meter that measure less than a user expects, in one line each: channels of
// a file that the channel configuration leaves unmeasured (or measures though the file has
// none), and dialogue gating at a rate where the speech detector does not run.
#pragma once

#include <string>

namespace kvtool {

// One line when the "Channel Config" row leaves channels of a file with fileChannels channels
// unmeasured, or measures channels the file does not have (they read as silence); empty
// otherwise.
std::string ChannelConfigWarning(int configRow, int fileChannels);

// One line when "Dial" gating cannot work at the rate; empty when the speech detector runs.
std::string DialogRateWarning(double sampleRate);

// Why a summary gives no dialogue share at the rate ("the speech detector does not run at
// 96000 Hz"); empty when the speech detector runs. Both tools give it in the same words.
std::string DialogRateReason(double sampleRate);

}  // namespace kvtool
