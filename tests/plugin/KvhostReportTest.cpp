// kvhost's report over the meter module as a user reads it: a factory preset chosen by name
// after a state restored under that name, control texts as the plug-in shows them, audio too
// short for a saved history, --seconds over a file, dialogue gating at a rate where the speech
// detector does not run (in kvhost and kv-measure alike), and a script's restore in the
// summary.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/plugin/KvhostRun.h"

#if defined(KVHOST_PATH) && defined(KV_METER_MODULE) && defined(KV_MEASURE_PATH)
namespace {

using kvhosttest::JsonField;
using kvhosttest::RunCommand;
using kvhosttest::RunKvhost;
using kvhosttest::RunKvhostText;

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

std::string TempPath(const std::string& name) {
  return "/tmp/kv-report-" + std::to_string(getpid()) + "-" + name;
}

// A 1 kHz sine at `dbfs` on every channel; its last `lastFrames` at `lastDbfs`.
std::string WriteSine(const std::string& name, int rate, int channels, double seconds, double dbfs,
                      long lastFrames = 0, double lastDbfs = 0.0) {
  const std::string path = TempPath(name);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!f) return path;
  const long frames = std::lround(seconds * rate);
  std::vector<float> samples;
  for (long n = 0; n < frames; ++n) {
    const double amp = std::pow(10.0, (n < frames - lastFrames ? dbfs : lastDbfs) / 20.0);
    samples.insert(samples.end(), static_cast<std::size_t>(channels),
                   static_cast<float>(amp * std::sin(2.0 * M_PI * 1000.0 * n / rate)));
  }
  sf_writef_float(f, samples.data(), frames);
  sf_close(f);
  return path;
}

long long FramesOf(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return -1;
  sf_close(f);
  return info.frames;
}

// The number that follows `label` in `text` (NaN when the label is not there).
double NumberAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? std::nan("") : std::atof(text.c_str() + at + label.size());
}

// The text of the control named `name` in kvhost's JSON.
std::string JsonControlText(const std::string& out, const std::string& name) {
  const std::size_t at = out.find("\"name\":\"" + name + "\",");
  if (at == std::string::npos) return "<none>";
  const std::size_t text = out.find("\"text\":\"", at) + 8;
  return out.substr(text, out.find('"', text) - text);
}

// A state saved under a factory preset's name gives the working preset that name; the name
// then still chooses the factory preset, whose K-weighting and gate measure the -23 dBFS sine
// as -23.0 LUFS. The working preset keeps its index.
TEST(KvhostReport, AFactoryPresetsNameChoosesItAfterAStateRestoredUnderIt) {
  const std::string state = TempPath("ebu.state");
  int rc = 0;
  const std::string saved =
      RunKvhost("--seconds 1 --preset 'EBU R128 LUFS +18' --save-state '" + state + "'", &rc);
  ASSERT_EQ(rc, 0) << saved.substr(0, 400);

  const std::string list = RunKvhost("--list-presets --load-state '" + state + "'", &rc);
  ASSERT_EQ(rc, 0) << list.substr(0, 400);
  EXPECT_TRUE(Has(list, "{\"index\":0,\"name\":\"EBU R128 LUFS +18\"}")) << list.substr(0, 400);
  EXPECT_TRUE(Has(list, "{\"index\":3,\"name\":\"EBU R128 LUFS +18\"}")) << list.substr(0, 400);

  struct Case {
    const char* preset;
    const char* weighting;
    const char* gate;
  };
  const Case cases[] = {
      {"'EBU R128 LUFS +18'", "Leq(K)", "G10"},
      {"'ebu r128 lufs +18'", "Leq(K)", "G10"},  // case-blind
      {"3", "Leq(K)", "G10"},
      {"0", "Off", "Off"},  // the working preset by its index: its own settings
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    const std::string args = "--seconds 10 --load-state '" + state + "' --preset " + c.preset;
    const std::string out = RunKvhost(args, &rc);
    ASSERT_EQ(rc, 0) << out.substr(0, 400);
    const std::string mode = JsonField(out, "mode");
    EXPECT_TRUE(Has(mode, std::string("\"weighting\":\"") + c.weighting + "\"")) << mode;
    EXPECT_TRUE(Has(mode, std::string("\"gate\":\"") + c.gate + "\"")) << mode;
    if (std::string(c.weighting) == "Leq(K)") {
      EXPECT_NEAR(std::atof(JsonField(JsonField(out, "last"), "integrated").c_str()), -23.0, 0.05);
      const std::string text = RunKvhostText(args, &rc);
      EXPECT_TRUE(Has(text, "\n  mode        weighting \"Leq(K)\", gate \"G10\",")) << text.substr(0, 600);
      EXPECT_TRUE(Has(text, "\n  integrated  -23.0 LUFS, +0.0 LU from the target -23.0 LUFS\n"))
          << text.substr(0, 600);
    }
  }
  std::remove(state.c_str());
}

// A number is shown at its parameter's precision, a word where the parameter shows one, in
// --controls and in the JSON alike; no text carries the host value's noise.
TEST(KvhostReport, ControlTextsAreThoseThePlugInShows) {
  struct Case {
    const char* settings;
    const char* control;
    const char* text;
  };
  const Case cases[] = {
      {"--preset 29", "Max Peak Target Level", "-0.2"},
      {"--preset 29", "Peak Split1 Level", "-0.2"},
      {"--preset 'EBU R128 LUFS +18'", "IL Target Level", "-23.0"},
      {"--preset 'EBU R128 LUFS +18'", "ML Integration Time", "400"},
      {"--preset 'EBU R128 LUFS +18'", "Gating mode", "G10"},
      {"", "IL Abs. Gate", "Off"},  // the word for -144
      {"--set 'IL Abs. Gate=-70'", "IL Abs. Gate", "-70.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " " + c.control);
    int rc = 0;
    const std::string json = RunKvhost(std::string("--seconds 0.1 ") + c.settings, &rc);
    ASSERT_EQ(rc, 0) << json.substr(0, 400);
    EXPECT_EQ(JsonControlText(json, c.control), c.text);
    const std::string text = RunKvhostText(std::string("--seconds 0.1 --controls ") + c.settings, &rc);
    char line[96];
    std::snprintf(line, sizeof line, " %-24s %s\n", c.control, c.text);
    EXPECT_TRUE(Has(text, line)) << line;
    // Noise would show as a run of decimals or an exponent.
    for (std::size_t at = json.find("\"text\":\""); at != std::string::npos;
         at = json.find("\"text\":\"", at + 1)) {
      const std::string value = json.substr(at + 8, json.find('"', at + 8) - at - 8);
      const std::size_t point = value.find('.');
      if (point == std::string::npos || value.find_first_not_of("-+0123456789.") != std::string::npos)
        continue;
      EXPECT_LE(value.size() - point - 1, 6u) << value;
    }
  }
}

// Audio under the four records (0.4 s) a saved history keeps: the summary gives the levels
// the readouts hold. 0.3 s of the -23 dBFS stereo sine fills 3/4 of the 400 ms momentary
// window and 1/10 of the 3 s short-term window.
TEST(KvhostReport, AudioTooShortForAHistoryIsSummedUpFromTheReadouts) {
  struct Case {
    const char* mode;
    const char* peakLine;
  };
  const Case cases[] = {
      {"", "\n  true peak   -23.0 dBTP\n"},
      {"--set 'Peak Mode=Peak'", "\n  sample peak -23.0 dBFS\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    int rc = 0;
    const std::string out =
        RunKvhostText(std::string("--seconds 0.3 --preset 'EBU R128 LUFS +18' ") + c.mode, &rc);
    ASSERT_EQ(rc, 0) << out.substr(0, 600);
    const std::string summary = out.substr(0, out.find("\n\n"));
    EXPECT_FALSE(Has(summary, "measurement none")) << summary;
    EXPECT_TRUE(Has(summary, "\n  readouts    the levels below as the editor shows them: the "
                             "measurement is shorter than the four records a history keeps\n"))
        << summary;
    EXPECT_TRUE(Has(summary, c.peakLine)) << summary;
    // Integrated loudness needs a whole 400 ms block: none, and no line for it.
    EXPECT_FALSE(Has(summary, "integrated")) << summary;
    const std::string maxima = summary.substr(summary.find("\n  maxima "));
    EXPECT_NEAR(NumberAfter(maxima, "maxima      short-term "), -23.0 + 10.0 * std::log10(0.1), 0.15)
        << summary;
    EXPECT_NEAR(NumberAfter(maxima, ", momentary "), -23.0 + 10.0 * std::log10(0.75), 0.15) << summary;
  }
}

// --seconds limits a file: the first seconds are rendered, measured and written, and the
// summary and the JSON say so; a length beyond the file renders it whole with a warning.
TEST(KvhostReport, SecondsLimitsAFileAndTheReportSaysSo) {
  const std::string wav = WriteSine("three.wav", 48000, 2, 3.0, -23.0);
  const std::string out = TempPath("out.wav");
  struct Case {
    const char* seconds;
    long long frames;
    const char* audio;  // the summary's audio line
    const char* warning;  // "": none
  };
  const Case cases[] = {
      {"1", 48000, "  audio       00:00:01.0 of 00:00:03.0 (--seconds 1), 48000 Hz, 2 channels (48000 frames)\n", ""},
      {"2.5", 120000, "  audio       00:00:02.5 of 00:00:03.0 (--seconds 2.5), 48000 Hz, 2 channels (120000 frames)\n", ""},
      {"5", 144000, "  audio       00:00:03.0, 48000 Hz, 2 channels (144000 frames)\n",
       "kvhost: warning: --seconds 5 is longer than the 3.0 s of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    int rc = 0;
    const std::string args = std::string("--seconds ") + c.seconds + " --out '" + out + "' '" + wav + "'";
    const std::string text = RunKvhostText(args, &rc);
    ASSERT_EQ(rc, 0) << text.substr(0, 600);
    EXPECT_TRUE(Has(text, c.audio)) << text.substr(0, 600);
    EXPECT_EQ(FramesOf(out), c.frames);
    if (*c.warning) {
      EXPECT_TRUE(Has(text, std::string(c.warning) + wav + ": all of it was rendered\n")) << text.substr(0, 600);
    } else {
      EXPECT_FALSE(Has(text, "warning")) << text.substr(0, 600);
    }
    const std::string json = RunKvhost(args, &rc);
    EXPECT_EQ(JsonField(json, "frames"), std::to_string(c.frames));
    EXPECT_EQ(JsonField(json, "secondsLimit"), *c.warning ? "" : c.seconds);
    EXPECT_EQ(JsonField(json, "fileSeconds"), *c.warning ? "" : "3");
  }
  // A script line after the limit would never run: refused before the audio.
  const std::string script = TempPath("late.txt");
  std::ofstream(script) << "at 2\nset Play=0\n";
  int rc = 0;
  const std::string late = RunKvhostText("--seconds 1 --script '" + script + "' '" + wav + "'", &rc);
  EXPECT_NE(rc, 0);
  EXPECT_EQ(late, "kvhost: script " + script + " line 2 runs at 2 s, after the end of the audio (1 s)\n");
  for (const std::string& f : {wav, out, script}) std::remove(f.c_str());
}

// "Dial" where the speech detector does not run: both tools warn alike and give no share in
// their summaries, but the same reason; where it runs, the share of a sine is measured: 0 %.
// The summary gives the figures where the audio ends, as the readouts do, while the history's
// newest record was taken up to 100 ms before: a second at -30 dBFS whose last 30 ms rise to
// -6 dBFS reads -6.0 in the summary and the peak readout, -30.0 in the newest record.
TEST(KvhostReport, TheSummaryGivesTheFiguresWhereTheAudioEnds) {
  const std::string wav = WriteSine("rise.wav", 48000, 2, 1.0, -30.0, 1440, -6.0);
  int rc = 0;
  const std::string text = RunKvhostText("--preset 'EBU R128 LUFS +18' '" + wav + "'", &rc);
  ASSERT_EQ(rc, 0) << text.substr(0, 600);
  EXPECT_TRUE(Has(text, "\n  true peak   -6.0 dBTP (sample peak -6.0 dBFS)\n")) << text.substr(0, 800);
  EXPECT_TRUE(Has(text, "  Peak          TruePeak Max           -6.0 dBTP\n")) << text;
  // The momentary maximum of the summary is the readout's.
  const std::string json = RunKvhost("--preset 'EBU R128 LUFS +18' '" + wav + "'", &rc);
  ASSERT_EQ(rc, 0) << json.substr(0, 600);
  std::string readout = JsonField(JsonField(JsonField(json, "readouts"), "ML Max"), "text");
  readout = readout.substr(readout.find_first_not_of(" \""));
  readout = readout.substr(0, readout.find(' '));
  EXPECT_TRUE(Has(text, ", momentary " + readout + " LUFS\n")) << readout << "\n" << text.substr(0, 800);
  const std::string atEnd = JsonField(json, "atEnd");
  EXPECT_EQ(JsonField(atEnd, "truePeakMax"), "-6");
  EXPECT_EQ(JsonField(JsonField(json, "last"), "truePeakMax"), "-30");
  std::remove(wav.c_str());
}

TEST(KvhostReport, DialogueGatingWhereTheSpeechDetectorDoesNotRunGivesNoShareInBothTools) {
  struct Case {
    int rate;
    bool runs;
  };
  const Case cases[] = {{96000, false}, {22050, false}, {48000, true}, {44100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const std::string wav = WriteSine("dial.wav", c.rate, 2, 3.0, -23.0);
    const std::string reason =
        "(the speech detector does not run at " + std::to_string(c.rate) + " Hz)";
    const std::string warning = "warning: \"Gating mode\" is \"Dial\", but the speech detector";
    int rc = 0;
    const std::string host = RunKvhostText("--preset 'EBU R128 LUFS +18' --set 'Gating mode=Dial' '" + wav + "'", &rc);
    ASSERT_EQ(rc, 0) << host.substr(0, 600);
    const std::string measure =
        RunCommand("'" KV_MEASURE_PATH "' --gate Dial '" + wav + "' 2>&1", &rc);
    ASSERT_EQ(rc, 0) << measure.substr(0, 600);
    EXPECT_EQ(Has(host, "kvhost: " + warning), !c.runs) << host.substr(0, 600);
    EXPECT_EQ(Has(measure, "kv-measure: " + warning), !c.runs) << measure.substr(0, 600);
    if (c.runs) {
      EXPECT_TRUE(Has(host, "\n  dialogue    0% of the programme is speech\n")) << host.substr(0, 600);
      EXPECT_TRUE(Has(measure, "\nDialogue share         0.0 %\n")) << measure.substr(0, 600);
    } else {
      EXPECT_TRUE(Has(host, "\n  dialogue    --- " + reason + "\n")) << host.substr(0, 600);
      EXPECT_TRUE(Has(measure, "\nDialogue share         --- " + reason + "\n")) << measure.substr(0, 600);
      EXPECT_FALSE(Has(host, "of the programme is speech")) << host.substr(0, 600);
      // The programme's integrated loudness stands beside it in both tools: the sine's -23.
      EXPECT_TRUE(Has(host, "\n  integrated  -23.0 LUFS, +0.0 LU from the target -23.0 LUFS (the "
                            "programme's)\n"))
          << host.substr(0, 600);
      EXPECT_TRUE(Has(measure, "\nIntegrated loudness    -23.0 LUFS\n")) << measure.substr(0, 600);
      EXPECT_TRUE(Has(measure, "\nDialogue loudness      ---\n")) << measure.substr(0, 600);
    }
    std::remove(wav.c_str());
  }
}

// A script's load-state line replaces the history --load-state brought: the summary and the
// JSON name the script's state, its line and its time.
TEST(KvhostReport, AScriptsRestoreIsTheOneTheSummaryNames) {
  const std::string early = TempPath("early.state"), later = TempPath("later.state");
  int rc = 0;
  for (const auto& [seconds, state] : {std::pair{"3", early}, std::pair{"5", later}}) {
    const std::string saved = RunKvhost(std::string("--seconds ") + seconds + " --save-state '" + state + "'", &rc);
    ASSERT_EQ(rc, 0) << saved.substr(0, 400);
  }
  const std::string script = TempPath("restore.txt");
  std::ofstream(script) << "at 2\nload-state " << later << "\n";
  const std::string args = "--seconds 4 --load-state '" + early + "' --script '" + script + "'";
  const std::string text = RunKvhostText(args, &rc);
  ASSERT_EQ(rc, 0) << text.substr(0, 600);
  EXPECT_TRUE(Has(text, "\n  restored    50 records from " + later +
                            " (script line 2, at 0:02.0), 00:00:00.0 to 00:00:04.9; the new "
                            "measurement follows from 00:00:05.0 (20 records), and the readings "
                            "below are of the new audio alone\n"))
      << text.substr(0, 600);
  EXPECT_FALSE(Has(text, early)) << text.substr(0, 600);
  const std::string json = RunKvhost(args, &rc);
  EXPECT_EQ(JsonField(json, "restored"),
            "{\"file\":\"" + later + "\",\"scriptLine\":2,\"atSeconds\":2,\"count\":50,\"kept\":true,"
            "\"firstTime\":\"00:00:00.0\",\"lastTime\":\"00:00:04.9\",\"newRecords\":20}");
  for (const std::string& f : {early, later, script}) std::remove(f.c_str());
}

}  // namespace
#endif
