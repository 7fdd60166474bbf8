// kvhost's audio, streamed in blocks so that memory does not grow with the length: the input
// (a file read with libsndfile, or the built-in 1 kHz sine at -23 dBFS made as it is asked
// for) and the output file (written apart from its target and given its name when complete).
#pragma once

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/common/AudioInput.h"
#include "tools/common/OutputFile.h"
#include "tools/host/OutputFormat.h"

namespace kvhost {

// Planar float channels of one block.
using Planar = std::vector<std::vector<float>>;

class HostAudioSource {
 public:
  // A file: false with one line in *error for a file that cannot be measured.
  bool OpenFile(const std::string& path, int maxChannels, std::string* error);
  // The built-in signal: a 1 kHz sine at -23 dBFS on every channel (-23 LUFS in stereo).
  void OpenTestSignal(int channels, double rate, double seconds);
  // A file's first `seconds` only are read (at least one frame).
  void LimitTo(double seconds);

  const std::string& Path() const { return mPath; }  // empty for the built-in signal
  int Channels() const { return mChannels; }
  double Rate() const { return mRate; }
  // As the file announces it (AudioInput::Frames), or the limit when that is less; the file
  // may hold fewer.
  long long Frames() const { return mLimit >= 0 && mLimit < mFrames ? mLimit : mFrames; }
  // A file's own length, its limit aside; the limit (-1: none).
  long long FileFrames() const { return mFrames; }
  long long Limit() const { return mLimit; }
  // Whether the limit ended the reading before the file's end.
  bool StoppedAtLimit() const;
  // False for a file whose format tells no length (then Frames() is 0).
  bool LengthKnown() const { return !mFile || mFile->LengthKnown(); }
  // After the whole file was read: one line each when it held fewer frames than its header
  // announced and when samples were not finite (AudioInput::EndWarnings).
  std::vector<std::string> EndWarnings() const;
  int FileFormat() const { return mFormat; }
  const std::vector<int>& ChannelMap() const;
  // A file's broadcast extension, text tags and speaker positions (none for the built-in
  // signal).
  const kvtool::AudioTags& Tags() const;

  // Fills up to n frames of every channel of `block`; the frames read, 0 at the end, -1 on a
  // reading error (ReadError() tells it).
  long Read(Planar* block, long n);
  std::string ReadError() const { return mFile ? mFile->ReadError() : ""; }

 private:
  std::unique_ptr<kvtool::AudioInput> mFile;
  std::string mPath;
  int mChannels = 0;
  double mRate = 0.0;
  long long mFrames = 0;
  long long mPosition = 0;
  long long mLimit = -1;
  int mFormat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  std::vector<float> mInterleaved;
};

class HostAudioSink {
 public:
  ~HostAudioSink();
  // Opens the output for the input's audio in the chosen format, written as FormatForLength
  // gives it for the input's length, with the input's tags where the format takes them; an
  // integer encoding clips samples past full scale instead of letting them wrap round.
  bool Open(const std::string& path, const HostAudioSource& in, const OutputFormat& format,
            std::string* error);
  bool Write(const std::vector<float*>& planar, long n, std::string* error);
  // The samples written past full scale that the integer encoding clipped (0 for a float or
  // lossy one, which keeps them).
  long long ClippedSamples() const { return mClipped; }
  // Closes the file, still beside the target.
  bool Finish(std::string* error);
  // Finishes the file (unless done) and puts it in place of the target.
  bool Commit(std::string* error);

 private:
  kvtool::OutputFile mFile;
  SNDFILE* mSnd = nullptr;
  std::string mPath;
  int mChannels = 0;
  bool mClips = false;
  long long mClipped = 0;
  long long mFrameLimit = -1;
  long long mWritten = 0;
  std::vector<float> mInterleaved;
};

}  // namespace kvhost
