// What an audio file tells besides its audio, carried from an input to the file a tool writes
// from it, as far as libsndfile reads and writes it: a broadcast WAV's extension (bext: its
// description, originator, time reference, loudness fields and coding history), the text
// tags (a WAV's LIST/INFO chunk, FLAC's and Ogg's comments, ...) and the speaker positions.
// Other chunks (iXML, axml, cue points) are not read.
#pragma once

#include <sndfile.h>

#include <string>
#include <utility>
#include <vector>

namespace kvtool {

struct AudioTags {
  // The broadcast extension as libsndfile gives it (an SF_BROADCAST_INFO with room for a
  // long coding history); empty when the file has none.
  std::vector<char> broadcast;
  // The text tags: libsndfile's SF_STR_ kind and the text.
  std::vector<std::pair<int, std::string>> strings;
  // The speaker positions (SF_CHANNEL_MAP_ values); empty when the file names none.
  std::vector<int> channelMap;
};

// The tags of a file open for reading, of `channels` channels.
AudioTags ReadAudioTags(SNDFILE* file, int channels);

// Sets the tags on a file open for writing, before its audio: those its format takes.
void WriteAudioTags(SNDFILE* file, const AudioTags& tags);

}  // namespace kvtool
