// kv-measure: measures an audio file (or a built-in test signal) with the meter's own
// weighting filters and true-peak detectors and prints per-channel levels.

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/TruePeakDetector.h"
#include "dsp/WeightingFilter.h"

namespace {

constexpr int kMaxChannels = 8;
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 384000.0;
constexpr int kChunkFrames = 4096;

struct ChannelStats {
  WeightingFilter filter;
  TruePeakDetector truePeak;
  double samplePeak = 0.0;
  double sumSquares = 0.0;
};

double AmplitudeDb(double a)
{
  return std::fabs(a) > 6.309e-8 ? 8.685889638065037 * std::log(std::fabs(a)) : -144.0;
}

double PowerDb(double p)
{
  return std::fabs(p) > 4.667e-15 ? 4.342944819 * std::log(p) : -144.0;
}

void Usage(FILE* out)
{
  std::fprintf(out,
               "usage: kv-measure [FILE]\n"
               "Prints per channel the sample peak (dBFS), the true peak (dBTP) and the K-weighted\n"
               "mean-square level Leq(K) (dB). Without FILE it measures a built-in 1 kHz stereo sine\n"
               "at -23 dBFS, 20 s at 48 kHz. Reads WAV, AIFF, FLAC and the other formats of libsndfile,\n"
               "1 to %d channels at %g to %g Hz.\n",
               kMaxChannels, kMinRate, kMaxRate);
}

int Fail(const std::string& message)
{
  std::fprintf(stderr, "kv-measure: %s\n", message.c_str());
  return 1;
}

class Measurement {
 public:
  Measurement(int channels, double rate) : mChannels(channels), mStats(channels)
  {
    for (ChannelStats& s : mStats) {
      s.filter.Setup(kWeightingK, rate);
      s.truePeak.Init(rate);
    }
  }

  // Interleaved frames in.
  void Add(const double* frames, long count)
  {
    for (long i = 0; i < count; ++i) {
      for (int c = 0; c < mChannels; ++c) {
        const double x = frames[i * mChannels + c];
        ChannelStats& s = mStats[c];
        const double w = s.filter.ProcessSample(x);
        s.sumSquares += w * w;
        s.truePeak.ProcessSample(x);
        if (std::isfinite(x) && std::fabs(x) > s.samplePeak) s.samplePeak = std::fabs(x);
      }
    }
    mFrames += count;
  }

  void Print(const char* source, double rate) const
  {
    std::printf("Source:   %s\n", source);
    std::printf("Format:   %d channel%s, %.0f Hz, %ld frames (%.3f s)\n", mChannels, mChannels == 1 ? "" : "s", rate,
                mFrames, rate > 0 ? mFrames / rate : 0.0);
    std::printf("\n%-8s %14s %14s %12s\n", "Channel", "Sample peak", "True peak", "Leq(K)");
    for (int c = 0; c < mChannels; ++c) {
      const ChannelStats& s = mStats[c];
      const double ms = mFrames > 0 ? s.sumSquares / static_cast<double>(mFrames) : 0.0;
      std::printf("%-8d %9.2f dBFS %9.2f dBTP %9.2f dB\n", c + 1, AmplitudeDb(s.samplePeak),
                  AmplitudeDb(s.truePeak.mPeakHold), PowerDb(ms));
    }
  }

 private:
  int mChannels;
  std::vector<ChannelStats> mStats;
  long mFrames = 0;
};

int MeasureBuiltIn()
{
  const double rate = 48000.0;
  const int channels = 2;
  const long frames = 20 * 48000;
  const double amplitude = std::pow(10.0, -23.0 / 20.0);
  Measurement m(channels, rate);
  std::vector<double> buffer(kChunkFrames * channels);
  for (long start = 0; start < frames; start += kChunkFrames) {
    const long n = std::min<long>(kChunkFrames, frames - start);
    for (long i = 0; i < n; ++i) {
      const double v = amplitude * std::sin(2.0 * dspmath::kPi * 1000.0 * static_cast<double>(start + i) / rate);
      for (int c = 0; c < channels; ++c) buffer[i * channels + c] = v;
    }
    m.Add(buffer.data(), n);
  }
  m.Print("built-in test signal (1 kHz sine, -23 dBFS)", rate);
  return 0;
}

int MeasureFile(const char* path)
{
  SF_INFO info;
  std::memset(&info, 0, sizeof(info));
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (!file) return Fail(std::string("cannot read '") + path + "': " + sf_strerror(nullptr));
  struct Closer {
    SNDFILE* f;
    ~Closer() { sf_close(f); }
  } closer{file};

  if (info.channels < 1 || info.channels > kMaxChannels)
    return Fail(std::string("'") + path + "' has " + std::to_string(info.channels) + " channels; 1 to " +
                std::to_string(kMaxChannels) + " are supported");
  const double rate = info.samplerate;
  if (!(rate >= kMinRate && rate <= kMaxRate))
    return Fail(std::string("'") + path + "' has an unsupported sample rate of " + std::to_string(info.samplerate) +
                " Hz");

  Measurement m(info.channels, rate);
  std::vector<double> buffer(static_cast<size_t>(kChunkFrames) * info.channels);
  for (;;) {
    const sf_count_t n = sf_readf_double(file, buffer.data(), kChunkFrames);
    if (n <= 0) break;
    m.Add(buffer.data(), static_cast<long>(n));
  }
  if (sf_error(file) != SF_ERR_NO_ERROR)
    return Fail(std::string("error reading '") + path + "': " + sf_strerror(file));
  m.Print(path, rate);
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
      Usage(stdout);
      return 0;
    }
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      Usage(stderr);
      return Fail(std::string("unknown option '") + argv[i] + "'");
    }
    if (path) return Fail("only one file can be measured at a time");
    path = argv[i];
  }
  return path ? MeasureFile(path) : MeasureBuiltIn();
}
