// An audio file opened for streaming with libsndfile (every format its build reads: WAV, AIFF,
// FLAC, OGG, MP3, ...), after the checks a careless or hostile file needs: a regular file, a
// sample rate of 8000 to 384000 Hz and a channel count the tool handles. A file shorter than
// its header says is measured as far as it goes; ShortfallWarning() says so afterwards.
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
  // The frames the file is expected to give: its header's count, or the frames the data
  // present can hold when that is less (an uncompressed file cut short); 0 when the format
  // tells no length (LengthKnown() false).
  long long Frames() const { return mFrames; }
  bool LengthKnown() const { return mLengthKnown; }
  // The frames the header announces (0 when it announces none).
  long long HeaderFrames() const { return mHeaderFrames; }
  int Format() const { return mInfo.format; }
  // The file's speaker positions (libsndfile's SF_CHANNEL_MAP_ values); empty when it names
  // none.
  const std::vector<int>& ChannelMap() const { return mChannelMap; }

  // Reads up to `frames` interleaved frames; the frames read, 0 at the end, -1 on an error.
  long long Read(float* interleaved, long long frames);
  long long Read(double* interleaved, long long frames);
  // The reading error, for the message; empty when there was none, and when the decoder only
  // ran out of data at the end of a file cut short (which ShortfallWarning() reports).
  std::string ReadError() const;
  // The open file, for a reader of its own (the file stays owned here).
  SNDFILE* Handle() const { return mFile; }

  // After reading `framesRead` frames to the end: one line giving both lengths when the file
  // held fewer frames than its header announced, else "".
  std::string ShortfallWarning(long long framesRead) const;

 private:
  // Whether the decoder stopped with the whole file read, as at the end of a file cut short.
  bool StoppedAtFileEnd() const;

  SNDFILE* mFile = nullptr;
  SF_INFO mInfo{};
  std::string mPath;
  int mFd = -1;  // owned by mFile
  long long mFileSize = -1;
  long long mFrames = 0;
  long long mHeaderFrames = 0;
  bool mLengthKnown = false;
  std::vector<int> mChannelMap;
};

// The data length a header states, in bytes, from libsndfile's account of a header whose
// data chunk runs past the end of the file ("data : 192000 (should be 956)"); -1 when the
// account names no such chunk.
long long StatedDataBytes(const std::string& headerLog);

}  // namespace kvtool
