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

namespace kvtool {

namespace {

// Frames per call of the decoder: its errors are seen per call, so that where a read stops and
// whether frames came after an error does not depend on the reader's block size.
constexpr long long kDecodeFrames = 4096;

// Bytes per sample of the uncompressed encodings; 0 for the others, whose length cannot be
// told from the file's size. FLAC names its bit depth with the PCM codes, but its data is
// compressed.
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
  mInfo = SF_INFO{};
  mFile = sf_open_fd(fd, SFM_READ, &mInfo, SF_TRUE);
  if (!mFile) {
    *error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  mFd = fd;
  mPath = path;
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
    const int container = mInfo.format & SF_FORMAT_TYPEMASK;
    if (stated <= 0 && (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX))
      stated = CutWavDataBytes(log);
    if (stated > 0 && stated / frameBytes > mHeaderFrames) mHeaderFrames = stated / frameBytes;
    if (mFileSize >= 0 && mFrames > mFileSize / frameBytes) mFrames = mFileSize / frameBytes;
  }
  std::vector<int> map(static_cast<std::size_t>(mInfo.channels));
  if (sf_command(mFile, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                 static_cast<int>(map.size() * sizeof(int))) == SF_TRUE)
    mChannelMap = map;
  return true;
}

template <class Sample, class Decode>
long long AudioInput::ReadFrames(Sample* interleaved, long long frames, Decode decode) {
  if (!mError.empty()) return -1;
  long long done = 0;
  while (done < frames && !mEnded) {
    const long long want = std::min(kDecodeFrames, frames - done);
    Sample* at = interleaved + done * mInfo.channels;
    const long long n = static_cast<long long>(decode(mFile, at, static_cast<sf_count_t>(want)));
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
  return mError.empty() ? std::string() : "error reading " + mPath + ": " + mError;
}

std::vector<std::string> AudioInput::EndWarnings(bool readToEnd) const {
  std::vector<std::string> lines;
  if (readToEnd && mFramesRead < mHeaderFrames) {
    lines.push_back(mPath + " is shorter than its header says: the header announces " +
                    FramesText(mHeaderFrames, Rate()) + ", the file holds " +
                    FramesText(mFramesRead, Rate()) + "; the " + std::to_string(mFramesRead) +
                    " frames there are measured");
  }
  if (mNonFinite > 0) {
    lines.push_back(mPath + " holds " + std::to_string(mNonFinite) + " non-finite sample" +
                    (mNonFinite == 1 ? "" : "s") +
                    " (NaN or infinite); every reading leaves them out");
  }
  return lines;
}

}  // namespace kvtool
