#include "tools/common/AudioInput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tools/common/InputFile.h"

namespace kvtool {

namespace {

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

std::string RateText(int rate) { return std::to_string(rate) + " Hz"; }

std::string FramesText(long long frames, double rate) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%lld frames (%.3f s)", frames,
                rate > 0.0 ? static_cast<double>(frames) / rate : 0.0);
  return buf;
}

}  // namespace

long long StatedDataBytes(const std::string& headerLog) {
  // The data chunks of WAV, RF64 and AU ("Data Size") and AIFF's sound chunk, whose length
  // counts an offset and a block size of 4 bytes each before the samples.
  struct Label {
    const char* name;
    long long headerBytes;
  };
  const Label labels[] = {{"data", 0}, {"Data Size", 0}, {"SSND", 8}};
  std::istringstream lines(headerLog);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(':');
    const std::size_t should = line.find("(should be ");
    if (colon == std::string::npos || should == std::string::npos || should < colon) continue;
    const std::size_t from = line.find_first_not_of(' ');
    std::string name = line.substr(from, colon - from);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (const Label& l : labels) {
      if (name != l.name) continue;
      char* end = nullptr;
      const long long bytes = std::strtoll(line.c_str() + colon + 1, &end, 10);
      if (end == line.c_str() + colon + 1 || bytes < l.headerBytes) return -1;
      return bytes - l.headerBytes;
    }
  }
  return -1;
}

AudioInput::~AudioInput() {
  if (mFile) sf_close(mFile);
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
    // libsndfile shortens a data chunk that runs past the end of the file to what is there,
    // and says so in its account of the header; other headers keep their claim, which the
    // file's size then limits.
    char log[4096] = {};
    sf_command(mFile, SFC_GET_LOG_INFO, log, sizeof log - 1);
    const long long stated = StatedDataBytes(log);
    if (stated > 0 && stated / frameBytes > mHeaderFrames) mHeaderFrames = stated / frameBytes;
    if (mFileSize >= 0 && mFrames > mFileSize / frameBytes) mFrames = mFileSize / frameBytes;
  }
  std::vector<int> map(static_cast<std::size_t>(mInfo.channels));
  if (sf_command(mFile, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                 static_cast<int>(map.size() * sizeof(int))) == SF_TRUE)
    mChannelMap = map;
  return true;
}

long long AudioInput::Read(float* interleaved, long long frames) {
  const sf_count_t n = sf_readf_float(mFile, interleaved, frames);
  if (n <= 0 && sf_error(mFile) != SF_ERR_NO_ERROR) return StoppedAtFileEnd() ? 0 : -1;
  return n;
}

long long AudioInput::Read(double* interleaved, long long frames) {
  const sf_count_t n = sf_readf_double(mFile, interleaved, frames);
  if (n <= 0 && sf_error(mFile) != SF_ERR_NO_ERROR) return StoppedAtFileEnd() ? 0 : -1;
  return n;
}

bool AudioInput::StoppedAtFileEnd() const {
  // A decoder that lost its stream only because the bytes ran out has read the file to its
  // end; damage inside the file stops it before.
  if (mFd < 0 || mFileSize < 0 || BytesPerSample(mInfo.format) > 0) return false;
  return lseek(mFd, 0, SEEK_CUR) >= mFileSize;
}

std::string AudioInput::ReadError() const {
  if (!mFile || sf_error(mFile) == SF_ERR_NO_ERROR || StoppedAtFileEnd()) return "";
  return sf_strerror(mFile);
}

std::string AudioInput::ShortfallWarning(long long framesRead) const {
  if (framesRead >= mHeaderFrames) return "";
  return mPath + " is shorter than its header says: the header announces " +
         FramesText(mHeaderFrames, Rate()) + ", the file holds " + FramesText(framesRead, Rate()) +
         "; the " + std::to_string(framesRead) + " frames there are measured";
}

}  // namespace kvtool
