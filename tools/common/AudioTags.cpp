#include "tools/common/AudioTags.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kvtool {

namespace {

// The text tags libsndfile reads and writes, one row each.
const int kStringKinds[] = {
    SF_STR_TITLE,   SF_STR_COPYRIGHT, SF_STR_SOFTWARE, SF_STR_ARTIST,      SF_STR_COMMENT,
    SF_STR_DATE,    SF_STR_ALBUM,     SF_STR_LICENSE,  SF_STR_TRACKNUMBER, SF_STR_GENRE,
};

// The longest coding history libsndfile reads from a bext chunk; what is set must leave room
// for the line it adds.
using BroadcastInfo = SF_BROADCAST_INFO_VAR(16 * 1024);
constexpr std::uint32_t kCodingHistoryMax = 15 * 1024;

}  // namespace

AudioTags ReadAudioTags(SNDFILE* file, int channels) {
  AudioTags tags;
  BroadcastInfo info{};
  if (sf_command(file, SFC_GET_BROADCAST_INFO, &info, sizeof info) == SF_TRUE) {
    const char* bytes = reinterpret_cast<const char*>(&info);
    tags.broadcast.assign(bytes, bytes + sizeof info);
  }
  for (const int kind : kStringKinds) {
    if (const char* text = sf_get_string(file, kind)) tags.strings.emplace_back(kind, text);
  }
  std::vector<int> map(static_cast<std::size_t>(channels));
  if (channels > 0 && sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                                 static_cast<int>(map.size() * sizeof(int))) == SF_TRUE)
    tags.channelMap = map;
  return tags;
}

void WriteAudioTags(SNDFILE* file, const AudioTags& tags) {
  // A format that takes no broadcast extension, text or speaker positions refuses the call;
  // what it takes is written.
  if (!tags.broadcast.empty()) {
    BroadcastInfo info{};
    std::memcpy(&info, tags.broadcast.data(), std::min(sizeof info, tags.broadcast.size()));
    // libsndfile takes the size of what is set, no more (it refuses a size as large as its
    // own buffer); it adds a line of its own to the coding history.
    info.coding_history_size = std::min<std::uint32_t>(info.coding_history_size, kCodingHistoryMax);
    sf_command(file, SFC_SET_BROADCAST_INFO, &info,
               static_cast<int>(offsetof(BroadcastInfo, coding_history) + info.coding_history_size));
  }
  for (const auto& [kind, text] : tags.strings) sf_set_string(file, kind, text.c_str());
  if (!tags.channelMap.empty()) {
    std::vector<int> map = tags.channelMap;
    sf_command(file, SFC_SET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int)));
  }
}

}  // namespace kvtool
