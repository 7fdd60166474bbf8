/*
 * Decodes ahead on a worker thread while the caller works on an earlier chunk. Chunk indices
 * circulate from mFree to the worker, through mFilled to the caller, and back to mFree at the
 * caller's next call. The mutex guards the queues, not the samples, since a chunk has one holder
 * at a time.
 */
#include "tools/measure/ChunkReader.h"

namespace kvmeasure {

ChunkReader::ChunkReader(kvtool::AudioInput& file, int chunkFrames, int chunks)
    : mFile(file), mChunkFrames(chunkFrames), mChunks(static_cast<size_t>(chunks)) {
  for (int i = 0; i < chunks; ++i) {
    mChunks[static_cast<size_t>(i)].data.resize(static_cast<size_t>(chunkFrames) *
                                                static_cast<size_t>(file.Channels()));
    mFree.push_back(i);
  }
  mThread = std::thread(&ChunkReader::Run, this);
}

ChunkReader::~ChunkReader() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
  }
  mChanged.notify_all();
  mThread.join();
}

void ChunkReader::Run() {
  for (;;) {
    int index;
    {
      std::unique_lock<std::mutex> lock(mMutex);
      mChanged.wait(lock, [this] { return mStop || !mFree.empty(); });
      if (mStop) return;
      index = mFree.front();
      mFree.pop_front();
    }
    Chunk& c = mChunks[static_cast<size_t>(index)];
    // Read without the lock, so the caller can take finished chunks meanwhile.
    const long long n = mFile.Read(c.data.data(), mChunkFrames);
    c.frames = n > 0 ? n : 0;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mFilled.push_back(index);
    }
    mChanged.notify_all();
    if (c.frames == 0) return;  // the end (or a failed read): nothing more comes
  }
}

long long ChunkReader::Next(const double** frames) {
  std::unique_lock<std::mutex> lock(mMutex);
  if (mInUse >= 0) {
    // The empty chunk stays in use, so further calls return 0 instead of waiting for a worker that
    // has ended.
    if (mChunks[static_cast<size_t>(mInUse)].frames == 0) {
      *frames = nullptr;
      return 0;  // the end was handed out already
    }
    mFree.push_back(mInUse);
    mInUse = -1;
    mChanged.notify_all();
  }
  mChanged.wait(lock, [this] { return !mFilled.empty(); });
  mInUse = mFilled.front();
  mFilled.pop_front();
  const Chunk& c = mChunks[static_cast<size_t>(mInUse)];
  *frames = c.data.data();
  return c.frames;
}

}  // namespace kvmeasure
