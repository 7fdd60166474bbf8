/*
 * Supplies a run's input audio and writes its output. The source delivers planar blocks from a
 * file or a generated sine, and tracks its position against an optional limit; the sink
 * interleaves blocks for libsndfile and counts samples beyond full scale. A sink is opened from an
 * opened source, whose channels, rate, length and tags it takes over, then written block by block
 * and committed.
 */
#include "tools/host/HostAudio.h"

#include <algorithm>
#include <cmath>

namespace kvhost {

bool HostAudioSource::OpenFile(const std::string& path, int maxChannels, std::string* error) {
  // Opened in a local and moved in last, so a failed open leaves the source as it was. A set mFile
  // is what tells the other methods that the input is not the test signal.
  auto file = std::make_unique<kvtool::AudioInput>();
  if (!file->Open(path, maxChannels, error)) return false;
  mPath = path;
  mChannels = file->Channels();
  mRate = file->Rate();
  mFrames = file->Frames();
  mFormat = file->Format();
  mFile = std::move(file);
  return true;
}

void HostAudioSource::OpenTestSignal(int channels, double rate, double seconds) {
  mChannels = channels;
  mRate = rate;
  // At least one frame: 0.5 seconds at 48000 give 24000 frames, 0 seconds give 1.
  mFrames = std::max(1LL, std::llround(seconds * rate));
}

void HostAudioSource::LimitTo(double seconds) {
  // Uses the rate that OpenFile sets, so it must come after it; it has no effect on the test
  // signal.
  if (mFile) mLimit = std::max(1LL, std::llround(seconds * mRate));
}

bool HostAudioSource::StoppedAtLimit() const {
  // A limit equal to the known length is no early stop: of 48000 frames, a limit of 24000 counts
  // once reached, but one of 48000 does not, as the file ended there anyway.
  return mLimit >= 0 && mPosition >= mLimit && (!LengthKnown() || mLimit < mFrames);
}

std::vector<std::string> HostAudioSource::EndWarnings() const {
  return mFile ? mFile->EndWarnings(!StoppedAtLimit()) : std::vector<std::string>();
}

const std::vector<int>& HostAudioSource::ChannelMap() const {
  static const std::vector<int> kNone;
  return mFile ? mFile->ChannelMap() : kNone;
}

const kvtool::AudioTags& HostAudioSource::Tags() const {
  static const kvtool::AudioTags kNone;
  return mFile ? mFile->Tags() : kNone;
}

long HostAudioSource::Read(Planar* block, long n) {
  const std::size_t channels = static_cast<std::size_t>(mChannels);
  block->resize(channels);
  // Each channel gets n frames of room even when fewer are filled; only the returned count of them
  // is valid.
  for (auto& ch : *block) ch.resize(static_cast<std::size_t>(n));
  if (!mFile) {
    const long count = static_cast<long>(std::min<long long>(n, mFrames - mPosition));
    const double amp = std::pow(10.0, -23.0 / 20.0);
    const double w = 2.0 * M_PI * 1000.0 / mRate;
    for (long f = 0; f < count; ++f) {
      // The phase comes from the absolute position, so the 1000 Hz sine runs on without a jump
      // between blocks. Its peak, 23 dB below full scale, is about 0.0708.
      const float s = static_cast<float>(amp * std::sin(w * static_cast<double>(mPosition + f)));
      for (auto& ch : *block) ch[static_cast<std::size_t>(f)] = s;
    }
    mPosition += count;
    return count;
  }
  // With a limit of 1000 and 900 frames read, a request for 512 becomes 100; the next becomes 0
  // and ends the input.
  if (mLimit >= 0) n = static_cast<long>(std::min<long long>(n, mLimit - mPosition));
  if (n <= 0) return 0;
  mInterleaved.resize(static_cast<std::size_t>(n) * channels);
  const long long got = mFile->Read(mInterleaved.data(), n);
  // Callers must tell -1, a read error, from 0, the end.
  if (got < 0) return -1;
  for (long long f = 0; f < got; ++f)
    for (std::size_t c = 0; c < channels; ++c)
      (*block)[c][static_cast<std::size_t>(f)] = mInterleaved[static_cast<std::size_t>(f) * channels + c];
  mPosition += got;
  return static_cast<long>(got);
}

HostAudioSink::~HostAudioSink() {
  if (mSnd) sf_close(mSnd);
}

bool HostAudioSink::Open(const std::string& path, const HostAudioSource& in,
                         const OutputFormat& format, std::string* error) {
  if (!mFile.Create(path, "output file", error)) return false;
  mPath = path;
  mChannels = in.Channels();
  mClips = format.clips;
  // As long as the input, which the bounce keeps.
  const WrittenFormat written =
      FormatForLength(format, in.Channels(), in.LengthKnown() ? in.Frames() : -1);
  mFrameLimit = written.frameLimit;
  SF_INFO info{};
  info.channels = in.Channels();
  info.samplerate = static_cast<int>(std::lround(in.Rate()));
  info.format = written.format;
  // SF_FALSE keeps sf_close from closing the descriptor, which belongs to mFile and is still
  // needed there.
  mSnd = sf_open_fd(mFile.Fd(), SFM_WRITE, &info, SF_FALSE);
  if (!mSnd) {
    *error = "cannot write " + path + " as " + format.container + ", " + format.encoding + ": " +
             sf_strerror(nullptr);
    return false;
  }
  // Set before any samples are written, as libsndfile requires; at close it then makes the file a
  // plain WAV if it stayed small enough.
  if (written.rf64Downgrade) sf_command(mSnd, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  kvtool::WriteAudioTags(mSnd, in.Tags());
  // Without it libsndfile lets a float past full scale wrap round to the other sign.
  if (mClips) sf_command(mSnd, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return true;
}

bool HostAudioSink::Write(const std::vector<float*>& planar, long n, std::string* error) {
  const std::size_t channels = static_cast<std::size_t>(mChannels);
  mInterleaved.resize(static_cast<std::size_t>(n) * channels);
  for (long f = 0; f < n; ++f)
    for (std::size_t c = 0; c < channels; ++c)
      mInterleaved[static_cast<std::size_t>(f) * channels + c] = planar[c][f];
  if (mClips) {
    // Counts samples, not frames, and exactly 1.0 or -1.0 is not over.
    for (const float v : mInterleaved) mClipped += (v > 1.0f || v < -1.0f) ? 1 : 0;
  }
  // The block is refused whole: with a limit of 1000 and 900 written, 100 frames fit and 101 fail.
  if (mFrameLimit >= 0 && mWritten + n > mFrameLimit) {
    *error = "cannot write all of " + mPath + ": the audio runs past the 4 GiB a WAV holds (the "
             "input held more than its header said); an output named .rf64 takes it";
    return false;
  }
  mWritten += n;
  if (sf_writef_float(mSnd, mInterleaved.data(), n) != n) {
    // An encoder that refuses samples leaves no error of libsndfile's to tell.
    const bool told = sf_error(mSnd) != SF_ERR_NO_ERROR;
    *error = "cannot write all of " + mPath + ": " +
             (told ? sf_strerror(mSnd) : "the encoder refused the samples without a reason");
    return false;
  }
  return true;
}

bool HostAudioSink::Finish(std::string* error) {
  if (!mSnd) return true;
  // Closing writes what is still buffered and completes the header, so some errors show only here.
  // The handle is gone afterwards, so the text comes from the returned code.
  const int closed = sf_close(mSnd);
  mSnd = nullptr;
  if (closed != 0) {
    *error = "cannot write all of " + mPath + ": " + sf_error_number(closed);
    return false;
  }
  return mFile.Finish(error);
}

// A failed Finish keeps the file from being committed; after an earlier successful one, mSnd is
// null and Finish returns true at once.
bool HostAudioSink::Commit(std::string* error) { return Finish(error) && mFile.Commit(error); }

}  // namespace kvhost
