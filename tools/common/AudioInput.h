// An audio file opened for streaming with libsndfile (every format its build reads: WAV, AIFF,
// FLAC, OGG, MP3, ...), after the checks a careless or hostile file needs: a regular file, a
// sample rate of 8000 to 384000 Hz and a channel count the tool handles. Both tools read through
// it, so a file reads alike in both: damage the decoder reports before the end of the file is
// a reading error; a file shorter than its header says (cut off in a copy, wherever it is cut)
// or an Ogg stream that ends without its last page is measured as far as it goes, and
// EndWarnings() says so afterwards, as it says how many samples were not finite. A WAV whose
// size words wrapped past 4 GiB is read to its real end. What the decoder prints on its own
// (libmpg123's notes) is caught and told in one line of the tool's.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

#include "tools/common/AudioTags.h"
#include "tools/common/DecoderMessages.h"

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
  const std::vector<int>& ChannelMap() const { return mTags.channelMap; }
  // Its broadcast extension, text tags and speaker positions.
  const AudioTags& Tags() const { return mTags; }

  // Reads up to `frames` interleaved frames; the frames read, 0 at the end, -1 on a reading
  // error (and on every call after one). One thread reads at a time.
  long long Read(float* interleaved, long long frames);
  long long Read(double* interleaved, long long frames);
  // The reading error as one line ("error reading PATH: what the decoder said", and what it
  // printed); empty when there was none.
  std::string ReadError() const;
  long long FramesRead() const { return mFramesRead; }

  // After reading to the end, one line each: the file held fewer frames than its header
  // announced (both lengths), its Ogg stream ended without its last page, it held more than
  // its header said, samples were not finite (NaN or infinite, which every reading leaves
  // out), and the decoder printed messages of its own (the first, and how many more). Empty
  // when there is nothing to say. A reader that stopped before the end (readToEnd false)
  // learns only of the samples read that were not finite and of the decoder's messages.
  std::vector<std::string> EndWarnings(bool readToEnd = true) const;

 private:
  template <class Sample, class Decode>
  long long ReadFrames(Sample* interleaved, long long frames, Decode decode);
  // Whether the decoder has read the file to its end, as at the end of a file cut short.
  bool DecoderAtFileEnd() const;
  // The data bytes a WAV header cut inside its data chunk's size word announces, from its
  // RIFF size and the data chunk's place; -1 when the file is not such a one.
  long long CutWavDataBytes(const std::string& headerLog) const;
  // A WAV whose data runs on past the length its header gives (its size words wrapped past
  // 4 GiB) is read to its real end as the raw samples it holds: true, or false with one
  // line for a file that cannot be read that way. A coded WAV is read for the header's
  // length.
  bool ReadWavThrough(std::string* error);
  std::string HeldPastHeaderLine() const;
  // "the MP3 decoder" for libmpg123, else "the decoder".
  std::string DecoderName() const;

  SNDFILE* mFile = nullptr;
  SF_INFO mInfo{};
  std::string mPath;
  int mFd = -1;  // owned by mFile
  long long mFileSize = -1;
  long long mFrames = 0;
  long long mHeaderFrames = 0;
  bool mLengthKnown = false;
  AudioTags mTags;
  long long mFramesRead = 0;
  long long mNonFinite = 0;
  // The error the decoder reported with the whole file read: no frames after it, and the file
  // ends there (it was cut); frames after it, and the decoder passed damage.
  std::string mEndError;
  bool mEnded = false;
  std::string mError;
  // What the decoder printed on its own while the file was opened and read.
  DecoderMessages mDecoderMessages;
  bool mCatchReads = false;
  // An Ogg stream that ends without its last page.
  bool mOggCut = false;
  // A WAV's data as its header states it and as the file holds it; the frames read are
  // limited to what it holds when it is read through.
  long long mStatedBytes = 0;
  long long mHeldBytes = 0;
  bool mReadThrough = false;
  long long mReadLimit = -1;
};

// Bytes per sample of an uncompressed encoding (libsndfile's format number); 0 for the others,
// whose length cannot be told from their size.
int BytesPerSample(int format);

// The data length a header states, in bytes, from libsndfile's account of the header of a
// file of the given format (its data chunk's size, "data : 192000 (should be 956)"); -1 when
// the account names none.
long long StatedDataBytes(const std::string& headerLog, int format);

}  // namespace kvtool
