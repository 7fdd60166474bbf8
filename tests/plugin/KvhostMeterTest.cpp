// The meter module end to end: kvhost loads it as a host does, renders audio through it and
// reports what the host sees.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/plugin/KvhostRun.h"
#include "tests/plugin/MeterTestUtil.h"

#if defined(KVHOST_PATH) && defined(KV_METER_MODULE)
namespace {

using kvhosttest::ControlText;
using kvhosttest::JsonField;
using kvhosttest::kEbu;
using kvhosttest::RunCommand;
using kvhosttest::RunKvhost;
using kvhosttest::RunScript;


TEST(KvhostMeter, RendersThroughTheModuleAndReportsTheLimiterLatency) {
  struct Case {
    const char* args;
    const char* latency;
  };
  for (const Case c : {Case{"--set 'WFilter Mode=Leq(K)' --set 'Gating mode=G10'", "\"latency\":0,"},
                       Case{"--set 'Enable Limiter=On'", "\"latency\":127,"}}) {
    int rc = 0;
    const std::string out = RunKvhost(c.args, &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("\"product\":\"Korvanelle\""), std::string::npos) << out;
    EXPECT_NE(out.find(c.latency), std::string::npos) << out.substr(0, 400);
  }
}

TEST(KvhostMeter, EbuSineMeasuresMinus23AndTheStateKeepsTheHistory) {
  const std::string state = "/tmp/kv-meter-state-" + std::to_string(getpid()) + ".bin";
  int rc = 0;
  const std::string first =
      RunKvhost(std::string(kEbu) + " --set 'LM Unit Mode=LU' --set WriteAutomationData=1"
                " --seconds 10 --save-state '" + state + "'", &rc);
  ASSERT_EQ(rc, 0) << first;
  // 10 s at 48 kHz in 512-frame blocks: the first block and then one record per 100 ms.
  EXPECT_EQ(JsonField(first, "records"), std::to_string(1 + (480000 - 512) / 4800));
  const std::string last = JsonField(first, "last");
  ASSERT_FALSE(last.empty()) << first.substr(0, 600);
  EXPECT_EQ(JsonField(last, "integrated"), "-23");
  EXPECT_EQ(JsonField(last, "shortTerm"), "-23");
  EXPECT_EQ(JsonField(last, "momentary"), "-23");
  EXPECT_EQ(JsonField(last, "range"), "0");
  // The readouts as the editor shows them, and the "OUT:" outputs as the host sees them.
  const std::string il = JsonField(JsonField(first, "readouts"), "IL");
  EXPECT_NE(il.find("\"text\":\"-23.0\""), std::string::npos) << il;
  EXPECT_NE(il.find("\"unit\":\"LUFS\""), std::string::npos) << il;
  EXPECT_EQ(JsonField(JsonField(first, "out"), "OUT:IL"), "-23");
  EXPECT_EQ(JsonField(JsonField(first, "out"), "OUT:LRA"), "0");
  // A -23 dBFS sine peaks at -23.0 dBTP (within the detector's ripple).
  EXPECT_NEAR(std::strtod(JsonField(last, "truePeakMax").c_str(), nullptr), -23.0, 0.1);

  // A fresh instance restored from that state shows the same measurement; a single frame of
  // audio adds no record.
  const std::string second = RunKvhost("--seconds 0.001 --load-state '" + state + "'", &rc);
  ASSERT_EQ(rc, 0) << second;
  EXPECT_EQ(JsonField(second, "records"), JsonField(first, "records"));
  EXPECT_EQ(JsonField(second, "last"), last);
  std::remove(state.c_str());
}

// Width and height from a PNG file's header, or 0 x 0.
std::pair<int, int> PngSize(const std::string& path) {
  unsigned char h[24] = {};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {0, 0};
  const std::size_t n = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (n != sizeof h) return {0, 0};
  auto be = [&](int at) { return h[at] << 24 | h[at + 1] << 16 | h[at + 2] << 8 | h[at + 3]; };
  return {be(16), be(20)};
}

TEST(KvhostMeter, PhotographsTheEditorAtItsScaleAndLayout) {
  struct Case {
    const char* args;
    int w, h;
  };
  for (const Case c : {Case{"--set 'GUI Scale=50%' --set 'GUI Layout=0'", 152, 223},
                       Case{"--set 'GUI Scale=150%' --set 'GUI Layout=1'", 1248, 669}}) {
    const std::string png = "/tmp/kv-meter-editor-" + std::to_string(getpid()) + ".png";
    int rc = 0;
    const std::string out =
        RunKvhost(std::string(c.args) + " --seconds 0.5 --editor-png '" + png + "'", &rc);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(PngSize(png), std::make_pair(c.w, c.h)) << c.args;
    std::remove(png.c_str());
  }
}

// The time readout at the end of the audio reads where the measurement ended, whether the
// editor was open during the run or is opened after it, though the audio does not end on the
// editor's refresh period: 2 s at 48 kHz is 187 blocks of 512 frames and one of 256, and the
// audio asks for a refresh every second block, last at 1.984 s (which reads 00:00:01.9).
TEST(KvhostMeter, TheTimeReadoutReadsTheWholeRunWithTheEditorOpenOrOpenedAfter) {
  for (const char* editor : {"", " --editor"}) {
    int rc = 0;
    const std::string out =
        RunKvhost(std::string(kEbu) + " --seconds 2 --block 512" + editor, &rc);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(JsonField(JsonField(out, "readouts"), "Time").find("00:00:02.0\""),
              std::string::npos)
        << editor << "\n" << out.substr(0, 800);
  }
}

TEST(KvhostMeter, ASynchronisedStartMeasuresFromWhereTheScriptPlays) {
  int rc = 0;
  // With "Sync" on the meter measures while the host transport runs, and restarts when it
  // starts: stopped before the audio, playing from 4 s, it measures the last 6 s.
  const std::string out = RunScript("set Sync=1\nstop\nat 4\nplay\n", &rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(JsonField(out, "records"), std::to_string(1 + (288000 - 512) / 4800));
  const std::string last = JsonField(out, "last");
  EXPECT_EQ(JsonField(last, "integrated"), "-23");
  EXPECT_EQ(JsonField(last, "timerSeconds"), "5");
  EXPECT_EQ(JsonField(last, "timerTenths"), "9");
  EXPECT_NE(JsonField(JsonField(out, "readouts"), "Time").find("00:00:06.0\""),
            std::string::npos)
      << out.substr(0, 800);

  // Without a script the transport plays from the start, so "Sync" measures everything.
  const std::string whole = RunKvhost(std::string(kEbu) + " --seconds 10 --set Sync=1", &rc);
  ASSERT_EQ(rc, 0) << whole;
  EXPECT_EQ(JsonField(whole, "records"), std::to_string(1 + (480000 - 512) / 4800));
}

// With "Sync" and "AutoExportLogCSV" on, a stop and a new start export the run that ended: one
// log and one CSV in the settings folder. A second start within the same second adds its own
// files instead of replacing the first ones.
TEST(KvhostMeter, AStartAfterAStopExportsTheFinishedRunIntoNewFiles) {
  const std::string root = metertest::UseTempSettingsRoot();
  const std::string script = root + "/export-script.txt";
  std::ofstream(script) << "set Sync=1\n"
                           "at 0.5\n"
                           "set AutoExportLogCSV=1\n"
                           "at 2\n"
                           "stop\n"
                           "at 2.5\n"
                           "play\n"
                           "at 2.6\n"
                           "stop\n"
                           "at 2.7\n"
                           "play\n";
  int rc = 0;
  const std::string out = RunKvhost("--seconds 4 --script '" + script + "'", &rc, root);
  ASSERT_EQ(rc, 0) << out;
  const std::string folder = root + "/Korvanelle/";
  std::vector<std::string> logs, csvs;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("Korvanelle-Log-", 0) == 0) logs.push_back(name);
    if (name.rfind("Korvanelle-LMData-", 0) == 0) csvs.push_back(name);
  }
  std::sort(logs.begin(), logs.end());
  std::sort(csvs.begin(), csvs.end());
  ASSERT_EQ(logs.size(), 2u);
  ASSERT_EQ(csvs.size(), 2u);
  // The older of two names of one second is the plain one; "-2" is the later export.
  auto byAge = [](std::vector<std::string>& names) {
    if (names[0].find("-2.") != std::string::npos) std::swap(names[0], names[1]);
  };
  byAge(logs);
  byAge(csvs);
  // kvhost names each file with its path, one line each.
  for (const std::string& name : logs)
    EXPECT_NE(out.find("kvhost: the module wrote the automatic export's log: " + folder + name + "\n"),
              std::string::npos)
        << out.substr(0, 800);
  for (const std::string& name : csvs)
    EXPECT_NE(out.find("kvhost: the module wrote the automatic export's CSV table: " + folder + name +
                       "\n"),
              std::string::npos)
        << out.substr(0, 800);
  // The first run: 0 to 2 s of audio, twenty records, the last at 1.9 s.
  std::ifstream csv(folder + csvs[0]);
  std::vector<std::string> lines;
  for (std::string line; std::getline(csv, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0].rfind("Time,IL (dBFS),SL (dBFS),", 0), 0u);
  EXPECT_EQ(lines[20].rfind("00:00:01.9,-23.0,", 0), 0u) << lines[20];
  std::ifstream log(folder + logs[0], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\r\nLength:                         00:00:01.9\r\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\r\nIntegrated Loudness (IL)         : -23.0 dBFS\r\n"),
            std::string::npos);
  // The second run, 0.1 s long: one record.
  std::ifstream second(folder + csvs[1]);
  int secondLines = 0;
  for (std::string line; std::getline(second, line);) ++secondLines;
  EXPECT_EQ(secondLines, 2);
}

TEST(KvhostMeter, TheTimeCodeFollowsTheScriptedTransport) {
  int rc = 0;
  // From 1:00:00 for 2 s, stopped for 1 s, then from 10:00 for the last 7 s.
  const std::string out = RunScript(
      "set Timer Mode=TimeCode\nlocate 1:00:00\nat 2\nstop\nat 3\nlocate 10:00\nplay\n", &rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(JsonField(JsonField(out, "readouts"), "Time").find("00:10:07.0\""),
            std::string::npos)
      << out.substr(0, 800);
  // The meter itself measured all 10 s ("Sync" is off).
  EXPECT_EQ(JsonField(out, "records"), std::to_string(1 + (480000 - 512) / 4800));
}

// One stretch of a test programme: a stereo 1 kHz sine with a peak of `dbfs` on each channel
// (-20 dBFS reads -20 LUFS), or silence below -144.
struct Stretch {
  double dbfs;
  double seconds;
};

// The stretches one after another, phase continuous, as a 48 kHz 32-bit float WAV file.
std::string WriteSineWav(const std::string& name, std::initializer_list<Stretch> stretches) {
  const std::string path = "/tmp/kv-meter-" + name + "-" + std::to_string(getpid()) + ".wav";
  const std::uint32_t rate = 48000, channels = 2;
  std::uint32_t frames = 0;
  for (const Stretch& s : stretches) frames += static_cast<std::uint32_t>(s.seconds * rate);
  const std::uint32_t dataBytes = frames * channels * 4;
  std::ofstream out(path, std::ios::binary);
  auto le = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  out << "RIFF";
  le(36 + dataBytes, 4);
  out << "WAVEfmt ";
  le(16, 4);
  le(3, 2);  // IEEE float samples
  le(channels, 2);
  le(rate, 4);
  le(rate * channels * 4, 4);
  le(channels * 4, 2);
  le(32, 2);
  out << "data";
  le(dataBytes, 4);
  std::uint32_t n = 0;
  for (const Stretch& s : stretches) {
    const double amp = s.dbfs < -144.0 ? 0.0 : std::pow(10.0, s.dbfs / 20.0);
    const std::uint32_t end = n + static_cast<std::uint32_t>(s.seconds * rate);
    for (; n < end; ++n) {
      const float v = static_cast<float>(amp * std::sin(2.0 * M_PI * 1000.0 * n / rate));
      std::uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      for (std::uint32_t c = 0; c < channels; ++c) le(bits, 4);
    }
  }
  return path;
}

// The display text of the host control named `name`, as a number (NaN when there is none).
double ControlNumber(const std::string& out, const std::string& name) {
  const std::string text = ControlText(out, name);
  return text.empty() ? NAN : std::strtod(text.c_str(), nullptr);
}

// With "Sync" on, the transport's start over a file sets a graph the user had stopped running
// again, and the host's "Graph Scroll" control shows it, with the editor open as with it
// closed; a stop after the start stays, and without "Sync" nothing starts the graph.
TEST(KvhostMeter, ASynchronisedStartShowsTheGraphRunningOnTheHostsControl) {
  const std::string root = metertest::UseTempSettingsRoot();
  const std::string wav = WriteSineWav("scroll", {{-23.0, 3.0}});
  const std::string script = root + "/scroll-script.txt";
  struct Case {
    const char* script;
    const char* scroll;
  };
  const Case cases[] = {
      {"set Sync=1\nset Graph Scroll=0\n", "1"},
      {"set Sync=1\nset Graph Scroll=0\nstop\nat 1\nplay\n", "1"},
      {"set Sync=1\nat 1\nstop\nat 1.5\nplay\nat 2\nset Graph Scroll=0\n", "0"},
      {"set Graph Scroll=0\n", "0"},
  };
  for (const Case& c : cases) {
    std::ofstream(script) << c.script;
    for (const char* editor : {"", " --editor"}) {
      int rc = 0;
      const std::string out =
          RunKvhost("--script '" + script + "'" + editor + " '" + wav + "'", &rc, root);
      ASSERT_EQ(rc, 0) << out;
      EXPECT_EQ(ControlText(out, "Graph Scroll"), c.scroll) << c.script << editor;
    }
  }
  std::remove(wav.c_str());
}

// The centres of the loudness-match buttons in the editor at 100 %, layout 0.
const char* kClickMatchIL = "click 21 409\n";
const char* kClickMatchSLMax = "click 54 409\n";
const char* kEditorAt100 = " --set 'GUI Scale=100%' --set 'GUI Layout=0'";

// The centres, at 100 %, of the "Alerts 1" tab and of the IL Max mode menu and level box.
const char* kOpenAlerts1AndSetILMax =
    "set Setup=1\n"
    "click 480 384\n"
    "menu 1\n"
    "click 624 132\n"
    "click 698 132 right\n"
    "text -22\n"
    "key 36\n";

// The alert flags of the newest history record in kvhost's JSON, as written ("[0,1,...]").
std::string LastAlertFlags(const std::string& out) {
  const std::string last = JsonField(out, "last");
  const std::size_t at = last.find("\"alertFlags\":[");
  if (at == std::string::npos) return "";
  const std::size_t from = at + 13;
  return last.substr(from, last.find(']', from) + 1 - from);
}

// A user sets the IL Max alert up on the Alerts 1 page and plays a programme at -20 LUFS: the
// alert fires in the readouts and in the history records, which it would not at the default
// level of -17, and the log exported through the tool bar's log button (24 x 24 at 518, 10)
// counts it at its level.
TEST(KvhostMeter, TheILMaxAlertSetOnItsPageFiresOnALouderProgramme) {
  int rc = 0;
  const std::string louder = std::string(kEditorAt100) + " --set PreGain=3 --seconds 6";
  const std::string log = metertest::UseTempSettingsRoot() + "/run.log";
  const std::string out = RunScript(std::string(kOpenAlerts1AndSetILMax) + "at 5.9\npanel " +
                                        log + "\nclick 530 22\n",
                                    &rc, louder);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(ControlText(out, "IL Max Mode"), "On");
  EXPECT_EQ(ControlNumber(out, "IL Max Level"), -22.0);
  EXPECT_EQ(JsonField(JsonField(out, "last"), "integrated"), "-20");
  // The IL alert count of the readout and the record's IL Max flag (the second alert).
  const std::string count = JsonField(JsonField(JsonField(out, "readouts"), "IL alerts"), "text");
  EXPECT_GT(std::atoi(count.c_str() + 1), 0) << count;
  EXPECT_EQ(LastAlertFlags(out).substr(0, 5), "[0,1,") << LastAlertFlags(out);
  std::ifstream file(log);
  std::string line, alertLine;
  while (std::getline(file, line))
    if (line.rfind("IL Max ", 0) == 0) alertLine = line;
  EXPECT_NE(alertLine.find("(-22.0 dBFS)"), std::string::npos) << alertLine;
  const std::size_t colon = alertLine.find(": ");
  ASSERT_NE(colon, std::string::npos) << alertLine;
  EXPECT_GT(std::atoi(alertLine.c_str() + colon + 2), 0) << alertLine;

  // The mode alone, at the default level, stays quiet.
  const std::string quiet =
      RunScript("set Setup=1\nclick 480 384\nmenu 1\nclick 624 132\n", &rc, louder);
  ASSERT_EQ(rc, 0) << quiet;
  EXPECT_EQ(ControlNumber(quiet, "IL Max Level"), -17.0);
  EXPECT_EQ(LastAlertFlags(quiet).substr(0, 5), "[0,0,") << LastAlertFlags(quiet);
}

// On GUI1 (tab centre 608, 384 at 100 %) the peak block's "Save" writes its six colours, and the
// loudness block's "Load" reads that file: the loudness meters take the peak meters' colours.
TEST(KvhostMeter, APeakColourSchemeSavedOnItsPageLoadsIntoTheLoudnessBlock) {
  const std::string scheme = metertest::UseTempSettingsRoot() + "/peak.mcls";
  const std::string lines = "set Setup=1\nclick 608 384\npanel " + scheme +
                            "\nclick 677 105\npanel " + scheme + "\nclick 435 105\n";
  int rc = 0;
  const std::string out = RunScript(lines, &rc, std::string(kEditorAt100) + " --seconds 1");
  ASSERT_EQ(rc, 0) << out;
  std::ifstream file(scheme);
  std::string first;
  std::getline(file, first);
  EXPECT_EQ(first, "mcls");
  EXPECT_NE(ControlText(out, "LMC3"), "");
  for (const std::string n : {"1", "2", "3", "4", "5", "6"})
    EXPECT_EQ(ControlText(out, "LMC" + n), ControlText(out, "PKC" + n)) << n;
  // The loudness block's third colour was not the peak block's before.
  EXPECT_NE(ControlText(out, "LMC3"), ControlText(RunScript("", &rc), "LMC3"));
}

TEST(KvhostMeter, MatchILAfterTenSecondsPutsTheRestOnTheTarget) {
  const std::string wav = WriteSineWav("minus20", {{-20.0, 20.0}});
  // The target and the measurement are absolute loudness whatever the reference offset shows.
  for (const char* offset : {" --set 'Reference Offset=0'",
                             " --set 'Reference Offset=-23' --set 'LM Unit Mode=LU'"}) {
    int rc = 0;
    const std::string out = RunScript(std::string("at 10\n") + kClickMatchIL, &rc,
                                      std::string(kEditorAt100) + " --set 'IL Target Level=-23'" +
                                          offset + " '" + wav + "'");
    ASSERT_EQ(rc, 0) << out.substr(0, 800);
    EXPECT_NEAR(ControlNumber(out, "PreGain"), -3.0, 0.05) << offset;
    // The measurement restarted at the click: only the 10 s after it are measured.
    const std::string last = JsonField(out, "last");
    EXPECT_NEAR(std::strtod(JsonField(last, "integrated").c_str(), nullptr), -23.0, 0.1) << offset;
    EXPECT_EQ(JsonField(last, "timerSeconds"), "9") << offset;
    EXPECT_EQ(JsonField(out, "measuredFrom"),
              "{\"seconds\":10,\"frame\":480000,\"after\":\"Match IL\",\"restarts\":1}")
        << offset;
  }
  std::remove(wav.c_str());
}

// When the measurement starts anew during the run, the summary says from where its readings
// cover the audio and what started it; a start at the first frame covers all of it.
TEST(KvhostMeter, TheSummarySaysWhenAndWhyTheMeasurementStartedAnew) {
  const std::string root = metertest::UseTempSettingsRoot();
  const std::string wav = WriteSineWav("restarts", {{-23.0, 12.0}});
  struct Case {
    const char* script;
    const char* line;  // "" when no restart is reported
  };
  const Case cases[] = {
      {"", ""},
      {"set PreGain=-3\n", ""},
      {"at 2.5\nclick 236 20\n", "  measured from 0:02.5, after Reset\n"},
      {"at 10\nclick 21 409\n", "  measured from 0:10.0, after Match IL\n"},
      {"at 4\nset PreGain=-6\n", "  measured from 0:04.0, after a pre-gain change\n"},
      {"at 3\nset Gating mode=G8\n", "  measured from 0:03.0, after a change of Gating mode\n"},
      {"set Sync=1\nstop\nat 1.5\nplay\n", "  measured from 0:01.5, after a synchronised start\n"},
      {"at 1\nclick 236 20\nat 6\nclick 236 20\n",
       "  measured from 0:06.0, after Reset (the measurement started anew 2 times)\n"},
  };
  for (const Case& c : cases) {
    const std::string script = root + "/restart-script.txt";
    std::ofstream(script) << c.script;
    std::string out;
    const std::string cmd = "XDG_DATA_HOME='" + root + "' '" KVHOST_PATH "' --module '" KV_METER_MODULE
                            "' " + kEbu + kEditorAt100 + " --script '" + script + "' '" + wav + "' 2>&1";
    int rc = 0;
    out = RunCommand(cmd, &rc);
    ASSERT_EQ(rc, 0) << c.script << out.substr(0, 600);
    if (*c.line) {
      EXPECT_NE(out.find(c.line), std::string::npos) << c.script << out.substr(0, 900);
    } else {
      EXPECT_EQ(out.find("measured from"), std::string::npos) << c.script << out.substr(0, 900);
    }
  }
  std::remove(wav.c_str());
}

TEST(KvhostMeter, MatchOnSilenceLeavesThePreGain) {
  const std::string wav = WriteSineWav("silence", {{-200.0, 12.0}});
  int rc = 0;
  const std::string out =
      RunScript(std::string("at 10\n") + kClickMatchIL + "at 11\n" + kClickMatchSLMax, &rc,
                std::string(kEditorAt100) + " --set 'IL Target Level=-23' '" + wav + "'");
  ASSERT_EQ(rc, 0) << out.substr(0, 800);
  EXPECT_EQ(ControlNumber(out, "PreGain"), 0.0);
  // Nothing was reset either: the whole 12 s are in the history.
  EXPECT_EQ(JsonField(out, "records"), std::to_string(1 + (576000 - 512) / 4800));
  EXPECT_EQ(JsonField(out, "measuredFrom"), "null");
  std::remove(wav.c_str());
}

TEST(KvhostMeter, AMeasurementSettingRestartsTheMeasurementOnlyWhenItsValueChanges) {
  // 5 s at -20 LUFS, then 5 s at -30 LUFS: measured throughout, the integrated loudness is the
  // mean of both powers, -22.6 LUFS; restarted at 5 s it is -30.0 (each to the shown tenth).
  const std::string wav = WriteSineWav("steps", {{-20.0, 5.0}, {-30.0, 5.0}});
  struct Case {
    const char* line;
    bool restarts;
  };
  // The run starts in EBU mode: K-weighting, "G10" gating, 400 ms momentary, 3 s short-term.
  const Case cases[] = {
      {"set Gating mode=G10\n", false},          {"set Gating mode=G8\n", true},
      {"set ML Integration Time=400\n", false},  {"set ML Integration Time=600\n", true},
      {"set SL Integration Time=3000\n", false}, {"set SL Integration Time=2000\n", true},
      {"set WFilter Mode=Leq(K)\n", false},      {"set WFilter Mode=Leq(A)\n", true},
  };
  for (const Case& c : cases) {
    int rc = 0;
    const std::string out = RunScript(std::string("at 5\n") + c.line, &rc, " '" + wav + "'");
    ASSERT_EQ(rc, 0) << out.substr(0, 800);
    const std::string last = JsonField(out, "last");
    EXPECT_NEAR(std::strtod(JsonField(last, "integrated").c_str(), nullptr),
                c.restarts ? -30.0 : -22.6, 0.15)
        << c.line;
    // The engine starts again; the history and the timer go on.
    EXPECT_EQ(JsonField(out, "records"), std::to_string(1 + (480000 - 512) / 4800)) << c.line;
    EXPECT_EQ(JsonField(last, "timerSeconds"), "9") << c.line;
  }
  std::remove(wav.c_str());
}

TEST(KvhostMeter, ListsThePresetsAndAppliesOneBeforeTheAudio) {
  int rc = 0;
  const std::string list = RunKvhost("--list-presets", &rc);
  ASSERT_EQ(rc, 0) << list;
  std::size_t entries = 0;
  for (std::size_t at = list.find("\"index\":"); at != std::string::npos;
       at = list.find("\"index\":", at + 1))
    ++entries;
  EXPECT_EQ(entries, 51u);
  for (const char* entry : {"{\"index\":0,\"name\":\"Init\"}",
                            "{\"index\":1,\"name\":\"EBU R128 LUFS +27\"}",
                            "{\"index\":50,\"name\":\"Dialog LK 10s\"}"})
    EXPECT_NE(list.find(entry), std::string::npos) << entry;

  struct Case {
    const char* preset;
    std::vector<std::pair<const char*, const char*>> controls;  // name, display text
  };
  const Case cases[] = {
      {"'ATSC A 85 LKFS'", {{"IL Target Level", "-24.0"}, {"Gating mode", "G10"}, {"LM Unit Mode", "LK"}}},
      {"'Netflix 2019 LKFS'", {{"Gating mode", "Dial"}, {"IL Target Level", "-27.0"}}},
      {"'TASA Leq(m) 85dB'",
       {{"WFilter Mode", "Leq(M)"}, {"Gating mode", "Off"}, {"Reference Offset", "-108.0"}}},
      {"43", {{"Reference Offset", "-27.0"}, {"Gating mode", "Dial"}}},  // by its index
      {"'k-14 (DB)'", {{"Reference Offset", "-14.0"}, {"LM Unit Mode", "dB"}}},  // case-blind
  };
  for (const Case& c : cases) {
    const std::string out = RunKvhost(std::string("--seconds 0.1 --preset ") + c.preset, &rc);
    ASSERT_EQ(rc, 0) << out.substr(0, 400);
    for (const auto& [name, text] : c.controls)
      EXPECT_EQ(ControlText(out, name), text) << c.preset << " " << name;
  }
  // The preset measures the -23 dBFS sine as its settings say; --set comes after it.
  const std::string atsc = RunKvhost("--seconds 10 --preset 'ATSC A 85 LK'", &rc);
  ASSERT_EQ(rc, 0);
  const std::string il = JsonField(JsonField(atsc, "readouts"), "IL");
  EXPECT_NE(il.find("\"text\":\"+1.0\""), std::string::npos) << il;
  EXPECT_NE(il.find("\"unit\":\"LK\""), std::string::npos) << il;
  const std::string set =
      RunKvhost("--seconds 0.1 --preset 'ATSC A 85 LK' --set 'Reference Offset=-20'", &rc);
  EXPECT_EQ(ControlText(set, "Reference Offset"), "-20.0");

  for (const char* bad : {"'No Such Preset'", "51", "-1", "''"}) {
    const std::string out = RunKvhost(std::string("--seconds 0.1 --preset ") + bad, &rc);
    EXPECT_NE(rc, 0) << bad;
    EXPECT_NE(out.find("--list-presets lists them"), std::string::npos) << out;
  }
}

TEST(KvhostMeter, SaysWhenAStateRestoresItsSettingsButNotItsHistory) {
  const std::string state = "/tmp/kv-meter-state-" + std::to_string(getpid()) + "-v3.bin";
  int rc = 0;
  const std::string first =
      RunKvhost("--seconds 1 --set 'Reference Offset=-23' --save-state '" + state + "'", &rc);
  ASSERT_EQ(rc, 0) << first;
  // The history version (after the host's 56-byte header, the header words and the
  // parameter section) set to 3.
  std::FILE* f = std::fopen(state.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  unsigned char word[4] = {};
  std::fseek(f, 56 + 12, SEEK_SET);
  ASSERT_EQ(std::fread(word, 1, 4, f), 4u);
  const long P = word[0] | word[1] << 8 | word[2] << 16 | static_cast<long>(word[3]) << 24;
  std::fseek(f, 56 + 24 + P, SEEK_SET);
  const unsigned char three[4] = {3, 0, 0, 0};
  ASSERT_EQ(std::fwrite(three, 1, 4, f), 4u);
  std::fclose(f);
  const std::string second = RunKvhost("--seconds 0.001 --load-state '" + state + "'", &rc);
  EXPECT_EQ(rc, 0) << second;
  EXPECT_NE(second.find("history not restored: its version is 3, this meter reads version 2"),
            std::string::npos)
      << second.substr(0, 400);
  EXPECT_EQ(ControlText(second, "Reference Offset"), "-23.0");  // the settings are restored
  EXPECT_EQ(JsonField(second, "records"), "0");
  // A whole state says nothing.
  RunKvhost("--seconds 1 --save-state '" + state + "'", &rc);
  const std::string again = RunKvhost("--seconds 0.001 --load-state '" + state + "'", &rc);
  EXPECT_EQ(again.find("history not restored"), std::string::npos);
  std::remove(state.c_str());
}

// --memory: one line for the restore, one after the audio and one for the save, whose byte
// count is the chunk the report names; without the option, none.
TEST(KvhostMeter, MemoryLinesTellTheRestoreTheAudioAndTheSave) {
  const std::string state = "/tmp/kv-meter-state-" + std::to_string(getpid()) + "-memory.bin";
  const std::string again = "/tmp/kv-meter-state-" + std::to_string(getpid()) + "-memory-2.bin";
  int rc = 0;
  const std::string plain = RunKvhost("--seconds 2 --save-state '" + state + "'", &rc);
  ASSERT_EQ(rc, 0) << plain;
  EXPECT_EQ(plain.find("kvhost: memory:"), std::string::npos);
  const std::string out =
      RunKvhost("--memory --seconds 2 --load-state '" + state + "' --save-state '" + again + "'",
                &rc);
  ASSERT_EQ(rc, 0) << out;
  long before = 0, withFile = 0, peak = 0, after = 0;
  const std::size_t restore = out.find("kvhost: memory: restore: ");
  ASSERT_NE(restore, std::string::npos) << out.substr(0, 400);
  ASSERT_EQ(std::sscanf(out.c_str() + restore,
                        "kvhost: memory: restore: %ld kB resident before the state file was "
                        "read, %ld kB with it read, %ld kB at most while restoring, %ld kB after",
                        &before, &withFile, &peak, &after),
            4)
      << out.substr(restore, 200);
  EXPECT_GT(before, 0);
  EXPECT_GE(peak, withFile);
  long audio = 0;
  const std::size_t audioAt = out.find("kvhost: memory: after the audio: ");
  ASSERT_NE(audioAt, std::string::npos);
  EXPECT_EQ(std::sscanf(out.c_str() + audioAt, "kvhost: memory: after the audio: %ld kB resident, "
                                                "the editor closed", &audio), 1);
  EXPECT_GT(audio, 0);
  long saveBefore = 0, savePeak = 0, bytes = 0;
  const std::size_t save = out.find("kvhost: memory: save: ");
  ASSERT_NE(save, std::string::npos);
  ASSERT_EQ(std::sscanf(out.c_str() + save,
                        "kvhost: memory: save: %ld kB resident before, %ld kB at most while the "
                        "module wrote its state of %ld bytes",
                        &saveBefore, &savePeak, &bytes),
            3)
      << out.substr(save, 200);
  EXPECT_GE(savePeak, saveBefore);
  EXPECT_EQ(std::to_string(bytes), JsonField(out, "chunkSize"));
  std::remove(state.c_str());
  std::remove(again.c_str());
}

// "Save as Default" in one instance; an instance the host creates afterwards starts from it,
// and the host's controls show the saved settings, not the built-in ones.
TEST(KvhostMeter, ANewInstanceStartsFromTheSavedDefault) {
  const std::string root = metertest::UseTempSettingsRoot();
  {
    std::unique_ptr<Korvanelle> k(CreateKorvanelle());
    metertest::SetParam(*k, kUnitMode, metertest::TextIndex(kUnitMode, "LK"));
    metertest::SetParam(*k, kGate_mode, metertest::TextIndex(kGate_mode, "Dial"));
    metertest::SetParam(*k, kIL_Min_Mode, metertest::TextIndex(kIL_Min_Mode, "On"));
    metertest::SetParam(*k, kRefOffset, -23.0);
    k->SetPresetName(0, "House default");
    k->HandleParamChange(kCmdSaveDefaultPreset);
  }
  int rc = 0;
  const std::string list = RunKvhost("--list-presets", &rc, root);
  ASSERT_EQ(rc, 0) << list;
  EXPECT_NE(list.find("{\"index\":0,\"name\":\"House default\"}"), std::string::npos) << list;
  const std::string out = RunKvhost("--seconds 0.1", &rc, root);
  ASSERT_EQ(rc, 0) << out.substr(0, 400);
  const std::pair<const char*, const char*> controls[] = {{"LM Unit Mode", "LK"},
                                                          {"Gating mode", "Dial"},
                                                          {"IL Min Mode", "On"},
                                                          {"Reference Offset", "-23.0"}};
  for (const auto& [name, text] : controls) EXPECT_EQ(ControlText(out, name), text) << name;
  // The meter measures with them.
  const std::string il = JsonField(JsonField(out, "readouts"), "IL");
  EXPECT_NE(il.find("\"unit\":\"LK\""), std::string::npos) << il;
  // A new settings root has no default: the built-in settings and "Init".
  const std::string fresh = RunKvhost("--seconds 0.1", &rc);
  EXPECT_EQ(ControlText(fresh, "LM Unit Mode"), "dB");
  EXPECT_EQ(ControlText(fresh, "Gating mode"), "Off");
}

TEST(KvhostMeter, SettingsThatMeasureLessAreWarnedAboutInOneLineEach) {
  struct Case {
    const char* args;
    int rc;
    const char* says;  // "" with rc 0: no warning at all
  };
  const Case cases[] = {
      {"--channels 6", 0,
       "kvhost: warning: 4 of the file's 6 channels (3-6) are not measured: \"Channel Config\" is "
       "\"Stereo\""},
      {"--channels 6 --fit-channels", 0, ""},
      {"--rate 96000 --set 'Gating mode=Dial'", 0,
       "kvhost: warning: \"Gating mode\" is \"Dial\", but the speech detector runs only at"},
      {"--rate 48000 --set 'Gating mode=Dial'", 0, ""},
      {"--set PreGain=99", 0, "kvhost: warning: PreGain=99 is beyond its range -60 to 60; 60 is used"},
      {"--set 'Gating mod=G10'", 1, "did you mean \"Gating mode\""},
      {"--set OUT:IL=-23", 1, "'OUT:IL' is a measurement output, written by the plug-in: it cannot be set"},
  };
  for (const Case& c : cases) {
    int rc = 0;
    const std::string out = RunKvhost(std::string("--seconds 1 ") + c.args, &rc);
    EXPECT_EQ(WEXITSTATUS(rc), c.rc) << c.args << ": " << out.substr(0, 300);
    if (*c.says) {
      EXPECT_NE(out.find(c.says), std::string::npos) << c.args << ": " << out.substr(0, 400);
    } else {
      EXPECT_EQ(out.find("kvhost: "), std::string::npos) << c.args << ": " << out.substr(0, 400);
    }
  }
}

TEST(KvhostMeter, FittedChannelsWeightTheFileAsFivePointOneAndLevelsNotMeasuredAreNull) {
  int rc = 0;
  // The built-in -23 dBFS sine on all six channels, weighted L R C (1), LFE (0), Ls Rs (1.41):
  // 3 + 2 * 1.41 = 5.82 times one channel's -26.0 LUFS, -18.35 LUFS.
  const std::string out = RunKvhost(std::string(kEbu) + " --channels 6 --seconds 4 --fit-channels", &rc);
  ASSERT_EQ(rc, 0) << out;
  const std::string mode = JsonField(out, "mode");
  EXPECT_NE(mode.find("\"channelConfig\":\"5.1/6.0 Ch\""), std::string::npos) << mode;
  EXPECT_NE(mode.find("\"channelRouting\":\"5.1 ITU\""), std::string::npos) << mode;
  const std::string last = JsonField(out, "last");
  EXPECT_NEAR(std::strtod(JsonField(last, "integrated").c_str(), nullptr), -18.35, 0.1) << last;
  // A steady sine has no loudness range; the built-in signal names no input file.
  EXPECT_EQ(JsonField(last, "range"), "0") << last;
  EXPECT_EQ(JsonField(out, "input"), "null");
  // In sample-peak mode the true-peak detectors do not run: null, not the -144 floor.
  const std::string sample = RunKvhost("--seconds 4 --set 'Peak Mode=Peak'", &rc);
  ASSERT_EQ(rc, 0) << sample;
  EXPECT_EQ(JsonField(JsonField(sample, "last"), "truePeakMax"), "null") << sample.substr(0, 600);
  EXPECT_EQ(JsonField(JsonField(sample, "last"), "peakMax"), "-23") << sample.substr(0, 600);
}

// The tool bar driven by a timed script in the editor at 100 %: the GUI-scale menu, the
// layout switch and the metering switch.
TEST(KvhostMeter, TheToolBarResizesTheEditorAndStopsTheMeteringFromAScript) {
  const std::string png = "/tmp/kv-meter-toolbar-" + std::to_string(getpid()) + ".png";
  struct Case {
    const char* lines;
    int w, h;
  };
  // "150%" is item 4 of the GUI-scale menu at (98, 15)-(148, 34); the layout switch sits at
  // (155, 10) and is 28 x 24.
  for (const Case& c : {Case{"menu 4\nclick 123 24\ntick 1\n", 1248, 669},
                        Case{"click 169 22\ntick 1\n", 304, 446}}) {
    int rc = 0;
    const std::string out = RunScript(c.lines, &rc,
                                      " --set 'GUI Scale=100%' --seconds 1 --editor-png '" + png +
                                          "'");
    ASSERT_EQ(rc, 0) << out.substr(0, 800);
    EXPECT_EQ(PngSize(png), std::make_pair(c.w, c.h)) << c.lines;
    std::remove(png.c_str());
  }
  // The play switch at (189, 8), 30 x 30, clicked after 5 s of 10: the meter measured 5 s.
  int rc = 0;
  const std::string out = RunScript("at 5\nclick 204 23\n", &rc, " --set 'GUI Scale=100%' --seconds 10");
  ASSERT_EQ(rc, 0) << out.substr(0, 800);
  const std::string last = JsonField(out, "last");
  EXPECT_EQ(JsonField(last, "timerSeconds"), "4") << last;
  EXPECT_EQ(JsonField(last, "timerTenths"), "9") << last;
  EXPECT_EQ(ControlNumber(out, "Play"), 0.0);
}

TEST(KvhostMeter, TheCsvButtonWritesTheMeasurementWhereTheSavePanelSaid) {
  const std::string csv = "/tmp/kv-meter-toolbar-" + std::to_string(getpid()) + ".csv";
  std::remove(csv.c_str());
  int rc = 0;
  // The CSV button at (484, 10), 24 x 24, after 3 s: the header and one line per 100 ms.
  const std::string out = RunScript("at 3\npanel " + csv + "\nclick 496 22\n", &rc,
                                    " --set 'GUI Scale=100%' --seconds 4");
  ASSERT_EQ(rc, 0) << out.substr(0, 800);
  std::ifstream in(csv);
  ASSERT_TRUE(in) << out.substr(0, 800);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0].rfind("Time,IL (dBFS),", 0), 0u) << lines[0];
  EXPECT_EQ(lines[30].rfind("00:00:02.9,-23.0,", 0), 0u) << lines[30];
  std::remove(csv.c_str());
}

// The lines of a log, but the lines of the wall clock (when the records were taken).
std::string LogWithoutClock(const std::string& path) {
  std::ifstream in(path);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Start time:", 0) == 0 || line.rfind("End time:", 0) == 0 ||
        line.rfind("Duration:", 0) == 0)
      continue;
    kept += line + "\n";
  }
  return kept;
}

// --csv and --log write what the tool bar's two buttons export at the end of the audio, in any
// layout of the editor, open or not: the same run's files byte for byte, another run's but for
// the log's wall-clock lines.
TEST(KvhostMeter, CsvAndLogOptionsExportWhatTheButtonsExport) {
  const std::string root = metertest::UseTempSettingsRoot();
  const std::string button = root + "/button", option = root + "/option", compact = root + "/compact";
  int rc = 0;
  // The CSV button at 496 22 and the log button at 530 22 after the whole 2 s.
  const std::string out = RunScript("at 2\npanel " + button + ".csv\nclick 496 22\npanel " + button +
                                        ".log\nclick 530 22\n",
                                    &rc,
                                    " --set 'GUI Scale=100%' --seconds 2 --csv " + option +
                                        ".csv --log " + option + ".log");
  ASSERT_EQ(rc, 0) << out.substr(0, 800);
  EXPECT_EQ(out.find("kvhost: "), std::string::npos) << out.substr(0, 600);
  const std::string csv = metertest::ReadFile(button + ".csv");
  ASSERT_GT(std::count(csv.begin(), csv.end(), '\n'), 20) << csv.substr(0, 300);
  EXPECT_EQ(metertest::ReadFile(option + ".csv"), csv);
  ASSERT_NE(metertest::ReadFile(button + ".log").find("Integrated Loudness (IL)"), std::string::npos);
  EXPECT_EQ(metertest::ReadFile(option + ".log"), metertest::ReadFile(button + ".log"));
  // The compact layout leaves the buttons out of the window; the editor was never open.
  const std::string later = RunKvhost(std::string(kEbu) + " --set 'GUI Layout=0' --seconds 2 --csv " +
                                          compact + ".csv --log " + compact + ".log",
                                      &rc);
  ASSERT_EQ(rc, 0) << later.substr(0, 800);
  EXPECT_EQ(metertest::ReadFile(compact + ".csv"), csv);
  EXPECT_EQ(LogWithoutClock(compact + ".log"), LogWithoutClock(button + ".log"));
}

// What went wrong in a run is told in one line each: the plug-in's alerts, dialogs the script
// left without an answer, answers no dialog took, menu answers outside the menu and clicks on
// the backdrop; a failed export makes the run exit 1.
TEST(KvhostMeter, FailuresAndScriptMissesAreToldInOneLineEach) {
  const std::string root = metertest::UseTempSettingsRoot();
  const std::string folder = root + "/a-folder";
  std::filesystem::create_directories(folder);
  struct Case {
    std::string lines;
    int rc;
    std::string says;
    bool refusedBeforeTheAudio = false;  // else a run that exits 1 ends with the failure line
  };
  // At 100 %: the CSV button at 496 22, the GUI-scale menu (11 items) at 123 24, the
  // editor's background at 3 300.
  const Case cases[] = {
      {"at 1\nclick 496 22\n", 0,
       "kvhost: warning: script line 2: a save panel opened without a panel answer; it was "
       "cancelled\n"},
      {"click 3 300\ndrag 9 300\n", 0, "kvhost: warning: script line 1: click at 3 300 hits no control\n"},
      {"menu 99\nclick 123 24\n", 0,
       "kvhost: warning: script line 1: the menu answer chose nothing: item 99 is outside the "
       "menu's 11 items (0-10)\n"},
      {"menu 4\nclick 123 24\ncolor 1 2 3\n", 0,
       "kvhost: warning: script line 3: the color answer was taken by no dialog\n"},
      // A save panel's answer is an output: a folder is refused when the panel takes it, a
      // file that cannot be made before the audio.
      {"at 1\npanel " + folder + "\nclick 496 22\n", 1,
       "kvhost: script line 2: the save panel's answer " + folder +
           " is a folder; the panel was cancelled\n"},
      {"at 1\npanel " + root + "/missing/x.csv\nclick 496 22\n", 1,
       " line 2: cannot write panel answer " + root + "/missing/x.csv: No such file or directory\n",
       true},
      // "Load Preset..." of the preset button at 620 24: its open panel shows .kvp files only.
      {"menu 0\npanel " + root + "/notes.txt\nclick 620 24\n", 0,
       "kvhost: warning: script line 2: the open panel refused the panel answer: " + root +
           "/notes.txt is no .kvp file; it was cancelled\n"},
      {"menu 0\npanel " + folder + "\nclick 620 24\n", 0,
       "kvhost: warning: script line 2: the open panel refused the panel answer: " + folder +
           " is a folder; it was cancelled\n"},
      // Answers no dialog took, in the script's order whatever their kind.
      {"color 1 2 3\npanel /tmp/x.csv\nmenu 3\n", 0,
       "kvhost: warning: script line 1: the color answer was taken by no dialog\n"
       "kvhost: warning: script line 2: the panel answer was taken by no dialog\n"
       "kvhost: warning: script line 3: the menu answer was taken by no dialog\n"},
  };
  for (const Case& c : cases) {
    int rc = 0;
    const std::string out = RunScript(c.lines, &rc, std::string(kEditorAt100) + " --seconds 2");
    EXPECT_EQ(WEXITSTATUS(rc), c.rc) << c.lines << out.substr(0, 300);
    EXPECT_NE(out.find(c.says), std::string::npos) << c.lines << out.substr(0, 600);
    const bool failed = out.find("kvhost: an export or a load the run asked for failed") != std::string::npos;
    EXPECT_EQ(failed, c.rc == 1 && !c.refusedBeforeTheAudio) << c.lines;
  }
  // A script that does what it means says nothing.
  int rc = 0;
  const std::string clean =
      RunScript("menu 4\nclick 123 24\n", &rc, std::string(kEditorAt100) + " --seconds 1");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(clean.find("kvhost: "), std::string::npos) << clean.substr(0, 300);
}

// An automatic export that cannot be written (the settings folder is a file) is an alert and
// a failed run; the measurement is still reported.
// The settings folder the automatic export writes into is checked before the audio when the
// run may export (the export and "Sync" on, from the start or from a script line): a folder
// that cannot be made or takes no file is refused with the system's reason, and nothing runs.
TEST(KvhostMeter, AnAutomaticExportThatCannotBeWrittenIsRefusedBeforeTheAudio) {
  struct Case {
    const char* name;
    std::string settings;  // the settings root
    std::string reason;    // "" where it depends on the system's mount
  };
  const std::string notAFolder = metertest::UseTempSettingsRoot();
  std::ofstream(notAFolder + "/Korvanelle") << "not a folder";
  std::vector<Case> cases = {{"a file in the folder's place", notAFolder, "it is no folder"},
                             {"a system folder", "/sys", ""}};
  const std::string readOnly = metertest::UseTempSettingsRoot();
  if (geteuid() != 0) {
    chmod(readOnly.c_str(), 0500);
    cases.push_back({"a folder that takes no file", readOnly, "Permission denied"});
  }
  const std::string script = notAFolder + "/export-script.txt";
  std::ofstream(script) << "set Sync=1\nat 0.5\nset AutoExportLogCSV=1\nat 1\nstop\nat 1.5\nplay\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int rc = 0;
    const std::string out = RunKvhost("--seconds 2 --editor --script '" + script + "'", &rc, c.settings);
    EXPECT_EQ(WEXITSTATUS(rc), 1) << out.substr(0, 400);
    const std::string says = "kvhost: the automatic export (AutoExportLogCSV) cannot write into " +
                             c.settings + "/Korvanelle/: " + c.reason;
    EXPECT_EQ(out.rfind(says, 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    if (c.reason.empty()) {
      EXPECT_GT(out.size(), says.size() + 1) << "no reason given: " << out;
    }
  }
  // Without "Sync" no synchronised start exports: the run measures.
  int rc = 0;
  const std::string out =
      RunKvhost("--seconds 1 --set AutoExportLogCSV=1", &rc, notAFolder);
  EXPECT_EQ(rc, 0) << out.substr(0, 400);
  chmod(readOnly.c_str(), 0700);
}

TEST(KvhostMeter, AFileShorterThanItsHeaderIsMeasuredWithOneWarning) {
  const std::string wav = WriteSineWav("cut", {{-20.0, 2.0}});
  std::filesystem::resize_file(wav, 44 + 4800 * 8);  // the header and 0.1 s
  int rc = 0;
  const std::string out = RunKvhost("'" + wav + "'", &rc);
  EXPECT_EQ(rc, 0) << out.substr(0, 300);
  EXPECT_NE(out.find("kvhost: warning: " + wav +
                     " is shorter than its header says: the header announces 96000 frames "
                     "(2.000 s), the file holds 4800 frames (0.100 s)"),
            std::string::npos)
      << out.substr(0, 400);
  std::remove(wav.c_str());
}

// The audio file, the state and the JSON replace their old files only when all three are
// written: a state that cannot be written leaves the old audio file as it was.
TEST(KvhostMeter, AFailingOutputLeavesEveryOldOutputWhole) {
  const std::string root = metertest::UseTempSettingsRoot();
  const std::string folder = root + "/outputs";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/out.wav") << "old audio";
  std::ofstream(folder + "/run.json") << "old json";
  int rc = 0;
  const std::string out =
      RunKvhost("--seconds 1 --out '" + folder + "/out.wav' --json-file '" + folder +
                    "/run.json' --save-state '" + root + "/missing/state.bin'",
                &rc, root);
  EXPECT_EQ(WEXITSTATUS(rc), 1) << out.substr(0, 300);
  EXPECT_NE(out.find("cannot write state file " + root + "/missing/state.bin"), std::string::npos)
      << out.substr(0, 300);
  std::ifstream audio(folder + "/out.wav"), json(folder + "/run.json");
  std::string a, j;
  std::getline(audio, a);
  std::getline(json, j);
  EXPECT_EQ(a, "old audio");
  EXPECT_EQ(j, "old json");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            2);
}

TEST(KvhostMeter, ColoursAreShownAndTakenAsRgbTexts) {
  int rc = 0;
  // The peak-LED colour of the loudness meters is #FF382D (16726061) by default.
  const std::string out = RunKvhost("--seconds 0.1 --set LMC2=#123456 --set LMC3=1193047", &rc);
  ASSERT_EQ(rc, 0) << out.substr(0, 300);
  EXPECT_EQ(ControlText(out, "LMC1"), "#FF382D");
  EXPECT_EQ(ControlText(out, "LMC2"), "#123456");
  EXPECT_EQ(ControlText(out, "LMC3"), "#123457");
  const std::string list = RunKvhost("--list-params", &rc);
  EXPECT_NE(list.find("a colour #RRGGBB, or a whole number from 0 to 16777215; default #FF382D"),
            std::string::npos);
}

// A pre-gain moves every reading: the summary and the JSON say so.
TEST(KvhostMeter, APreGainIsShownWithTheReadingsItMoves) {
  int rc = 0;
  const std::string json = RunKvhost(std::string(kEbu) + " --seconds 4 --set PreGain=-6", &rc);
  ASSERT_EQ(rc, 0) << json.substr(0, 300);
  EXPECT_NE(JsonField(json, "mode").find("\"preGainDb\":-6"), std::string::npos) << JsonField(json, "mode");
  EXPECT_EQ(JsonField(JsonField(json, "last"), "integrated"), "-29");
  const std::string cmd = "XDG_DATA_HOME='" + metertest::UseTempSettingsRoot() + "' '" KVHOST_PATH
                          "' --module '" KV_METER_MODULE "' " + kEbu + " --seconds 4";
  for (const char* gain : {"-6", "0"}) {
    std::string out;
    FILE* p = popen((cmd + " --set PreGain=" + gain + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << out.substr(0, 300);
    const bool shown =
        out.find("  pre-gain    -6.0 dB: every level reads 6.0 dB lower than the audio alone\n") !=
        std::string::npos;
    EXPECT_EQ(shown, std::string(gain) == "-6") << out.substr(0, 600);
    EXPECT_EQ(out.find("pre-gain    +0.0"), std::string::npos);
  }
}

// kvhost on the meter with a time limit, so that a reader that blocks fails the test instead
// of hanging it (exit status 124).
// The meter module unless the arguments name a module of their own (an option of one value is
// given once).
std::string RunKvhostTimed(const std::string& args, int* status) {
  const std::string root = metertest::UseTempSettingsRoot();
  const std::string module =
      args.find("--module ") == std::string::npos ? " --module '" KV_METER_MODULE "'" : "";
  const std::string cmd = "XDG_DATA_HOME='" + root + "' timeout 30 '" KVHOST_PATH "'" + module +
                          " " + args + " 2>&1";
  int rc = 0;
  std::string out = RunCommand(cmd, &rc);
  *status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// Damaged states are refused: exit 1 and one line that says why, never a run that "loads" a
// state and restores nothing.
TEST(KvhostMeter, RefusesDamagedStatesWithOneLineThatSaysWhy) {
  const std::string good = "/tmp/kv-meter-good-" + std::to_string(getpid()) + ".state";
  const std::string bad = "/tmp/kv-meter-bad-" + std::to_string(getpid()) + ".state";
  const std::string out = "/tmp/kv-meter-out-" + std::to_string(getpid()) + ".state";
  int rc = 0;
  RunKvhostTimed("--seconds 2 --set 'Reference Offset=-23' --save-state '" + good + "'", &rc);
  ASSERT_EQ(rc, 0);
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 200u);
  struct Case {
    const char* what;
    void (*damage)(std::string& b);
    const char* says;
  };
  const Case cases[] = {
      {"version byte flipped", [](std::string& b) { b[60] ^= 0x0d; },
       "the state's version is 12, this meter reads version 1"},
      {"host header only", [](std::string& b) { b.resize(56); }, "the state is empty"},
      {"parameter tag damaged", [](std::string& b) { b[64] ^= 0x01; }, "parameter tag"},
      {"parameter length 0", [](std::string& b) { b.replace(68, 4, std::string(4, '\0')); },
       "parameter section has a length of 0"},
      {"a value that is no number",
       [](std::string& b) { b.replace(b.find("val=\"-23.000000\""), 16, "val=\"-23.0000x0\""); },
       "parameter \"Reference Offset\" has the value \"-23.0000x0\", which is no number"},
      {"a header tag damaged", [](std::string& b) { b[56] ^= 0x40; }, "header tag"},
      // The file's bytes are shown, never printed: a line feed and a clear-screen sequence.
      {"a value holding control bytes",
       [](std::string& b) { b.replace(b.find("val=\"-23.000000\""), 16, "val=\"-2\n\x1b[2J3.0\""); },
       "parameter \"Reference Offset\" has the value \"-2\\x0a\\x1b[2J3.0\", which is no number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = bytes;
    c.damage(damaged);
    std::ofstream(bad, std::ios::binary) << damaged;
    std::remove(out.c_str());
    const std::string said =
        RunKvhostTimed("--seconds 0.01 --load-state '" + bad + "' --save-state '" + out + "'", &rc);
    EXPECT_EQ(rc, 1) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_EQ(said.rfind("kvhost: the module refused the state in " + bad + ": ", 0), 0u) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_FALSE(std::ifstream(out).good()) << "a refused state was saved again";
  }
  std::remove(good.c_str());
  std::remove(bad.c_str());
}

// The host saves and restores the running instance's state at a script's lines: the restored
// history goes on with the records measured after it; a state the plug-in refuses, or a file
// that is not there, ends the run with exit 1 and one line naming the script line and why.
TEST(KvhostMeter, AScriptSavesAndRestoresTheStateAtItsTime) {
  const std::string root = metertest::UseTempSettingsRoot();
  const std::string state = root + "/at-one-second.state";
  const std::string script = root + "/states.txt";
  std::ofstream(script) << "at 1\nsave-state " << state << "\nat 3\nload-state " << state << "\n";
  int rc = 0;
  const std::string out = RunKvhostTimed("--json --seconds 4 --script '" + script + "'", &rc);
  ASSERT_EQ(rc, 0) << out.substr(0, 400);
  EXPECT_EQ(JsonField(out, "records"), "20");  // ten at the save, ten after the restore

  const std::string bad = root + "/cut.state";
  std::string bytes = metertest::ReadFile(state);
  ASSERT_GT(bytes.size(), 3000u);
  bytes.resize(3000);
  std::ofstream(bad, std::ios::binary) << bytes;
  const struct {
    std::string file;
    std::string says;
  } cases[] = {
      {bad, "the module refused the state in " + bad + ": the state's parameter section"},
      {root + "/missing.state", "cannot read state file " + root + "/missing.state"},
  };
  for (const auto& c : cases) {
    std::ofstream(script, std::ios::trunc) << "at 1\nload-state " << c.file << "\n";
    const std::string said = RunKvhostTimed("--seconds 2 --script '" + script + "'", &rc);
    EXPECT_EQ(rc, 1) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_EQ(said.rfind("kvhost: script " + script + " line 2: " + c.says, 0), 0u) << said;
  }
}

// A tool-bar CSV export clicked near the end of a run, and a state of 50 records loaded on the
// next line while the export copies the history: the run ends with the state's records and
// those measured after it, and the file holds the run whole.
TEST(KvhostMeter, AStateLoadedDuringAToolBarExportTakesItsRecordsAndTheFileHoldsTheRun) {
  const std::string root = metertest::UseTempSettingsRoot();
  const std::string state = root + "/fifty.state";
  int rc = 0;
  RunKvhostTimed("--seconds 5 --save-state '" + state + "'", &rc);
  ASSERT_EQ(rc, 0);
  const std::string csv = root + "/run.csv";
  const std::string script = root + "/export-and-load.txt";
  std::ofstream(script) << "at 10\npanel " << csv << "\nclick 496 22\nload-state " << state << "\n";
  const std::string out = RunKvhostTimed("--json --seconds 12 --script '" + script + "'", &rc);
  ASSERT_EQ(rc, 0) << out.substr(0, 400);
  EXPECT_EQ(JsonField(out, "records"), "70");
  std::ifstream in(csv);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines - 1, 100);
}

// A run over an infinite sample and a NaN saves a state that restores its whole history.
TEST(KvhostMeter, AStateOfNonFiniteInputRestoresItsWholeHistory) {
  const std::string wav = "/tmp/kv-meter-nonfinite-" + std::to_string(getpid()) + ".wav";
  const std::string state = "/tmp/kv-meter-nonfinite-" + std::to_string(getpid()) + ".state";
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(wav.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<float> samples(2 * 48000, 0.1f);
  samples[2 * 10000] = std::numeric_limits<float>::infinity();
  samples[2 * 20000 + 1] = std::numeric_limits<float>::quiet_NaN();
  sf_writef_float(f, samples.data(), 48000);
  sf_close(f);
  int rc = 0;
  const std::string first =
      RunKvhostTimed("--json '" + wav + "' --save-state '" + state + "'", &rc);
  ASSERT_EQ(rc, 0) << first.substr(0, 400);
  const std::string second =
      RunKvhostTimed("--json --seconds 0.001 --load-state '" + state + "'", &rc);
  ASSERT_EQ(rc, 0) << second.substr(0, 400);
  EXPECT_EQ(second.find("history not restored"), std::string::npos) << second.substr(0, 400);
  EXPECT_EQ(JsonField(second, "records"), JsonField(first, "records"));
  EXPECT_NE(JsonField(first, "records"), "0");
  EXPECT_EQ(JsonField(second, "last"), JsonField(first, "last"));
  std::remove(wav.c_str());
  std::remove(state.c_str());
}

// A FIFO, a folder or a device named as the module, a state, a script or the audio: refused
// with one line before anything blocks.
TEST(KvhostMeter, SpecialFilesAreRefusedWithoutBlocking) {
  const std::string dir = metertest::UseTempSettingsRoot() + "/special-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = dir + "/link";
  std::filesystem::create_symlink(fifo, link);
  struct Case {
    const char* option;  // "" for the audio file argument
    const char* role;
  };
  const Case options[] = {{"--module", "module"},
                          {"--load-state", "state file"},
                          {"--script", "script"},
                          {"", "audio file"}};
  const std::pair<std::string, const char*> files[] = {
      {fifo, "is no regular file (a FIFO)"},
      {dir, "is a folder"},
      {"/dev/zero", "is no regular file (a device)"},
      {link, "is no regular file (a FIFO)"}};
  for (const Case& o : options) {
    for (const auto& [path, says] : files) {
      SCOPED_TRACE(std::string(o.role) + " " + path);
      int rc = 0;
      const std::string arg =
          *o.option ? std::string(o.option) + " '" + path + "'" : "'" + path + "'";
      const std::string said = RunKvhostTimed("--seconds 0.01 " + arg, &rc);
      EXPECT_EQ(rc, 1) << said;  // 124: it blocked
      EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
      EXPECT_NE(said.find(std::string(o.role) + " " + path + " " + says), std::string::npos)
          << said;
    }
  }
  std::filesystem::remove_all(dir);
}
}  // namespace
#endif
