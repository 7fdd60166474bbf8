// Both tools read damaged and cut audio files alike: kvhost (the meter module in the host
// stand-in) and kv-measure (the engine alone) run over one table of files and give the same exit
// status and the same lines about the file: a file cut short, wherever it is cut, is measured
// with one warning giving both lengths; damage the decoder reports is a reading error; samples
// that are not finite are counted in one warning.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/plugin/MeterTestUtil.h"

#if defined(KVHOST_PATH) && defined(KV_METER_MODULE) && defined(KV_MEASURE_PATH)
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;

// `seconds` of a 1 kHz stereo sine at -20 dBFS written by libsndfile in `format`, with the
// samples at `nonFinite` replaced by +inf, -inf and NaN in turn.
void WriteSine(const std::string& path, int format, std::vector<int> nonFinite, int seconds) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  const int frames = seconds * kRate;
  std::vector<float> s(2 * static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i)
    s[2 * i] = s[2 * i + 1] = static_cast<float>(0.1 * std::sin(2.0 * M_PI * 1000.0 * i / kRate));
  const float odd[] = {std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()};
  for (std::size_t k = 0; k < nonFinite.size(); ++k) s[nonFinite[k]] = odd[k % 3];
  sf_writef_float(f, s.data(), frames);
  sf_close(f);
}

std::string Bytes(const std::string& path) { return metertest::ReadFile(path); }

void Keep(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// 300 bytes from `fraction` of the file on with every other bit flipped.
void Damage(const std::string& path, double fraction) {
  std::string b = Bytes(path);
  const std::size_t at = static_cast<std::size_t>(static_cast<double>(b.size()) * fraction);
  for (std::size_t i = at; i < b.size() && i < at + 300; ++i) b[i] = static_cast<char>(b[i] ^ 0x55);
  Keep(path, b);
}

void CutTo(const std::string& path, std::size_t bytes) { fs::resize_file(path, bytes); }

struct Outcome {
  int status = -1;
  std::vector<std::string> lines;  // stderr lines naming the file, without the tool's prefix
  std::vector<std::string> foreign;  // stderr lines that are not the tool's own
};

Outcome RunTool(const std::string& command, const std::string& prefix, const std::string& path) {
  Outcome o;
  FILE* p = popen((command + " 2>&1 >/dev/null").c_str(), "r");
  if (!p) return o;
  std::string err;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) err.append(buf, n);
  const int rc = pclose(p);
  o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) != 0) o.foreign.push_back(line);
    if (line.find(path) == std::string::npos) continue;
    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
    o.lines.push_back(line);
  }
  return o;
}

TEST(DamagedAudio, BothToolsReadEveryDamagedOrCutFileAlike) {
  const std::string root = metertest::UseTempSettingsRoot();
  const std::string dir = root + "/audio";
  fs::create_directories(dir);
  constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  constexpr long long kWhole = -1, kHalf = -2, kAllButLast1000 = -3;
  const char* const kCut = "the header announces 48000 frames (1.000 s), the file holds ";
  struct Case {
    const char* name;
    int format;          // 0: the file holds `text` instead of audio
    long long keep;      // the bytes kept: kWhole, kHalf, kAllButLast1000 or a count
    double damageAt;     // where 300 bytes are damaged, as a share of the file; 0 for none
    std::vector<int> nonFinite;  // samples made infinite or NaN
    int status;
    const char* says;  // a part of the one line about the file; "" for none
    const char* text = "";
    const char* alsoSays = "";  // a part of a second line about it
    int seconds = 1;
  };
  const Case cases[] = {
      {"whole.wav", kWav16, kWhole, 0.0, {}, 0, ""},
      {"cut-in-data.wav", kWav16, 44 + 4800 * 4, 0.0, {}, 0, "the file holds 4800 frames (0.100 s)"},
      {"cut-in-size-word.wav", kWav16, 43, 0.0, {}, 0, "the file holds 0 frames (0.000 s)"},
      {"cut-after-header.wav", kWav16, 44, 0.0, {}, 0, "the file holds 0 frames (0.000 s)"},
      {"cut-in-header.wav", kWav16, 30, 0.0, {}, 1, "cannot read"},
      {"cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 5000, 0.0, {}, 0, kCut},
      {"cut.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 5000, 0.0, {}, 0, kCut},
      {"cut.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 5000, 0.0, {}, 0, kCut},
      {"cut.flac", kFlac, kHalf, 0.0, {}, 0, kCut},
      {"damaged-middle.flac", kFlac, kWhole, 0.5, {}, 1, "error reading "},
      {"damaged-end.flac", kFlac, kWhole, 0.9, {}, 1, "error reading "},
      {"non-finite.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kWhole, 0.0, {2000, 10001, 30000}, 0,
       "holds 3 non-finite samples (NaN or infinite); every reading leaves them out"},
      {"not-audio.wav", 0, kWhole, 0.0, {}, 1, "cannot read", "this is no audio file\n"},
      {"cut.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, kAllButLast1000, 0.0, {}, 0,
       "is cut short: its Ogg stream ends without its last page; "},
      {"cut.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, kAllButLast1000, 0.0, {}, 0,
       "is cut short: its Ogg stream ends without its last page; "},
      {"cut-in-first-bytes.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 300, 0.0, {}, 1,
       "no audio decodes from its start: the file is damaged or cut short"},
      {"damaged.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, kWhole, 0.5, {}, 0,
       "is shorter than its header says", "", "the MP3 decoder reported on "},
      {"empty.wav", 0, kWhole, 0.0, {}, 1, "cannot read"},
      // The decoder cannot read the first audio page and times the stream from the next; the
      // last page gives its length.
      {"damaged-first-page.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, kWhole, 0.5, {}, 0,
       "is shorter than its header says: the header announces 96000 frames (2.000 s)", "", "", 2},
      {"damaged-first-page.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, kWhole, 0.15, {}, 0, kCut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    if (c.format == 0) {
      Keep(path, c.text);
    } else {
      ASSERT_NO_FATAL_FAILURE(WriteSine(path, c.format, c.nonFinite, c.seconds));
    }
    if (c.damageAt > 0.0) Damage(path, c.damageAt);
    if (c.keep != kWhole) {
      const std::size_t size = fs::file_size(path);
      CutTo(path, c.keep == kHalf             ? size / 2
                  : c.keep == kAllButLast1000 ? size - 1000
                                              : static_cast<std::size_t>(c.keep));
    }
    Outcome measured = RunTool("'" KV_MEASURE_PATH "' '" + path + "'", "kv-measure: ", path);
    const Outcome hosted = RunTool("XDG_DATA_HOME='" + root + "' '" KVHOST_PATH "' --module '"
                               KV_METER_MODULE "' '" + path + "'",
                               "kvhost: ", path);
    EXPECT_EQ(measured.status, c.status);
    EXPECT_EQ(hosted.status, c.status);
    EXPECT_EQ(measured.lines, hosted.lines);
    // Only the tools' own lines: nothing the decoders print of their own.
    EXPECT_TRUE(measured.foreign.empty()) << measured.foreign.front();
    EXPECT_TRUE(hosted.foreign.empty()) << hosted.foreign.front();
    if (*c.alsoSays) {
      ASSERT_EQ(measured.lines.size(), 2u);
      EXPECT_NE(measured.lines[1].find(c.alsoSays), std::string::npos) << measured.lines[1];
      measured.lines.pop_back();
    }
    if (!*c.says) {
      EXPECT_TRUE(measured.lines.empty()) << measured.lines.front();
      continue;
    }
    ASSERT_EQ(measured.lines.size(), 1u);
    EXPECT_NE(measured.lines[0].find(c.says), std::string::npos) << measured.lines[0];
    if (std::string(c.says).find("the file holds") != std::string::npos) {
      EXPECT_NE(measured.lines[0].find(path + " is shorter than its header says: " + kCut),
                std::string::npos);
    }
  }
}

}  // namespace
#endif
