/*
 * Finds table rows for a file by searching, the first match winning and -1 standing for no row.
 * For a routing, the file's speaker positions and a row's labels are both reduced to the same few
 * kinds, so left and right, or side and rear, count as equal, and the two lists are compared
 * channel by channel.
 */
#include "tools/common/ChannelLayout.h"

#include <sndfile.h>

#include "dsp/ChannelRouting.h"

namespace kvtool {

namespace {

enum Kind { kFront, kLfe, kSurround, kUnknown };

// The row of the usual 5.1 order L R C LFE Ls Rs.
constexpr int kRouting51Itu = 15;
// Rows whose labels stand for speakers; (1:1) and the unused rows only number the channels.
constexpr int kFirstLabelledRouting = 1;
constexpr int kLastLabelledRouting = 40;

Kind PositionKind(int position) {
  switch (position) {
    case SF_CHANNEL_MAP_MONO:
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_LEFT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_FRONT_CENTER:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER: return kFront;
    case SF_CHANNEL_MAP_LFE: return kLfe;
    case SF_CHANNEL_MAP_REAR_CENTER:
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_TOP_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_CENTER: return kSurround;
    default: return kUnknown;
  }
}

// The weights passed in serve as markers: 0.0 coming back means an LFE label and 2.0 a surround
// one, and anything else is taken as front. Both must stay distinct from a front label's weight.
Kind LabelKind(const char* label) {
  const double w = ChannelLabelWeight(label, 0.0, 2.0);
  return w == 0.0 ? kLfe : w == 2.0 ? kSurround : kFront;
}

bool Unlabelled(const char* label) { return label[0] == ' ' && label[1] == '\0'; }

int RowForKinds(const std::vector<Kind>& kinds) {
  const int n = static_cast<int>(kinds.size());
  if (n < 1 || n > kMaxChannels) return -1;
  for (int r = kFirstLabelledRouting; r <= kLastLabelledRouting; ++r) {
    bool same = true;
    for (int c = 0; c < kMaxChannels && same; ++c) {
      const char* label = RoutingLabelTable[r][c];
      // Beyond the file's n channels the row must be blank: two front channels match a row with
      // front labels at 0 and 1 and none from 2 on.
      same = c < n ? !Unlabelled(label) && LabelKind(label) == kinds[static_cast<std::size_t>(c)]
                   : Unlabelled(label);
    }
    if (same) return r;
  }
  return -1;
}

}  // namespace

int ConfigForChannels(int channels) {
  for (int r = 0; r < kNumChannelConfigs; ++r)
    if (ChannelConfigTable[r].channelCount == channels) return r;
  return -1;
}

RoutingChoice RoutingForFile(int channels, const std::vector<int>& channelMap) {
  RoutingChoice choice;
  if (static_cast<int>(channelMap.size()) == channels) {
    std::vector<Kind> kinds;
    for (int position : channelMap) kinds.push_back(PositionKind(position));
    bool known = true;
    for (Kind k : kinds) known = known && k != kUnknown;
    if (known) choice.routing = RowForKinds(kinds);
    // Still -1 when the map's length differs, a position is unknown or no row fits; the
    // six-channel default below is then tried.
    if (choice.routing >= 0) {
      choice.basis = "from the file's channel map";
      return choice;
    }
  }
  if (channels == 6) {
    choice.routing = kRouting51Itu;
    choice.basis = "the usual 5.1 order L R C LFE Ls Rs";
  }
  return choice;
}

}  // namespace kvtool
