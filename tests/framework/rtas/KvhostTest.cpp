// kvhost end to end: render with settings, save and restore the state, read its own output,
// fail cleanly on bad arguments and modules, and photograph the module's editor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/imaging/Png.h"
#include "tests/framework/rtas/HostTestUtil.h"
#include "tests/support/module/TestEditor.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ctest runs every test in its own process at the same time as others: each process gets
// file names of its own.
std::string ProcessTemp(const std::string& name) {
  return ::testing::TempDir() + "kvhost_" + std::to_string(getpid()) + "_" + name;
}

ToolRun Kvhost(const std::string& args) {
#ifdef KVHOST_PATH
  const std::string out = ProcessTemp("out.txt");
  const std::string err = ProcessTemp("err.txt");
  const std::string cmd = std::string("'") + KVHOST_PATH + "' --module '" + KV_TEST_MODULE + "' " +
                          args + " >'" + out + "' 2>'" + err + "'";
  ToolRun r;
  const int s = std::system(cmd.c_str());
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
#else
  (void)args;
  return ToolRun{};
#endif
}

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace

class KvhostTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef KVHOST_PATH
    GTEST_SKIP() << "kvhost is not built";
#endif
  }
};

TEST_F(KvhostTest, RendersSavesAndRestores) {
  const std::string wav = ProcessTemp("render.wav");
  const std::string state = ProcessTemp("state.bin");
  ToolRun r = Kvhost("--json --channels 3 --rate 44100 --seconds 0.5 --block 100 --set Gain=-6 "
                 "--set Latency=On --set Mode=High --out '" + wav + "' --save-state '" + state + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"effectType\":\"EFN3\"")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"latency\":64")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"frames\":22050")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"name\":\"Gain\",\"value\":")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"text\":\"High\"")) << r.out;
  // The built-in signal is a -23 dBFS sine, passed through unchanged.
  const std::size_t peakAt = r.out.find("\"outputPeak\":");
  ASSERT_NE(peakAt, std::string::npos);
  EXPECT_NEAR(std::strtod(r.out.c_str() + peakAt + 13, nullptr), 0.0707946, 1e-4);

  // The state brings the settings back; the output file is read back as input.
  r = Kvhost("--json --load-state '" + state + "' '" + wav + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"channels\":3")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"sampleRate\":44100")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"frames\":22050")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"latency\":64")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"text\":\"-6\"")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"text\":\"High\"")) << r.out;
}

TEST_F(KvhostTest, FailuresGiveOneLineAndANonZeroExit) {
  const char* cases[] = {"--frob", "--block 0", "--set Gain", "--set Nope=1", "--set Mode=Loud",
                         "--module /nonexistent/module.so", "--module libm.so.6",
                         "/nonexistent/input.wav", "--load-state /nonexistent/state.bin",
                         "--channels 9"};
  for (const char* args : cases) {
    const ToolRun r = Kvhost(args);
    EXPECT_NE(r.status, 0) << args;
    EXPECT_TRUE(r.out.empty()) << args;
    ASSERT_FALSE(r.err.empty()) << args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("kvhost: ", 0), 0u) << r.err;
  }
}

TEST_F(KvhostTest, PhotographsTheEditorTickedByTheAudio) {
  const std::string png = ProcessTemp("editor.png");
  const std::string script = ProcessTemp("editor.txt");
  std::remove(png.c_str());
  {
    // A double click sets Gain back to its default of 0 dB; only the editor's timer, on the
    // event loop kvhost advances, redraws the bar after it.
    std::ofstream out(script);
    out << "# a pointer passing over the editor\nmove 30 30\ndblclick 50 30\nleave\n";
  }
  // Tone 0.25: its bar fills a quarter of its track.
  ToolRun r = Kvhost("--json --seconds 0.5 --set Gain=-24 --set Tone=0.25 --editor-script '" +
                     script + "' --editor-png '" + png + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  // One tick per 1/60 s of the 24000 rendered frames at 48 kHz.
  EXPECT_TRUE(Has(r.out, "\"editorTicks\":30")) << r.out;

  const auto shot = kvimg::LoadPng(png);
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->Width(), testmodule::kEditorWidth);
  ASSERT_EQ(shot->Height(), testmodule::kEditorHeight);
  auto word = [](const IColor& c) { return kvimg::MakeWord(c.A, c.R, c.G, c.B); };
  // Gain 0 dB of -60 .. 12 fills five sixths of its track (x 20 .. 180, y 20 .. 40), not the
  // half that -24 dB would; Tone a quarter (y 60 .. 80).
  EXPECT_EQ(shot->At(5, 5), word(testmodule::kBackground));
  EXPECT_EQ(shot->At(150, 30), word(testmodule::kBar));
  EXPECT_EQ(shot->At(160, 30), word(testmodule::kTrack));
  EXPECT_EQ(shot->At(55, 70), word(testmodule::kBar));
  EXPECT_EQ(shot->At(65, 70), word(testmodule::kTrack));
  EXPECT_EQ(shot->At(190, 50), word(testmodule::kBackground));
  std::remove(png.c_str());
  std::remove(script.c_str());
}

TEST_F(KvhostTest, EditorFailuresGiveOneLineAndANonZeroExit) {
  const std::string script = ProcessTemp("bad-script.txt");
  {
    std::ofstream out(script);
    out << "frobnicate 1 2\n";
  }
  const std::string cases[] = {"--editor-script '" + script + "'",
                               "--editor-script /nonexistent/script.txt",
                               "--editor-png /nonexistent/dir/shot.png", "--editor-png"};
  for (const std::string& args : cases) {
    const ToolRun r = Kvhost("--seconds 0.05 " + args);
    EXPECT_NE(r.status, 0) << args;
    EXPECT_TRUE(r.out.empty()) << args;
    ASSERT_FALSE(r.err.empty()) << args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
  }
  std::remove(script.c_str());
}
