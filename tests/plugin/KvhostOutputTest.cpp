// kvhost's --out file over the meter module: an integer output clips what a pre-gain raised
// past full scale and says how much, a float output keeps it, the format follows the file's
// name, and the input's header kind and tags stay.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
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
  EXPECT_EQ(r.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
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
      // Below 4 GiB a WAV is written as one, without the room RF64 keeps for 64-bit sizes.
      {wav, "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {ogg, "out.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24},
  };
  for (const Case& c : cases) {
    const std::string out = TempPath(c.name);
    int rc = 0;
    const std::string said = RunKvhost("--out '" + out + "' '" + c.input + "'", &rc);
    ASSERT_EQ(rc, 0) << said.substr(0, 400);
    EXPECT_EQ(Read(out).format, c.format) << c.name;
    if ((c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV ||
        (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX) {
      EXPECT_EQ(kvhosttest::RunCommand("head -c 16 '" + out + "' | tail -c 8", &rc), "WAVEfmt ");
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

// A second of stereo float audio below the limiter's ceiling of -1 dBFS, a different tone on
// each channel.
std::string WriteTones(const std::string& name, long frames) {
  const std::string path = TempPath(name);
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!f) return path;
  std::vector<float> s;
  for (long i = 0; i < frames; ++i) {
    s.push_back(static_cast<float>(0.5 * std::sin(2.0 * M_PI * 997.0 * i / 48000.0)));
    s.push_back(static_cast<float>(0.25 * std::sin(2.0 * M_PI * 3001.0 * i / 48000.0 + 1.0)));
  }
  sf_writef_float(f, s.data(), frames);
  sf_close(f);
  return path;
}

// The lines of kvhost's output that begin with "kvhost: " (its stderr).
std::vector<std::string> ToolLines(const std::string& said) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = said.find('\n', from)) != std::string::npos; from = end + 1) {
    if (said.compare(from, 8, "kvhost: ") == 0) lines.push_back(said.substr(from, end - from));
  }
  return lines;
}

TEST(KvhostOutput, WithTheLimiterOnTheOutputIsAlignedWithTheInputAndAsLong) {
  // A host's bounce drops the first 127 frames (the limiter's look-ahead) and feeds 127
  // frames of silence after the input: below the ceiling the file is the input.
  struct Case {
    const char* name;
    long frames;
    int block;
  };
  const Case cases[] = {
      {"second", 48000, 512},
      {"blocks shorter than the latency", 48000, 100},
      {"odd blocks", 48000, 37},
      {"audio shorter than the latency", 100, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = WriteTones("tones.wav", c.frames);
    const std::string out = TempPath("aligned.wav");
    int rc = 0;
    const std::string block = " --block " + std::to_string(c.block) + " ";
    const std::string said =
        RunKvhost("--set 'Enable Limiter=On'" + block + "--out '" + out + "' '" + in + "'", &rc);
    ASSERT_EQ(rc, 0) << said.substr(0, 400);
    EXPECT_TRUE(ToolLines(said).empty()) << ToolLines(said).front();
    EXPECT_EQ(kvhosttest::JsonField(said, "latency"), "127");
    EXPECT_EQ(kvhosttest::JsonField(said, "frames"), std::to_string(c.frames));
    const ReadBack input = Read(in), output = Read(out);
    ASSERT_EQ(output.samples.size(), input.samples.size());
    for (std::size_t i = 0; i < input.samples.size(); ++i)
      ASSERT_NEAR(output.samples[i], input.samples[i], 1e-6) << "sample " << i;
    // The meter measures the 127 frames of silence too, as in a host's bounce: its levels stay
    // those of the input, and the report's length is the input's.
    const std::string alone = RunKvhost("--set 'Enable Limiter=On'" + block + "'" + in + "'", &rc);
    ASSERT_EQ(rc, 0) << alone.substr(0, 400);
    EXPECT_EQ(kvhosttest::JsonField(alone, "frames"), std::to_string(c.frames));
    for (const char* reading : {"integrated", "momentaryMax", "peakMax"}) {
      const std::string with = kvhosttest::JsonField(said, reading);
      const std::string without = kvhosttest::JsonField(alone, reading);
      if (with == without) continue;  // also both null
      ASSERT_NE(with, "null") << reading;
      ASSERT_NE(without, "null") << reading;
      EXPECT_NEAR(std::stod(with), std::stod(without), 0.05) << reading;
    }
    std::remove(out.c_str());
    std::remove(in.c_str());
  }
}

TEST(KvhostOutput, ALatencyThatChangesDuringTheRunIsNotCompensatedAndOneLineSaysSo) {
  const std::string in = WriteTones("tones.wav", 48000);
  const std::string out = TempPath("shifted.wav");
  const std::string script = TempPath("limiter.txt");
  std::ofstream(script) << "at 0.5\nset Enable Limiter=On\n";
  int rc = 0;
  const std::string said =
      RunKvhost("--script '" + script + "' --out '" + out + "' '" + in + "'", &rc);
  ASSERT_EQ(rc, 0) << said.substr(0, 400);
  const std::vector<std::string> lines = ToolLines(said);
  ASSERT_EQ(lines.size(), 1u) << said.substr(0, 400);
  EXPECT_EQ(lines[0], "kvhost: warning: --out " + out + ": the plug-in's latency changed from 0 to "
                      "127 frames at 0.5 s; the file is aligned for the 0 frames at the start, so "
                      "from 0.5 s on it is 127 frames late");
  // Aligned up to the change, and as long as the input.
  const ReadBack input = Read(in), output = Read(out);
  ASSERT_EQ(output.samples.size(), input.samples.size());
  for (std::size_t i = 0; i < 2 * 24000; ++i)
    ASSERT_NEAR(output.samples[i], input.samples[i], 1e-6) << "sample " << i;
  std::remove(script.c_str());
  std::remove(out.c_str());
  std::remove(in.c_str());
}

// The ids of a RIFF file's chunks in their order, and the WAV's format tag.
struct RiffLayout {
  std::vector<std::string> chunks;
  int formatTag = -1;
};

RiffLayout LayoutOf(const std::string& path) {
  RiffLayout layout;
  const std::string b = metertest::ReadFile(path);
  auto le = [&](std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
  };
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = le(at + 4, 4);
    layout.chunks.push_back(b.substr(at, 4));
    if (b.compare(at, 4, "fmt ") == 0) layout.formatTag = static_cast<int>(le(at + 8, 2));
    at += 8 + size + (size & 1);
  }
  return layout;
}

using BroadcastInfo = SF_BROADCAST_INFO_VAR(4096);

// What libsndfile reads of a file's tags.
struct Tags {
  bool hasBroadcast = false;
  BroadcastInfo broadcast{};
  std::vector<std::string> strings;  // "kind=text"
  std::vector<int> channelMap;
};

Tags TagsOf(const std::string& path) {
  Tags t;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return t;
  t.hasBroadcast =
      sf_command(f, SFC_GET_BROADCAST_INFO, &t.broadcast, sizeof t.broadcast) == SF_TRUE;
  for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind) {
    if (const char* text = sf_get_string(f, kind)) t.strings.push_back(std::to_string(kind) + "=" + text);
  }
  std::vector<int> map(static_cast<std::size_t>(info.channels));
  if (sf_command(f, SFC_GET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int))) ==
      SF_TRUE)
    t.channelMap = map;
  sf_close(f);
  return t;
}

// A tenth of a second of a sine in `format`, with a broadcast extension, text tags and a
// speaker layout where asked.
std::string WriteTagged(const std::string& name, int format, int channels, bool broadcast,
                        bool strings, const std::vector<int>& channelMap) {
  const std::string path = TempPath(name);
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!f) return path;
  if (broadcast) {
    BroadcastInfo b{};
    std::strcpy(b.description, "Morning news, take 3");
    std::strcpy(b.originator, "Studio B");
    std::strcpy(b.originator_reference, "REF12345");
    std::memcpy(b.origination_date, "2024-05-01", 10);
    std::memcpy(b.origination_time, "10:20:30", 8);
    b.time_reference_low = 123456789;  // the programme's place in the day
    b.time_reference_high = 1;
    b.version = 2;
    b.loudness_value = -2300;
    std::strcpy(b.coding_history, "A=PCM,F=48000,W=16,M=stereo,T=recorder\r\n");
    b.coding_history_size = static_cast<std::uint32_t>(std::strlen(b.coding_history));
    EXPECT_EQ(sf_command(f, SFC_SET_BROADCAST_INFO, &b, sizeof b), SF_TRUE);
  }
  if (strings) {
    sf_set_string(f, SF_STR_TITLE, "News at ten");
    sf_set_string(f, SF_STR_ARTIST, "The anchor");
    sf_set_string(f, SF_STR_COMMENT, "for playout");
  }
  if (!channelMap.empty()) {
    std::vector<int> map = channelMap;
    EXPECT_EQ(sf_command(f, SFC_SET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int))),
              SF_TRUE);
  }
  std::vector<float> s(4800 * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<float>(0.1 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i / channels) / 48000.0));
  sf_writef_float(f, s.data(), 4800);
  sf_close(f);
  return path;
}

// A bounce keeps the input's header: a plain WAV stays plain and an extensible one
// extensible, with no chunk of RF64's, and the broadcast extension, the text tags and the
// speaker layout come along where the output's format takes them.
TEST(KvhostOutput, TheBounceKeepsTheInputsHeaderKindAndTags) {
  constexpr int kPcm = 1, kExtensible = 0xFFFE;
  const std::vector<int> kSide51 = {SF_CHANNEL_MAP_LEFT,        SF_CHANNEL_MAP_RIGHT,
                                    SF_CHANNEL_MAP_CENTER,      SF_CHANNEL_MAP_LFE,
                                    SF_CHANNEL_MAP_SIDE_LEFT,   SF_CHANNEL_MAP_SIDE_RIGHT};
  const struct {
    const char* name;
    int format;
    int channels;
    bool broadcast, strings;
    std::vector<int> channelMap;
    const char* out;
    int formatTag;  // -1: not a WAV
    std::vector<std::string> chunks;
  } cases[] = {
      {"16-bit stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, false, false, {}, "out.wav", kPcm,
       {"fmt ", "data"}},
      {"a broadcast WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true, true, {}, "out.wav", kPcm,
       {"fmt ", "LIST", "bext", "data"}},
      // libsndfile gives every extensible WAV a fact chunk.
      {"an extensible 5.1", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6, false, false, kSide51, "out.wav",
       kExtensible, {"fmt ", "fact", "data"}},
      {"a broadcast WAV into FLAC", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true, true, {}, "out.flac", -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = WriteTagged("tagged.wav", c.format, c.channels, c.broadcast, c.strings, c.channelMap);
    const std::string out = TempPath(c.out);
    int rc = 0;
    const std::string said = RunKvhost("--out '" + out + "' '" + in + "'", &rc);
    ASSERT_EQ(rc, 0) << said.substr(0, 400);
    if (c.formatTag >= 0) {
      const RiffLayout layout = LayoutOf(out);
      EXPECT_EQ(layout.formatTag, c.formatTag);
      EXPECT_EQ(layout.chunks, c.chunks);
    }
    const Tags before = TagsOf(in), after = TagsOf(out);
    EXPECT_EQ(after.strings, before.strings);
    EXPECT_EQ(after.channelMap, before.channelMap);
    const bool takesBroadcast = c.formatTag >= 0;
    EXPECT_EQ(after.hasBroadcast, c.broadcast && takesBroadcast);
    if (after.hasBroadcast) {
      const BroadcastInfo& a = after.broadcast;
      const BroadcastInfo& b = before.broadcast;
      EXPECT_STREQ(a.description, b.description);
      EXPECT_STREQ(a.originator, b.originator);
      EXPECT_STREQ(a.originator_reference, b.originator_reference);
      EXPECT_EQ(std::string(a.origination_date, 18), std::string(b.origination_date, 18));
      EXPECT_EQ(a.time_reference_low, b.time_reference_low);
      EXPECT_EQ(a.time_reference_high, b.time_reference_high);
      EXPECT_EQ(a.version, b.version);
      EXPECT_EQ(a.loudness_value, b.loudness_value);
      // libsndfile adds its line for the bounce to the history.
      const std::string history(a.coding_history, a.coding_history_size);
      EXPECT_EQ(history.rfind(std::string(b.coding_history, b.coding_history_size), 0), 0u) << history;
    }
    std::remove(out.c_str());
    std::remove(in.c_str());
  }
}

}  // namespace
#endif
