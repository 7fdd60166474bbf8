#include "tools/common/AudioInput.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tools/common/InputFile.h"

namespace kvtool {

namespace {

// Bytes per sample of the uncompressed encodings; 0 for the others, whose length cannot be
// told from the file's size.
int BytesPerSample(int format) {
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

}  // namespace

AudioInput::~AudioInput() {
  if (mFile) sf_close(mFile);
}

bool AudioInput::Open(const std::string& path, int maxChannels, std::string* error) {
  const int fd = OpenRegularFile(path, "audio file", error);
  if (fd < 0) return false;
  struct stat st {};
  const long long fileSize = fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  mInfo = SF_INFO{};
  mFile = sf_open_fd(fd, SFM_READ, &mInfo, SF_TRUE);
  if (!mFile) {
    *error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return false;
  }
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
  const int bytes = BytesPerSample(mInfo.format);
  if (bytes > 0 && fileSize >= 0 && mInfo.frames > 0 &&
      static_cast<long double>(mInfo.frames) * mInfo.channels * bytes > fileSize) {
    *error = path + ": its header claims " + std::to_string(mInfo.frames) +
             " frames, more than the file's " + std::to_string(fileSize) + " bytes hold";
    return false;
  }
  std::vector<int> map(static_cast<std::size_t>(mInfo.channels));
  if (sf_command(mFile, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                 static_cast<int>(map.size() * sizeof(int))) == SF_TRUE)
    mChannelMap = map;
  return true;
}

long long AudioInput::Read(float* interleaved, long long frames) {
  const sf_count_t n = sf_readf_float(mFile, interleaved, frames);
  if (n <= 0 && sf_error(mFile) != SF_ERR_NO_ERROR) return -1;
  return n;
}

long long AudioInput::Read(double* interleaved, long long frames) {
  const sf_count_t n = sf_readf_double(mFile, interleaved, frames);
  if (n <= 0 && sf_error(mFile) != SF_ERR_NO_ERROR) return -1;
  return n;
}

std::string AudioInput::ReadError() const {
  return mFile && sf_error(mFile) != SF_ERR_NO_ERROR ? sf_strerror(mFile) : "";
}

}  // namespace kvtool
