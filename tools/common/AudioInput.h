// An audio file opened for streaming with libsndfile, after the checks a careless or hostile
// file needs: a regular file, a sample rate of 8000 to 384000 Hz, a channel count the tool
// handles, and (for uncompressed formats) a length its header claims that the file holds.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

namespace kvtool {

constexpr double kMinSampleRate = 8000.0;
constexpr double kMaxSampleRate = 384000.0;

class AudioInput {
 public:
  AudioInput() = default;
  ~AudioInput();
  AudioInput(const AudioInput&) = delete;
  AudioInput& operator=(const AudioInput&) = delete;

  // Opens and checks the file. False with one line in *error.
  bool Open(const std::string& path, int maxChannels, std::string* error);

  int Channels() const { return mInfo.channels; }
  double Rate() const { return static_cast<double>(mInfo.samplerate); }
  // The frames the header announces.
  long long Frames() const { return static_cast<long long>(mInfo.frames); }
  int Format() const { return mInfo.format; }
  // The file's speaker positions (libsndfile's SF_CHANNEL_MAP_ values); empty when it names
  // none.
  const std::vector<int>& ChannelMap() const { return mChannelMap; }

  // Reads up to `frames` interleaved frames; the frames read, 0 at the end, -1 on an error.
  long long Read(float* interleaved, long long frames);
  long long Read(double* interleaved, long long frames);
  // The reading error, for the message (empty when there was none).
  std::string ReadError() const;
  // The open file, for a reader of its own (the file stays owned here).
  SNDFILE* Handle() const { return mFile; }

 private:
  SNDFILE* mFile = nullptr;
  SF_INFO mInfo{};
  std::vector<int> mChannelMap;
};

}  // namespace kvtool
