// The same programme stored in every format the tools read gives the same measurement: the
// lossless ones to within 0.01 LU of the float WAV, the lossy ones near it; a file cut short
// is measured as far as it goes with one line giving both lengths, and damage inside a
// compressed file is a reading error.
#include <unistd.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/StderrToFile.h"
#include "tools/common/AudioInput.h"
#include "tools/measure/Measure.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr int kChannels = 2;

// 3 s of a 1 kHz sine peaking at -20 dBFS, then 3 s at -30 dBFS, on both channels: gated, the
// integrated loudness is the mean of both powers, -22.6 LUFS.
std::vector<float> Programme() {
  std::vector<float> out;
  for (double dbfs : {-20.0, -30.0}) {
    const double a = std::pow(10.0, dbfs / 20.0);
    for (int i = 0; i < 3 * kRate; ++i) {
      const std::size_t n = out.size() / kChannels;
      const float s = static_cast<float>(a * std::sin(2.0 * M_PI * 1000.0 * n / kRate));
      for (int c = 0; c < kChannels; ++c) out.push_back(s);
    }
  }
  return out;
}

// The programme written by libsndfile in `format`; false when this build cannot write it.
bool WriteProgramme(const std::string& path, int format) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = kChannels;
  info.format = format;
  if (!sf_format_check(&info)) return false;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const std::vector<float> p = Programme();
  const sf_count_t frames = static_cast<sf_count_t>(p.size() / kChannels);
  const bool whole = sf_writef_float(f, p.data(), frames) == frames;
  return sf_close(f) == 0 && whole;
}

std::vector<std::string>& Warnings() {
  static std::vector<std::string> lines;
  return lines;
}
void Collect(const std::string& line) { Warnings().push_back(line); }

bool MeasureFile(const std::string& path, kvmeasure::Result* r, std::string* error) {
  kvmeasure::Options o;
  o.path = path;
  Warnings().clear();
  return kvmeasure::MeasureSource(o, *r, *error, Collect);
}

class AudioFormats : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(testing::TempDir()) / ("audio_formats_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  std::string At(const std::string& name) const { return (root / name).string(); }
  fs::path root;
};

void CutTo(const std::string& path, std::uintmax_t bytes) { fs::resize_file(path, bytes); }

}  // namespace

TEST_F(AudioFormats, EveryFormatGivesTheReadingsOfTheWavOfTheSameAudio) {
  kvmeasure::Result wav;
  std::string error;
  ASSERT_TRUE(WriteProgramme(At("ref.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  ASSERT_TRUE(MeasureFile(At("ref.wav"), &wav, &error)) << error;
  ASSERT_TRUE(wav.integrated.valid && wav.loudnessRange.valid);
  EXPECT_NEAR(wav.integrated.value, -22.6, 0.05);
  EXPECT_GT(wav.loudnessRange.value, 5.0);

  struct Case {
    const char* name;
    int format;
    double tolerance;  // LU and dB
    bool required;     // every libsndfile build writes it
  };
  const Case cases[] = {
      {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.01, true},
      {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0.01, true},
      {"pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 0.01, true},
      {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 0.01, true},
      {"pcm16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0.01, true},
      {"float.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 0.01, true},
      {"pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.01, true},
      {"pcm24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 0.01, true},
      {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.1, true},
      {"opus.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, 0.2, false},
      {"layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.2, false},
  };
  for (const Case& c : cases) {
    const std::string path = At(c.name);
    if (!WriteProgramme(path, c.format)) {
      EXPECT_FALSE(c.required) << c.name << " cannot be written";
      continue;
    }
    kvmeasure::Result r;
    ASSERT_TRUE(MeasureFile(path, &r, &error)) << c.name << ": " << error;
    EXPECT_TRUE(Warnings().empty()) << c.name << ": " << Warnings().front();
    ASSERT_TRUE(r.integrated.valid && r.loudnessRange.valid) << c.name;
    EXPECT_NEAR(r.integrated.value, wav.integrated.value, c.tolerance) << c.name;
    EXPECT_NEAR(r.loudnessRange.value, wav.loudnessRange.value, 2 * c.tolerance) << c.name;
    EXPECT_NEAR(r.shortTermMax.value, wav.shortTermMax.value, c.tolerance) << c.name;
    if (c.tolerance <= 0.01) {
      EXPECT_EQ(r.frames, wav.frames) << c.name;
      EXPECT_NEAR(r.truePeakMax.value, wav.truePeakMax.value, c.tolerance) << c.name;
    }
  }
}

TEST_F(AudioFormats, AFileCutShortIsMeasuredWithOneLineGivingBothLengths) {
  struct Case {
    const char* name;
    int format;
    std::uintmax_t keep;  // bytes
  };
  const Case cases[] = {
      // A data chunk that runs past the end (libsndfile shortens it).
      {"cut16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000},
      {"cutf.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 200001},
      {"cut16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 5000},
      {"cut16.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 5000},
      // A stream that ends before the frames its header announces.
      {"cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 40000},
  };
  for (const Case& c : cases) {
    const std::string path = At(c.name);
    ASSERT_TRUE(WriteProgramme(path, c.format)) << c.name;
    CutTo(path, c.keep);
    kvmeasure::Result r;
    std::string error;
    ASSERT_TRUE(MeasureFile(path, &r, &error)) << c.name << ": " << error;
    EXPECT_GT(r.frames, 0) << c.name;
    EXPECT_LT(r.frames, 6 * kRate) << c.name;
    ASSERT_EQ(Warnings().size(), 1u) << c.name;
    const std::string& w = Warnings()[0];
    EXPECT_NE(w.find(path + " is shorter than its header says"), std::string::npos) << w;
    EXPECT_NE(w.find("announces 288000 frames (6.000 s)"), std::string::npos) << w;
    EXPECT_NE(w.find("holds " + std::to_string(r.frames) + " frames"), std::string::npos) << w;
    EXPECT_EQ(w.find('\n'), std::string::npos) << w;
  }
  // A whole file says nothing; the header's count and the file's agree.
  ASSERT_TRUE(WriteProgramme(At("whole.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
  kvtool::AudioInput in;
  std::string error;
  ASSERT_TRUE(in.Open(At("whole.flac"), 8, &error)) << error;
  EXPECT_EQ(in.Frames(), 6 * kRate);
  std::vector<float> frames(static_cast<std::size_t>(kChannels) * 1000);
  while (in.Read(frames.data(), 1000) > 0) {
  }
  EXPECT_EQ(in.ReadError(), "");
  EXPECT_EQ(in.FramesRead(), 6 * kRate);
  EXPECT_TRUE(in.EndWarnings().empty());
}

TEST_F(AudioFormats, DamageInsideACompressedFileIsAReadingError) {
  const std::string path = At("damaged.flac");
  ASSERT_TRUE(WriteProgramme(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
  {
    // 400 bytes a third into the file with every other bit flipped.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes(400, '\0');
    const std::streamoff at = static_cast<std::streamoff>(fs::file_size(path) / 3);
    f.seekg(at);
    f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    for (char& b : bytes) b = static_cast<char>(b ^ 0x55);
    f.seekp(at);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // The decoder reports the damage before the end of the file: a reading error, whether it
  // stops there or goes on after it.
  kvmeasure::Result r;
  std::string error;
  EXPECT_FALSE(MeasureFile(path, &r, &error));
  EXPECT_EQ(error.rfind("error reading " + path + ": ", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST(AudioFormatHeader, TheStatedDataLengthIsReadFromTheHeaderAccount) {
  struct Case {
    int format;
    const char* log;
    long long bytes;
  };
  const Case cases[] = {
      {SF_FORMAT_WAV, "RIFF : 192036 (should be 992)\nWAVE\ndata : 192000 (should be 956)\nEnd\n",
       192000},
      {SF_FORMAT_WAV, "RIFF : 192036\nWAVE\ndata : 192000\nEnd\n", 192000},
      {SF_FORMAT_AU, ".snd\n  Data Offset : 44\n  Data Size   : 192000 (should be 956)\n", 192000},
      {SF_FORMAT_AIFF, " COMM : 18\n SSND : 192008 (should be 920)\n  Offset     : 0\n", 192000},
      // The data chunk's size counts its GUID and size word.
      {SF_FORMAT_W64, "riff : 192104 (should be 50000)\nwave\ndata : 192024\n", 192000},
      {SF_FORMAT_RF64, "RF64\nds64 : 28\n  Riff size : 192096 (should be 49992)\n"
                       "  Data size : 192000\ndata : 0xFFFFFFFF\n", 192000},
      // Another format's line, or none.
      {SF_FORMAT_CAF, "data : 192004\n", -1},
      {SF_FORMAT_WAV, "", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kvtool::StatedDataBytes(c.log, c.format | SF_FORMAT_PCM_16), c.bytes) << c.log;
}

namespace {

// The offset of the first Ogg page that begins at or after `from`.
std::size_t PageAtOrAfter(const std::string& bytes, std::size_t from) {
  return bytes.find("OggS", from);
}

// The offset of the first page that ends audio packets (a granule position above 0).
std::size_t FirstAudioPage(const std::string& bytes) {
  for (std::size_t at = PageAtOrAfter(bytes, 0); at != std::string::npos;
       at = PageAtOrAfter(bytes, at + 4)) {
    long long granule = 0;
    std::memcpy(&granule, bytes.data() + at + 6, sizeof granule);
    if (granule > 0) return at;
  }
  return std::string::npos;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST_F(AudioFormats, AnOggStreamThatEndsWithoutItsLastPageIsMeasuredWithOneLine) {
  struct Case {
    const char* name;
    int format;
    bool required;
  };
  const Case formats[] = {
      {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
      {"opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, false},
  };
  for (const Case& c : formats) {
    const std::string whole = At(c.name);
    if (!WriteProgramme(whole, c.format)) {
      EXPECT_FALSE(c.required) << c.name << " cannot be written";
      continue;
    }
    kvmeasure::Result all;
    std::string error;
    ASSERT_TRUE(MeasureFile(whole, &all, &error)) << error;
    EXPECT_TRUE(Warnings().empty()) << c.name << ": " << Warnings().front();
    const std::string bytes = ReadBytes(whole);
    // Cut inside a page half-way, where a page ends half-way, and inside the first page of
    // audio after the headers.
    const std::size_t half = bytes.size() / 2;
    const std::size_t keeps[] = {half, PageAtOrAfter(bytes, half), FirstAudioPage(bytes) + 30};
    for (const std::size_t keep : keeps) {
      SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(keep));
      ASSERT_LT(keep, bytes.size());
      const std::string cut = At(std::string("cut-") + c.name);
      WriteBytes(cut, bytes.substr(0, keep));
      kvmeasure::Result r;
      if (!MeasureFile(cut, &r, &error)) {
        // libsndfile opens no Opus stream without a whole page of audio.
        EXPECT_EQ(error, "cannot read " + cut + ": its Ogg stream ends without its last page, "
                         "before any audio that can be read: the file is cut short");
        EXPECT_LT(keep, half);
        continue;
      }
      EXPECT_LT(r.frames, all.frames);
      if (keep >= half) {
        EXPECT_GT(r.frames, 0);
      }
      ASSERT_EQ(Warnings().size(), 1u);
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(r.frames) / kRate);
      const std::string frames = std::to_string(r.frames);
      EXPECT_EQ(Warnings()[0], cut + " is cut short: its Ogg stream ends without its last page; "
                                     "the file holds " + frames + " frames (" + seconds +
                                     " s); the " + frames + " frames there are measured");
    }
  }
}

TEST_F(AudioFormats, AWavWhoseSizeWordsSayLessThanItsDataIsReadToItsEnd) {
  // The header's data size and RIFF size cut to a third, as a size word that wrapped round past
  // 4 GiB leaves them: the samples are all read and measured, and one line says so.
  struct Case {
    const char* name;
    int format;
  };
  const Case cases[] = {
      {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"wavex.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = At(c.name);
    ASSERT_TRUE(WriteProgramme(path, c.format));
    kvmeasure::Result whole;
    std::string error;
    ASSERT_TRUE(MeasureFile(path, &whole, &error)) << error;
    std::string bytes = ReadBytes(path);
    const std::size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(bytes.size() - data - 8);
    const std::uint32_t frameBytes = dataBytes / (6 * kRate);
    const std::uint32_t stated = dataBytes / 3 / frameBytes * frameBytes;
    put32(data + 4, stated);
    put32(4, static_cast<std::uint32_t>(data + 8 + stated - 8));
    const std::string wrapped = At(std::string("wrapped-") + c.name);
    WriteBytes(wrapped, bytes);
    kvmeasure::Result r;
    ASSERT_TRUE(MeasureFile(wrapped, &r, &error)) << error;
    EXPECT_EQ(r.frames, 6 * kRate);
    EXPECT_EQ(r.integrated.value, whole.integrated.value);
    EXPECT_EQ(r.loudnessRange.value, whole.loudnessRange.value);
    EXPECT_EQ(r.truePeakMax.value, whole.truePeakMax.value);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find(wrapped + " holds more audio than its header says"),
              std::string::npos)
        << Warnings()[0];
    EXPECT_NE(Warnings()[0].find("the header announces " + std::to_string(stated / frameBytes) +
                                 " frames (2.000 s), the file holds 288000 frames (6.000 s); all "
                                 "288000 frames are measured"),
              std::string::npos)
        << Warnings()[0];
  }
  // Chunks after the data are no audio: a WAV whose data ends where its header says, with a
  // chunk after it, is read as it says.
  const std::string tagged = At("tagged.wav");
  ASSERT_TRUE(WriteProgramme(tagged, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  std::string bytes = ReadBytes(tagged);
  bytes += std::string("LIST\x0c\0\0\0INFOISFT\0\0\0\0", 20);
  const std::uint32_t riff = static_cast<std::uint32_t>(bytes.size() - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(riff >> (8 * i));
  WriteBytes(tagged, bytes);
  kvmeasure::Result r;
  std::string error;
  ASSERT_TRUE(MeasureFile(tagged, &r, &error)) << error;
  EXPECT_EQ(r.frames, 6 * kRate);
  EXPECT_TRUE(Warnings().empty()) << Warnings().front();
}

TEST_F(AudioFormats, WhatTheMp3DecoderPrintsBecomesOneLineOfTheTools) {
  const std::string path = At("layer3.mp3");
  if (!WriteProgramme(path, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III))
    GTEST_SKIP() << "this libsndfile writes no MP3";
  const std::string bytes = ReadBytes(path);
  // The process's stderr goes to a file while the tool reads: none of the decoder's own lines
  // may reach it.
  StderrToFile err;
  ASSERT_TRUE(err.Redirected());
  // Cut in its first bytes: a file that cannot be read, said as what it is.
  const std::string start = At("start.mp3");
  WriteBytes(start, bytes.substr(0, 300));
  kvmeasure::Result r;
  std::string startError;
  const bool startRead = MeasureFile(start, &r, &startError);
  // Damaged in its middle: the decoder steps over the damage and says so.
  std::string damaged = bytes;
  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 300; ++i) damaged[i] ^= 0x55;
  WriteBytes(At("damaged.mp3"), damaged);
  std::string error;
  const bool damagedRead = MeasureFile(At("damaged.mp3"), &r, &error);
  const std::vector<std::string> damagedWarnings = Warnings();
  EXPECT_EQ(err.Text(), "");

  EXPECT_FALSE(startRead);
  EXPECT_EQ(startError.rfind("cannot read " + start + ": no audio decodes from its start: the file "
                             "is damaged or cut short", 0),
            0u)
      << startError;
  EXPECT_EQ(startError.find("pipe"), std::string::npos) << startError;
  EXPECT_EQ(startError.find('\n'), std::string::npos) << startError;
  ASSERT_TRUE(damagedRead) << error;
  ASSERT_FALSE(damagedWarnings.empty());
  const std::string& said = damagedWarnings.back();
  EXPECT_EQ(said.rfind("the MP3 decoder reported on " + At("damaged.mp3") + ": ", 0), 0u) << said;
  EXPECT_NE(said.find("Illegal Audio-MPEG-Header"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), std::string::npos) << said;
}
