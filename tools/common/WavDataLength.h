// How far the audio data of a RIFF/WAVE file really runs. Its size words hold 32 bits: a
// recorder that goes on past 4 GiB lets them wrap round, and the header then states less
// than the data the file holds (a 6.2 GB file stated as 1.9 GB). The data chunk then runs on
// to the file's end, or to a chunk that follows it a whole number of 4 GiB past its stated
// end; a file whose data ends where the header says, with chunks or nothing after it, is as
// it says.
#pragma once

#include "tools/common/FileBytes.h"

namespace kvtool {

struct WavData {
  long long offset = 0;       // of the first sample byte
  long long statedBytes = 0;  // what the data chunk's size word says
  long long bytes = 0;        // what it holds; more than statedBytes when the size wrapped
};

// The data chunk of a RIFF/WAVE file of `fileSize` bytes; false when the file has none.
bool FindWavData(const ReadAt& read, long long fileSize, WavData* data);

}  // namespace kvtool
