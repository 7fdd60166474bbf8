// The meter module end to end: kvhost loads it as a host does, renders audio through it and
// reports what the host sees.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "tests/plugin/MeterTestUtil.h"

#if defined(KVHOST_PATH) && defined(KV_METER_MODULE)
namespace {

std::string RunKvhost(const std::string& args, int* rc) {
  const std::string root = metertest::UseTempSettingsRoot();
  const std::string cmd = "XDG_DATA_HOME='" + root + "' '" KVHOST_PATH "' --module '" KV_METER_MODULE
                          "' --json " + args + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    *rc = -1;
    return out;
  }
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  *rc = pclose(p);
  return out;
}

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

// The text of the JSON value that follows "key": in out (an object or a number), or "".
std::string JsonField(const std::string& out, const std::string& key) {
  const std::size_t at = out.find("\"" + key + "\":");
  if (at == std::string::npos) return "";
  std::size_t i = at + key.size() + 3, end = i;
  if (out[i] == '{') {
    // To the matching brace (no text in this output holds a brace).
    int depth = 0;
    do {
      if (out[end] == '{') ++depth;
      if (out[end] == '}') --depth;
      ++end;
    } while (end < out.size() && depth > 0);
  } else {
    while (end < out.size() && out[end] != ',' && out[end] != '}') ++end;
  }
  return out.substr(i, end - i);
}

const char* kEbu =
    "--set 'WFilter Mode=Leq(K)' --set 'Gating mode=G10' --set 'ML Integration Time=400' "
    "--set 'Peak Mode=True Peak' --set 'Loudness Range Mode=LRA'";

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

// Runs kvhost over 10 s of the built-in sine with a script of the given lines.
std::string RunScript(const std::string& lines, int* rc) {
  const std::string script = "/tmp/kv-meter-script-" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(script);
    out << lines;
  }
  const std::string out = RunKvhost(std::string(kEbu) + " --seconds 10 --script '" + script + "'", rc);
  std::remove(script.c_str());
  return out;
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

}  // namespace
#endif
