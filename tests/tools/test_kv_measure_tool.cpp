/*
 * Checks a loudness measuring tool through three entry points: option parsing, measuring a named
 * source, and a Measurer fed straight from memory. The signals are mostly sines whose level can be
 * worked out by hand, so the expected figures come from arithmetic and not from recorded output.
 * Measurer tests follow one order: Init with rate, channels and options, then Process on
 * interleaved samples, then GetResult. Results carry valid flags beside their values, and the
 * tests check that a missing value shows up as invalid and as null in the JSON.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/measure/Measure.h"

namespace {

// Uses a new Measurer for each call, so nothing carries over between two measurements in one test.
// The whole signal goes in as a single block.
kvmeasure::Result Measure(const std::vector<double>& signal, double rate, int channels,
                          const kvmeasure::Options& options) {
  kvmeasure::Measurer m;
  std::string error;
  // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. A refused
  // Init therefore marks the test as failed but does not stop it here.
  EXPECT_TRUE(m.Init(rate, channels, options, error)) << error;
  // The count is in frames, not samples: 192000 doubles in 2 channels are 96000 frames.
  m.Process(signal.data(), static_cast<long long>(signal.size() / channels));
  return m.GetResult();
}

// One channel of a 1 kHz sine at `dbfs` among `channels` silent ones.
std::vector<double> OnChannel(int channel, int channels, double dbfs, double seconds, double rate) {
  const long n = static_cast<long>(seconds * rate);
  std::vector<double> out(static_cast<size_t>(n) * channels, 0.0);
  // dbfs sets the sine's peak, not its RMS: -20 gives an amplitude of 0.1, and the mean square
  // lies 3.01 dB lower, at -23.01.
  const double a = std::pow(10.0, dbfs / 20.0);
  // At 48 kHz one period is exactly 48 samples, so sample 12 falls on the crest. This is why tests
  // can expect the sample peak to match dbfs within 0.01 dB.
  for (long i = 0; i < n; ++i) out[i * channels + channel] = a * std::sin(2.0 * M_PI * 1000.0 * i / rate);
  return out;
}

// The arguments start with the first option; no program name comes before them.
bool Parse(std::vector<std::string> args, kvmeasure::Options& o, std::string& error) {
  return kvmeasure::ParseOptions(args, o, error);
}

}  // namespace

TEST(KvMeasureOptions, TextsAndNumbers) {
  kvmeasure::Options o;
  std::string error;
  // Mixes the two spellings, "--name value" and "--name=value", in one command line, with the
  // input path as the bare last argument.
  ASSERT_TRUE(Parse({"--weighting", "Leq(M)", "--gate=Dial", "--momentary-ms", "100", "--short-term-ms=1000",
                     "--config", "Right", "--routing", "5.1 ITU", "--json", "in.wav"},
                    o, error))
      << error;
  EXPECT_EQ(o.weighting, 5);
  EXPECT_EQ(o.gate, 3);
  EXPECT_EQ(o.momentaryMs, 100.0);
  EXPECT_EQ(o.shortTermMs, 1000.0);
  EXPECT_EQ(o.config, 2);
  EXPECT_EQ(o.routing, 15);
  EXPECT_TRUE(o.json);
  EXPECT_EQ(o.path, "in.wav");

  // A second Options object, so values left by the first parse can't satisfy these checks. Routing
  // 43 is accepted here while 44 is refused further down, which pins the upper end of the range.
  kvmeasure::Options n;
  ASSERT_TRUE(Parse({"--weighting", "0", "--gate", "1", "--config", "11", "--routing", "43"}, n, error));
  EXPECT_EQ(n.weighting, 0);
  EXPECT_EQ(n.gate, 1);
  EXPECT_EQ(n.config, 11);
  EXPECT_EQ(n.routing, 43);
}

TEST(KvMeasureOptions, TextsAreTakenInAnyCase) {
  const struct {
    std::vector<std::string> args;
    // A pointer to member lets one table check different int fields of Options.
    int kvmeasure::Options::*field;
    int value;
  } cases[] = {
      {{"--gate", "g10"}, &kvmeasure::Options::gate, 2},
      {{"--gate=DIAL"}, &kvmeasure::Options::gate, 3},
      {{"--gate", "off"}, &kvmeasure::Options::gate, 0},
      {{"--weighting", "leq(a)+3"}, &kvmeasure::Options::weighting, 6},
      {{"--peak-mode", "PEAK"}, &kvmeasure::Options::peakMode, 0},
      {{"--config", "right"}, &kvmeasure::Options::config, 2},
      {{"--routing", "5.1 itu"}, &kvmeasure::Options::routing, 15},
  };
  for (const auto& c : cases) {
    kvmeasure::Options o;
    std::string error;
    ASSERT_TRUE(Parse(c.args, o, error)) << c.args[0] << " " << error;
    EXPECT_EQ(o.*c.field, c.value) << c.args.back();
  }
}

TEST(KvMeasureOptions, BadOptionsGiveOneLine) {
  // Covers unknown texts, numbers out of range, text where a number belongs, an unknown option, a
  // missing value and a second path. "nan" needs its own case because it parses as a number, yet
  // each ordered comparison with it is false, so a plain "below minimum or above maximum" test
  // would let it through.
  const std::vector<std::vector<std::string>> bad = {
      {"--gate", "G9"},          {"--weighting", "8"},        {"--momentary-ms", "5"},
      {"--short-term-ms", "x"},  {"--config", "Quad"},        {"--routing", "44"},
      {"--frobnicate"},          {"--gate"},                  {"a.wav", "b.wav"},
      {"--momentary-ms", "nan"},
  };
  for (const auto& args : bad) {
    kvmeasure::Options o;
    std::string error;
    EXPECT_FALSE(Parse(args, o, error)) << args[0];
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(KvMeasure, BuiltInSignalAndJson) {
  kvmeasure::Options o;
  kvmeasure::Result r;
  std::string error;
  ASSERT_TRUE(kvmeasure::MeasureSource(o, r, error)) << error;
  EXPECT_EQ(r.channels, 2);
  // 20 seconds at 48 kHz.
  EXPECT_EQ(r.frames, 960000);
  EXPECT_NEAR(r.integrated.value, -23.0, 0.1);
  EXPECT_NEAR(r.samplePeakMax.value, -23.0, 0.01);
  const std::string json = kvmeasure::FormatJson(r);
  // "-2" is only a prefix, so rounding of the integrated value doesn't matter. The dialogue values
  // are null because the default gate is not the dialogue one, and the brace after the frame count
  // pins it as the last member of its object.
  for (const char* key : {"\"integrated\": -2", "\"momentaryMax\"", "\"shortTermMax\"", "\"rangeLow\"",
                          "\"rangeHigh\"", "\"loudnessRange\"", "\"plr\"", "\"samplePeakMax\"", "\"truePeakMax\"",
                          "\"dialogIntegrated\": null", "\"dialogPercentage\": null", "\"sampleRate\": 48000",
                          "\"channels\": 2", "\"frames\": 960000}"}) {
    EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
  }
  const std::string summary = kvmeasure::FormatSummary(r, "built-in");
  EXPECT_NE(summary.find("Leq(K)"), std::string::npos);
  EXPECT_NE(summary.find("Integrated loudness"), std::string::npos);
}

TEST(KvMeasure, SilenceHasNoIntegratedLoudness) {
  kvmeasure::Options o;
  const std::vector<double> silence(48000 * 2 * 2, 0.0);
  const kvmeasure::Result r = Measure(silence, 48000.0, 2, o);
  EXPECT_FALSE(r.integrated.valid);
  EXPECT_FALSE(r.plr.valid);
  EXPECT_FALSE(r.loudnessRange.valid);
  const std::string json = kvmeasure::FormatJson(r);
  EXPECT_NE(json.find("\"integrated\": null"), std::string::npos) << json;
  // Silence has no peak level either: null, not the -144 floor.
  EXPECT_NE(json.find("\"samplePeakMax\": null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"truePeakMax\": null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"targetDifference\": null"), std::string::npos) << json;
  // Samples handed over from memory have no source name to report.
  EXPECT_NE(json.find("\"input\": null"), std::string::npos) << json;
}

TEST(KvMeasure, RightConfigMeasuresTheSecondChannelOnly) {
  kvmeasure::Options o;
  o.config = 2;  // "Right"
  const kvmeasure::Result left = Measure(OnChannel(0, 2, -20.0, 4.0, 48000.0), 48000.0, 2, o);
  EXPECT_FALSE(left.integrated.valid);
  const kvmeasure::Result right = Measure(OnChannel(1, 2, -20.0, 4.0, 48000.0), 48000.0, 2, o);
  // ASSERT, since the value below means nothing unless it is valid.
  ASSERT_TRUE(right.integrated.valid);
  EXPECT_NEAR(right.integrated.value, -23.0, 0.1);  // one channel: 3 dB below the stereo pair
  EXPECT_NEAR(right.samplePeakMax.value, -20.0, 0.01);
  // The per-channel table still shows the unselected channel.
  EXPECT_NEAR(left.perChannel[0].samplePeak, -20.0, 0.01);
}

TEST(KvMeasure, LfeCountsWithWeightOneOnlyWithoutWeighting) {
  kvmeasure::Options o;
  o.routing = 14;  // "5.1 Film": channel 6 is the LFE
  // Index 5 is the sixth channel. The LFE position depends on the routing: with routing 15, used
  // further down, it is index 3.
  const std::vector<double> lfe = OnChannel(5, 6, -20.0, 4.0, 48000.0);
  o.weighting = 0;  // "Off"
  const kvmeasure::Result off = Measure(lfe, 48000.0, 6, o);
  ASSERT_TRUE(off.integrated.valid);
  EXPECT_NEAR(off.integrated.value, -23.01, 0.02);  // mean square of the sine: -23.01 dB
  o.weighting = 1;  // "Leq(K)": LFE weight 0
  const kvmeasure::Result k = Measure(lfe, 48000.0, 6, o);
  EXPECT_FALSE(k.integrated.valid);
}

TEST(KvMeasure, DialogueValuesOnlyInDialogueGating) {
  kvmeasure::Options o;
  o.gate = 3;
  const kvmeasure::Result r = Measure(OnChannel(0, 2, -20.0, 3.0, 48000.0), 48000.0, 2, o);
  // Only validity is checked, as a steady tone gives no meaningful share of dialogue to compare
  // with.
  EXPECT_TRUE(r.dialogPercentage.valid);
  const std::string json = kvmeasure::FormatJson(r);
  EXPECT_EQ(json.find("\"dialogPercentage\": null"), std::string::npos) << json;
}

TEST(KvMeasure, FilesAndFileErrors) {
  // The process id keeps test processes running at the same time from writing to the same file.
  const std::string path = ::testing::TempDir() + "kv_measure_test_" + std::to_string(getpid()) + ".wav";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<double> tone(44100 * 2 * 5);
  const double a = std::pow(10.0, -23.0 / 20.0);
  for (size_t i = 0; i < tone.size() / 2; ++i) tone[2 * i] = tone[2 * i + 1] = a * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0);
  sf_writef_double(f, tone.data(), static_cast<sf_count_t>(tone.size() / 2));
  // Closing completes the header and writes out buffered data, so it has to come before the file
  // is measured.
  sf_close(f);

  kvmeasure::Options o;
  o.path = path;
  kvmeasure::Result r;
  std::string error;
  ASSERT_TRUE(kvmeasure::MeasureSource(o, r, error)) << error;
  EXPECT_EQ(r.sampleRate, 44100.0);
  EXPECT_EQ(r.frames, 44100 * 5);
  // Each channel's mean square is -23 - 3.01 = -26.01 dB, and summing two equal channels adds 3.01
  // dB, which gives -23.
  EXPECT_NEAR(r.integrated.value, -23.0, 0.1);
  // Read ahead on a second thread in several chunks, the file measures as the same samples
  // measured from memory.
  std::vector<double> stored(tone.size());
  // The file holds 32-bit floats, so the doubles are rounded the same way first. Without this the
  // two inputs would differ in their low bits and the exact comparison would fail.
  for (size_t i = 0; i < tone.size(); ++i) stored[i] = static_cast<float>(tone[i]);
  const kvmeasure::Result fromMemory = Measure(stored, 44100.0, 2, kvmeasure::Options{});
  kvmeasure::Result fromFile = r;
  fromFile.source.clear();  // the one difference: the file's name
  EXPECT_EQ(kvmeasure::FormatJson(fromFile), kvmeasure::FormatJson(fromMemory));
  // Compares the bits of the double, which also catches differences too small to appear in the
  // JSON text.
  EXPECT_EQ(std::memcmp(&r.integrated.value, &fromMemory.integrated.value, sizeof(double)), 0);
  std::remove(path.c_str());

  o.path = ::testing::TempDir() + "does-not-exist.wav";
  EXPECT_FALSE(kvmeasure::MeasureSource(o, r, error));
  EXPECT_NE(error.find("does-not-exist.wav"), std::string::npos);
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(KvMeasure, TruePeakInBothPeakModes) {
  // A quarter-rate sine 45 degrees off its peaks: samples 3 dB below the true peak.
  const double rate = 48000.0;
  std::vector<double> tone(static_cast<size_t>(rate) * 2);
  // The phase steps through 45, 135, 225 and 315 degrees, so each sample is +/-0.3536, or -9.03
  // dB, while the wave between them reaches 0.5, or -6.02 dB.
  for (size_t i = 0; i < tone.size() / 2; ++i) tone[2 * i] = tone[2 * i + 1] = 0.5 * std::sin(M_PI / 2.0 * i + M_PI / 4.0);
  kvmeasure::Options o;
  for (int mode : {0, 1}) {
    o.peakMode = mode;
    const kvmeasure::Result r = Measure(tone, rate, 2, o);
    EXPECT_TRUE(r.truePeakMax.valid);
    // The true peak has to be estimated between samples, hence a wider tolerance than for the
    // sample peak.
    EXPECT_NEAR(r.truePeakMax.value, -6.02, 0.3) << mode;
    EXPECT_NEAR(r.samplePeakMax.value, -9.03, 0.02) << mode;
  }
}

TEST(KvMeasure, SixChannelsWithoutARoutingAreWeightedAsFivePointOne) {
  // A -23 dBFS 1 kHz sine in one channel of six: -26.0 LUFS in a front channel, +1.5 dB in a
  // surround one, nothing in the LFE (the usual order L R C LFE Ls Rs); a routing given by the
  // user wins ("(1:1)": every channel weight 1, the LFE too).
  struct Case {
    int channel;
    int routing;
    double lufs;  // NAN: no integrated loudness
  };
  const Case cases[] = {
      {0, -1, -26.0}, {2, -1, -26.0}, {3, -1, NAN}, {4, -1, -24.5}, {5, -1, -24.5}, {3, 0, -26.0},
  };
  for (const Case& c : cases) {
    kvmeasure::Options o;
    o.routing = c.routing;
    const kvmeasure::Result r = Measure(OnChannel(c.channel, 6, -23.0, 4.0, 48000.0), 48000.0, 6, o);
    // NAN is unequal even to itself, so the marker can only be recognised with isnan.
    if (std::isnan(c.lufs)) {
      EXPECT_FALSE(r.integrated.valid) << c.channel;
    } else {
      ASSERT_TRUE(r.integrated.valid) << c.channel;
      EXPECT_NEAR(r.integrated.value, c.lufs, 0.05) << "channel " << c.channel << ", routing " << c.routing;
    }
    // The result reports the routing actually applied: -1 on six channels becomes 15, the number
    // "5.1 ITU" parses to, and a given one stays as it is.
    EXPECT_EQ(r.routing, c.routing < 0 ? 15 : c.routing);
  }
}

TEST(KvMeasure, SettingsThatMeasureLessAreWarnedAbout) {
  kvmeasure::Options o;
  o.config = 0;  // "Stereo" on a 6-channel file
  o.gate = 3;    // "Dial" at 96 kHz
  kvmeasure::Measurer m;
  std::string error;
  ASSERT_TRUE(m.Init(96000.0, 6, o, error)) << error;
  // Warnings are available right after Init, before any samples are processed.
  const std::vector<std::string> w = m.Warnings();
  // ASSERT guards the indexing below. The order is fixed too: the channel warning first (6
  // channels less the 2 of stereo leaves 4), then the gate.
  ASSERT_EQ(w.size(), 2u);
  EXPECT_NE(w[0].find("4 of the file's 6 channels"), std::string::npos) << w[0];
  EXPECT_NE(w[1].find("Dial"), std::string::npos) << w[1];
  // The counterpart: default options on 48 kHz stereo must give no warning at all.
  kvmeasure::Measurer fine;
  ASSERT_TRUE(fine.Init(48000.0, 2, kvmeasure::Options{}, error)) << error;
  EXPECT_TRUE(fine.Warnings().empty());
}
