#include "tools/common/AudioInput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tools/common/InputFile.h"
#include "tools/common/OggEnd.h"
#include "tools/common/WavDataLength.h"

namespace kvtool {

namespace {

// Frames per call of the decoder: its errors are seen per call, so that where a read stops and
// whether frames came after an error does not depend on the reader's block size.
constexpr long long kDecodeFrames = 4096;

// Where each container's header account gives the size of its audio data: the line's name
// and the header bytes its size counts before the samples.
struct DataSizeLine {
  int container;
  const char* name;
  long long headerBytes;
};
const DataSizeLine kDataSizeLines[] = {
    {SF_FORMAT_WAV, "data", 0},
    {SF_FORMAT_WAVEX, "data", 0},
    {SF_FORMAT_RF64, "Data size", 0},   // in its ds64 chunk
    {SF_FORMAT_W64, "data", 24},        // a GUID and a 64-bit size
    {SF_FORMAT_AIFF, "SSND", 8},        // an offset and a block size
    {SF_FORMAT_AU, "Data Size", 0},
};

// The number a line "name : number ..." of the account gives; -1 without such a line.
long long AccountValue(const std::string& headerLog, const char* name) {
  std::istringstream lines(headerLog);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(':');
    const std::size_t from = line.find_first_not_of(' ');
    if (colon == std::string::npos || from >= colon) continue;
    std::string label = line.substr(from, colon - from);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    if (label != name) continue;
    const char* text = line.c_str() + colon + 1;
    while (*text == ' ') ++text;
    if (*text < '0' || *text > '9') return -1;  // "0xFFFFFFFF": no size here
    return std::strtoll(text, nullptr, 10);
  }
  return -1;
}

std::string RateText(int rate) { return std::to_string(rate) + " Hz"; }

std::string FramesText(long long frames, double rate) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%lld frames (%.3f s)", frames,
                rate > 0.0 ? static_cast<double>(frames) / rate : 0.0);
  return buf;
}

// libsndfile's text of the decoder's error without its "Error : " and final point.
std::string DecoderError(SNDFILE* file) {
  std::string text = sf_strerror(file);
  if (text.rfind("Error : ", 0) == 0) text.erase(0, 8);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text.empty() ? "the decoder failed" : text;
}

// The encodings libmpg123 decodes under libsndfile; it prints its notes on stderr while it
// reads.
bool DecodedByMpg123(int format) {
  const int encoding = format & SF_FORMAT_SUBMASK;
  return encoding == SF_FORMAT_MPEG_LAYER_I || encoding == SF_FORMAT_MPEG_LAYER_II ||
         encoding == SF_FORMAT_MPEG_LAYER_III;
}

bool IsWav(int format) {
  const int container = format & SF_FORMAT_TYPEMASK;
  return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX;
}

// Why libsndfile could not open a regular file. It says of a stream whose start decodes to
// nothing (an MP3 cut in its first bytes) that it "does not exist or is not a regular file
// (possibly a pipe?)"; every file opened here is a regular one.
std::string OpenFailure(const std::string& decoderSaid) {
  std::string text = sf_strerror(nullptr);
  if (text.find("not a regular file") != std::string::npos)
    text = "no audio decodes from its start: the file is damaged or cut short";
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (!decoderSaid.empty()) text += " (the decoder reported: " + decoderSaid + ")";
  return text;
}

// What the pages of an Ogg file tell (nothing for another file).
OggStream ReadOggPages(int fd, long long fileSize) {
  char capture[4];
  if (fileSize < 4 || pread(fd, capture, sizeof capture, 0) != 4 ||
      std::memcmp(capture, "OggS", 4) != 0)
    return OggStream{};
  return ReadOggStream(ReaderOf(fd), fileSize);
}

long long CountNonFinite(const float* x, long long n) {
  long long count = 0;
  for (long long i = 0; i < n; ++i) count += std::fabs(x[i]) <= FLT_MAX ? 0 : 1;
  return count;
}

long long CountNonFinite(const double* x, long long n) {
  long long count = 0;
  for (long long i = 0; i < n; ++i) count += std::fabs(x[i]) <= DBL_MAX ? 0 : 1;
  return count;
}

}  // namespace

// FLAC names its bit depth with the PCM codes, but its data is compressed.
int BytesPerSample(int format) {
  if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) return 0;
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    default: return 0;
  }
}

long long StatedDataBytes(const std::string& headerLog, int format) {
  for (const DataSizeLine& l : kDataSizeLines) {
    if ((format & SF_FORMAT_TYPEMASK) != l.container) continue;
    const long long bytes = AccountValue(headerLog, l.name);
    return bytes >= l.headerBytes ? bytes - l.headerBytes : -1;
  }
  return -1;
}

AudioInput::~AudioInput() {
  if (mFile) sf_close(mFile);
}

long long AudioInput::CutWavDataBytes(const std::string& headerLog) const {
  // A file cut inside the size word of its data chunk keeps the chunk's tag within its last
  // seven bytes; the samples would begin 8 bytes after the tag, and the RIFF size says where
  // the file was to end.
  const long long riff = AccountValue(headerLog, "RIFF");
  if (riff < 0 || mFileSize < 8 || riff + 8 <= mFileSize) return -1;
  char tail[8];
  const long long from = mFileSize - 8;
  if (pread(mFd, tail, sizeof tail, static_cast<off_t>(from)) != static_cast<ssize_t>(sizeof tail))
    return -1;
  for (int k = 4; k >= 1; --k) {
    if (std::memcmp(tail + k, "data", 4) == 0) return riff + 8 - (from + k + 8);
  }
  return -1;
}

bool AudioInput::Open(const std::string& path, int maxChannels, std::string* error) {
  const int fd = OpenRegularFile(path, "audio file", error);
  if (fd < 0) return false;
  struct stat st {};
  mFileSize = fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  const OggStream ogg = ReadOggPages(fd, mFileSize);
  mOggCut = ogg.end == OggEnd::kCut;
  mInfo = SF_INFO{};
  mFile = mDecoderMessages.Catch([&] { return sf_open_fd(fd, SFM_READ, &mInfo, SF_TRUE); });
  if (!mFile) {
    *error = "cannot read " + path + ": " +
             (mOggCut ? "its Ogg stream ends without its last page, before any audio that can be "
                        "read: the file is cut short"
                      : OpenFailure(mDecoderMessages.Summary()));
    return false;
  }
  mFd = fd;
  mPath = path;
  mCatchReads = DecodedByMpg123(mInfo.format);
  if (mInfo.samplerate < kMinSampleRate || mInfo.samplerate > kMaxSampleRate) {
    *error = path + " has a sample rate of " + RateText(mInfo.samplerate) +
             "; 8000 to 384000 Hz are supported";
    return false;
  }
  if (mInfo.channels < 1 || mInfo.channels > maxChannels) {
    *error = path + " has " + std::to_string(mInfo.channels) + " channels; 1 to " +
             std::to_string(maxChannels) + " are supported";
    return false;
  }
  // A stream whose header gives no length (an OGG file cut before its end) reports the
  // largest count there is.
  mLengthKnown = mInfo.frames >= 0 && mInfo.frames < SF_COUNT_MAX;
  mFrames = mLengthKnown ? static_cast<long long>(mInfo.frames) : 0;
  // A decoder that cannot read an Ogg stream's first audio page (damaged) times the stream
  // from the next one, as though it started there: its last page tells the length.
  const long long byLastPage = LengthByLastPage(ogg, mFrames, Rate());
  if (mLengthKnown && byLastPage > mFrames) mFrames = byLastPage;
  mHeaderFrames = mFrames;
  const int bytes = BytesPerSample(mInfo.format);
  if (bytes > 0) {
    const long long frameBytes = static_cast<long long>(mInfo.channels) * bytes;
    // libsndfile shortens a data chunk that runs past the end of the file to what is there;
    // its account of the header keeps what the header said. Other headers keep their claim,
    // which the file's size then limits.
    char log[4096] = {};
    sf_command(mFile, SFC_GET_LOG_INFO, log, sizeof log - 1);
    long long stated = StatedDataBytes(log, mInfo.format);
    if (stated <= 0 && IsWav(mInfo.format)) stated = CutWavDataBytes(log);
    if (stated > 0 && stated / frameBytes > mHeaderFrames) mHeaderFrames = stated / frameBytes;
    if (mFileSize >= 0 && mFrames > mFileSize / frameBytes) mFrames = mFileSize / frameBytes;
  }
  mTags = ReadAudioTags(mFile, mInfo.channels);
  if (IsWav(mInfo.format) && mFileSize > 0) return ReadWavThrough(error);
  return true;
}

bool AudioInput::ReadWavThrough(std::string* error) {
  WavData data;
  if (!FindWavData(ReaderOf(mFd), mFileSize, &data) || data.bytes <= data.statedBytes) return true;
  mStatedBytes = data.statedBytes;
  mHeldBytes = data.bytes;
  const int bytes = BytesPerSample(mInfo.format);
  if (bytes <= 0) return true;  // a coded WAV: the header's frames are read, and a line says so
  // The samples as they lie, from the data's first byte to its real end. The new handle starts
  // at the file's start: libsndfile takes a file opened further on for one embedded there.
  const int rawFd = dup(mFd);
  if (rawFd < 0 || lseek(rawFd, 0, SEEK_SET) != 0) {
    if (rawFd >= 0) close(rawFd);
    return true;
  }
  SF_INFO raw{};
  raw.samplerate = mInfo.samplerate;
  raw.channels = mInfo.channels;
  raw.format = SF_FORMAT_RAW | (mInfo.format & SF_FORMAT_SUBMASK) | SF_ENDIAN_LITTLE;
  SNDFILE* file = sf_open_fd(rawFd, SFM_READ, &raw, SF_TRUE);
  sf_count_t offset = data.offset;
  // The offset is taken from the next seek on.
  if (!file || sf_command(file, SFC_SET_RAW_START_OFFSET, &offset, sizeof offset) != 0 ||
      sf_seek(file, 0, SEEK_SET) != 0) {
    *error = "cannot read " + mPath + " past the length its header gives: " + sf_strerror(file);
    if (file) sf_close(file);
    return false;
  }
  sf_close(mFile);
  mFile = file;
  mFd = rawFd;
  const long long frameBytes = static_cast<long long>(mInfo.channels) * bytes;
  mReadThrough = true;
  mFrames = mHeaderFrames = mReadLimit = data.bytes / frameBytes;
  mLengthKnown = true;
  return true;
}

template <class Sample, class Decode>
long long AudioInput::ReadFrames(Sample* interleaved, long long frames, Decode decode) {
  if (!mError.empty()) return -1;
  long long done = 0;
  while (done < frames && !mEnded) {
    long long want = std::min(kDecodeFrames, frames - done);
    if (mReadLimit >= 0) want = std::min(want, mReadLimit - mFramesRead);
    if (want <= 0) {
      mEnded = true;
      break;
    }
    Sample* at = interleaved + done * mInfo.channels;
    const auto call = [&] {
      return static_cast<long long>(decode(mFile, at, static_cast<sf_count_t>(want)));
    };
    const long long n = mCatchReads ? mDecoderMessages.Catch(call) : call();
    // The decoder's error is that of its last call only.
    if (sf_error(mFile) != SF_ERR_NO_ERROR) {
      if (mEndError.empty()) mEndError = DecoderError(mFile);
      // Before the end of the file it is damage; at the end, a file cut short, unless frames
      // still follow.
      if (!DecoderAtFileEnd()) mError = mEndError;
    } else if (n > 0 && !mEndError.empty()) {
      mError = mEndError;  // frames after it: the decoder stepped over damage
    }
    if (!mError.empty()) return -1;
    if (n <= 0) {
      mEnded = true;
      break;
    }
    mNonFinite += CountNonFinite(at, n * mInfo.channels);
    done += n;
    mFramesRead += n;
  }
  return done;
}

long long AudioInput::Read(float* interleaved, long long frames) {
  return ReadFrames(interleaved, frames, sf_readf_float);
}

long long AudioInput::Read(double* interleaved, long long frames) {
  return ReadFrames(interleaved, frames, sf_readf_double);
}

bool AudioInput::DecoderAtFileEnd() const {
  // A decoder that lost its stream only because the bytes ran out has read the file to its
  // end; damage inside the file stops it before. Uncompressed data has no decoder to lose.
  if (mFd < 0 || mFileSize < 0 || BytesPerSample(mInfo.format) > 0) return false;
  return lseek(mFd, 0, SEEK_CUR) >= mFileSize;
}

std::string AudioInput::ReadError() const {
  if (mError.empty()) return "";
  const std::string said = mDecoderMessages.Summary();
  return "error reading " + mPath + ": " + mError +
         (said.empty() ? "" : " (" + DecoderName() + " reported: " + said + ")");
}

std::vector<std::string> AudioInput::EndWarnings(bool readToEnd) const {
  std::vector<std::string> lines;
  if (readToEnd && mFramesRead < mHeaderFrames) {
    lines.push_back(mPath + " is shorter than its header says: the header announces " +
                    FramesText(mHeaderFrames, Rate()) + ", the file holds " +
                    FramesText(mFramesRead, Rate()) + "; the " + std::to_string(mFramesRead) +
                    " frames there are measured");
  }
  if (readToEnd && mOggCut) {
    lines.push_back(mPath +
                    " is cut short: its Ogg stream ends without its last page; the file holds " +
                    FramesText(mFramesRead, Rate()) + "; the " + std::to_string(mFramesRead) +
                    " frames there are measured");
  }
  if (readToEnd && mHeldBytes > mStatedBytes) lines.push_back(HeldPastHeaderLine());
  if (mNonFinite > 0) {
    lines.push_back(mPath + " holds " + std::to_string(mNonFinite) + " non-finite sample" +
                    (mNonFinite == 1 ? "" : "s") +
                    " (NaN or infinite); every reading leaves them out");
  }
  const std::string said = mDecoderMessages.Summary();
  if (!said.empty()) lines.push_back(DecoderName() + " reported on " + mPath + ": " + said);
  return lines;
}

std::string AudioInput::DecoderName() const {
  return mCatchReads ? "the MP3 decoder" : "the decoder";
}

std::string AudioInput::HeldPastHeaderLine() const {
  const std::string why = mPath +
                          " holds more audio than its header says (its size words are too small "
                          "for it, as in a WAV past 4 GiB): ";
  if (mReadThrough) {
    const long long frameBytes =
        mInfo.channels * static_cast<long long>(BytesPerSample(mInfo.format));
    return why + "the header announces " + FramesText(mStatedBytes / frameBytes, Rate()) +
           ", the file holds " + FramesText(mReadLimit, Rate()) + "; all " +
           std::to_string(mFramesRead) + " frames are measured";
  }
  return why + "the header announces " + std::to_string(mStatedBytes) +
         " bytes of data, the file holds " + std::to_string(mHeldBytes) + "; only the header's " +
         FramesText(mFramesRead, Rate()) + " are measured";
}

}  // namespace kvtool
