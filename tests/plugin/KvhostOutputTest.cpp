// kvhost's --out file over the meter module: an integer output clips what a pre-gain raised
// past full scale and says how much, a float output keeps it, and the format follows the
// file's name.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/plugin/KvhostRun.h"

#if defined(KVHOST_PATH) && defined(KV_METER_MODULE)
namespace {

using kvhosttest::RunKvhost;

std::string TempPath(const std::string& name) {
  return "/tmp/kv-out-" + std::to_string(getpid()) + "-" + name;
}

// A second of stereo 48 kHz audio in `format`, frame by frame the values of `pattern` on both
// channels.
std::string WriteAudio(const std::string& name, int format, const std::vector<double>& pattern) {
  const std::string path = TempPath(name);
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!f) return path;
  std::vector<double> frames;
  for (int i = 0; i < 48000; ++i) frames.insert(frames.end(), 2, pattern[i % pattern.size()]);
  sf_writef_double(f, frames.data(), 48000);
  sf_close(f);
  return path;
}

struct ReadBack {
  int format = 0;
  std::vector<double> samples;  // interleaved, as libsndfile reads them
  std::vector<short> shorts;    // the same as 16-bit integers
};

ReadBack Read(const std::string& path) {
  ReadBack r;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return r;
  r.format = info.format;
  r.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_double(f, r.samples.data(), info.frames);
  sf_seek(f, 0, SEEK_SET);
  r.shorts.resize(r.samples.size());
  sf_readf_short(f, r.shorts.data(), info.frames);
  sf_close(f);
  return r;
}

// +12 dB on 0.5, 0.1, -0.3 and 0: the first and the third end past full scale, 48000 samples
// of the second's 96000.
const std::vector<double> kPattern = {0.5, 0.1, -0.3, 0.0};
constexpr int kPastFullScale = 48000;

TEST(KvhostOutput, AnIntegerOutputClipsWhatThePreGainRaisedPastFullScale) {
  const std::string in = WriteAudio("in16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kPattern);
  for (const char* name : {"up.wav", "up.flac"}) {
    const std::string out = TempPath(name);
    int rc = 0;
    const std::string said = RunKvhost("--set PreGain=12 --out '" + out + "' '" + in + "'", &rc);
    ASSERT_EQ(rc, 0) << said.substr(0, 400);
    EXPECT_NE(said.find("kvhost: warning: --out " + out + ": " + std::to_string(kPastFullScale) +
                        " samples past full scale were clipped to it (Signed 16 bit PCM)\n"),
              std::string::npos)
        << said.substr(0, 400);
    const ReadBack r = Read(out);
    ASSERT_EQ(r.shorts.size(), 96000u) << name;
    for (std::size_t i = 0; i < r.shorts.size(); ++i) {
      const double expected = kPattern[i / 2 % kPattern.size()] * std::pow(10.0, 12.0 / 20.0);
      if (expected >= 1.0) {
        ASSERT_EQ(r.shorts[i], 32767) << name << " sample " << i;
      } else if (expected <= -1.0) {
        ASSERT_EQ(r.shorts[i], -32768) << name << " sample " << i;
      } else {
        ASSERT_NEAR(r.samples[i], expected, 1e-3) << name << " sample " << i;
      }
    }
    std::remove(out.c_str());
  }
  std::remove(in.c_str());
}

TEST(KvhostOutput, AFloatOutputKeepsWhatLiesPastFullScale) {
  const std::string in = WriteAudio("inf.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kPattern);
  const std::string out = TempPath("upf.wav");
  int rc = 0;
  const std::string said = RunKvhost("--set PreGain=12 --out '" + out + "' '" + in + "'", &rc);
  ASSERT_EQ(rc, 0) << said.substr(0, 400);
  EXPECT_EQ(said.find("clipped"), std::string::npos) << said.substr(0, 400);
  const ReadBack r = Read(out);
  EXPECT_EQ(r.format, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT);
  ASSERT_EQ(r.samples.size(), 96000u);
  EXPECT_NEAR(r.samples[0], 0.5 * std::pow(10.0, 12.0 / 20.0), 1e-5);
  EXPECT_NEAR(r.samples[4], -0.3 * std::pow(10.0, 12.0 / 20.0), 1e-5);
  std::remove(out.c_str());
  std::remove(in.c_str());
}

TEST(KvhostOutput, TheFormatFollowsTheFileNameAndAnUnknownOneIsRefusedBeforeTheAudio) {
  const std::string wav = WriteAudio("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, {0.1, -0.1});
  const std::string ogg = WriteAudio("in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, {0.1, -0.1});
  struct Case {
    const std::string& input;
    const char* name;
    int format;
  };
  const Case cases[] = {
      {wav, "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {wav, "out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      {wav, "out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      // A WAV is written as RF64 that is turned back into a WAV (its extensible kind) when it
      // stays below 4 GiB.
      {wav, "out.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
      {ogg, "out.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24},
  };
  for (const Case& c : cases) {
    const std::string out = TempPath(c.name);
    int rc = 0;
    const std::string said = RunKvhost("--out '" + out + "' '" + c.input + "'", &rc);
    ASSERT_EQ(rc, 0) << said.substr(0, 400);
    EXPECT_EQ(Read(out).format, c.format) << c.name;
    if ((c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX) {
      // The room for the 64-bit sizes it would have needed past 4 GiB.
      EXPECT_EQ(kvhosttest::RunCommand("head -c 16 '" + out + "' | tail -c 8", &rc), "WAVEJUNK");
    }
    std::remove(out.c_str());
  }
  // Refused in one line before the module is loaded: nothing rendered, nothing written.
  const std::string out = TempPath("out.xyz");
  int rc = 0;
  const std::string said = RunKvhost("--out '" + out + "' '" + wav + "'", &rc);
  EXPECT_NE(rc, 0);
  EXPECT_EQ(said.rfind("kvhost: --out " + out + ": no audio format has the extension .xyz (known: ", 0), 0u)
      << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_FALSE(std::ifstream(out).good());
  std::remove(wav.c_str());
  std::remove(ogg.c_str());
}

}  // namespace
#endif
