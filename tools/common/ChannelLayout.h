// Which channels of a file the meter measures and how it weights them: the "Channel Config"
// row for a channel count, the "Channel Routing" row for a file's speaker positions (or, for
// six channels without any, the usual 5.1 order L R C LFE Ls Rs).
#pragma once

#include <string>
#include <vector>

namespace kvtool {

// The first "Channel Config" row that measures that many channels; -1 when none does.
int ConfigForChannels(int channels);

struct RoutingChoice {
  int routing = -1;   // "Channel Routing" row; -1: the file tells nothing
  std::string basis;  // why, for the summary ("the file's channel map", ...)
};

// The routing row whose speaker kinds (front, LFE, surround) are those of the file's channel
// map, channel by channel, with no further labelled channel; without a map (or one no row
// matches) six channels take "5.1 ITU".
RoutingChoice RoutingForFile(int channels, const std::vector<int>& channelMap);

}  // namespace kvtool
