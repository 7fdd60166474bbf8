// Reads an audio file's frames as doubles on a thread of its own, a few chunks ahead of the
// measurer, so that decoding the file overlaps the measuring. The chunks arrive in file
// order, exactly as one AudioInput::Read after another would give them.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/common/AudioInput.h"

namespace kvmeasure {

class ChunkReader {
 public:
  // Starts reading `file` (left open; the reader has it to itself until it is destroyed).
  ChunkReader(kvtool::AudioInput& file, int chunkFrames, int chunks = 3);
  ~ChunkReader();
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // The next chunk of interleaved frames and its frame count; 0 at the end of the file (or
  // where reading failed: the file's ReadError() says why once the reader is gone). The chunk
  // stays valid until the next call.
  long long Next(const double** frames);

 private:
  struct Chunk {
    std::vector<double> data;
    long long frames = 0;
  };

  void Run();

  kvtool::AudioInput& mFile;
  int mChunkFrames;
  std::vector<Chunk> mChunks;
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::deque<int> mFilled;  // in file order
  std::deque<int> mFree;
  int mInUse = -1;          // the chunk the measurer holds
  bool mStop = false;
  std::thread mThread;
};

}  // namespace kvmeasure
