// kvhost end to end: render with settings, save and restore the state, read its own output,
// fail cleanly on bad arguments and modules, and photograph the module's editor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include <sndfile.h>
#include <sstream>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
  // The test module unless the arguments name a module of their own (an option of one value
  // is given once).
  const std::string module = args.find("--module ") == std::string::npos
                                 ? std::string(" --module '") + KV_TEST_MODULE + "'"
                                 : "";
  const std::string cmd = std::string("'") + KVHOST_PATH + "'" + module + " " + args + " >'" +
                          out + "' 2>'" + err + "'";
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
  EXPECT_TRUE(Has(r.out, "\"text\":\"-6.0\"")) << r.out;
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
  // One tick per 1/60 s of the 24000 rendered frames at 48 kHz, and one after the last block.
  EXPECT_TRUE(Has(r.out, "\"editorTicks\":32")) << r.out;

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

// The planar channels of a float WAV file (empty when it cannot be read).
std::vector<std::vector<float>> ReadWav(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> inter(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(f, inter.data(), info.frames);
  sf_close(f);
  std::vector<std::vector<float>> planar(static_cast<std::size_t>(info.channels));
  for (sf_count_t i = 0; i < info.frames; ++i)
    for (int c = 0; c < info.channels; ++c)
      planar[static_cast<std::size_t>(c)].push_back(inter[static_cast<std::size_t>(i * info.channels + c)]);
  return planar;
}

TEST_F(KvhostTest, TheScriptRunsItsLinesAtTheirFrameOfTheAudio) {
  const std::string wav = ProcessTemp("timed.wav");
  const std::string script = ProcessTemp("timed.txt");
  {
    // 0.25 s at 48 kHz is frame 12000, inside a 512-frame block: the block is cut there. The
    // test module's latency path then starts from a cleared delay of 64 frames.
    std::ofstream out(script);
    out << "set Gain=-24\nat 0.25\nset Latency=On\ndblclick 50 30\nat 0:00.5\nset Mode=High\n";
  }
  ToolRun r = Kvhost("--json --seconds 0.5 --script '" + script + "' --out '" + wav + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"latency\":64")) << r.out;
  // The editor opened for the editor line; its double click set Gain back to 0 dB.
  EXPECT_TRUE(Has(r.out, "\"editorTicks\":32")) << r.out;
  const std::size_t gain = r.out.find("\"name\":\"Gain\"");
  ASSERT_NE(gain, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.find("\"text\":", gain), 13), "\"text\":\"0.0\"}") << r.out;
  // A line due at the very end runs after the last block.
  EXPECT_TRUE(Has(r.out, "\"text\":\"High\"")) << r.out;
  const auto audio = ReadWav(wav);
  ASSERT_EQ(audio.size(), 2u);
  ASSERT_EQ(audio[0].size(), 24000u);
  const double amp = std::pow(10.0, -23.0 / 20.0);
  auto sine = [&](long f) { return amp * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(f) / 48000.0); };
  EXPECT_NEAR(audio[0][11999], sine(11999), 1e-6);
  for (long f = 12000; f < 12064; ++f) EXPECT_EQ(audio[0][static_cast<std::size_t>(f)], 0.0f) << f;
  EXPECT_NEAR(audio[0][12064], sine(12000), 1e-6);
  std::remove(wav.c_str());
  std::remove(script.c_str());
}

TEST_F(KvhostTest, ABadScriptLineIsRefusedBeforeAnythingRuns) {
  const std::string script = ProcessTemp("refused.txt");
  const std::string state = ProcessTemp("refused.state");
  std::remove(state.c_str());
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"set Gain=-6\nat 0.1\nset Gian=-6\n", "line 3: no parameter named 'Gian'; did you mean \"Gain\"?"},
      {"at 0.1\nset Mode=Loud\n", "line 2: 'Loud' is no value of 'Mode'"},
      {"at 0.05\nplay\nat 0.01\n", "line 3: at 0.01 comes before at 0.05 of line 1"},
      {"at 3\nstop\n", "line 2 runs at 3 s, after the end of the audio (0.5 s)"},
      {"click 1\n", "line 1: click needs 2 numbers"},
  };
  for (const auto& c : cases) {
    {
      std::ofstream out(script);
      out << c.text;
    }
    const ToolRun r = Kvhost("--seconds 0.5 --script '" + script + "' --save-state '" + state + "'");
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_TRUE(r.out.empty()) << c.text;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(Has(r.err, "kvhost: script " + script + " " + c.message))
        << c.text << " gave: " << r.err;
    // Nothing ran: no state was saved.
    EXPECT_FALSE(std::ifstream(state).good()) << c.text;
  }
  std::remove(script.c_str());
}

namespace {

// A WAV file of silence at any rate and channel count its header can state.
void WriteSilentWav(const std::string& path, int rate, int channels, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << rate << " Hz, " << channels << " channels: " << sf_strerror(nullptr);
  const std::vector<short> silence(static_cast<std::size_t>(frames * channels), 0);
  sf_writef_short(f, silence.data(), frames);
  sf_close(f);
}

}  // namespace

TEST_F(KvhostTest, HostileInputsAreRefusedWithOneLine) {
  const std::string folder = ProcessTemp("folder");
  const std::string fifo = ProcessTemp("fifo");
  std::remove(fifo.c_str());
  ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    int rate;  // 0: no file made
    int channels;
    std::string args;  // {} stands for the file made
    std::string says;
  };
  const Case cases[] = {
      {1, 2, "'{}'", "has a sample rate of 1 Hz; 8000 to 384000 Hz are supported"},
      {7999, 2, "'{}'", "7999 Hz"},
      {384001, 2, "'{}'", "384001 Hz"},
      {1000000000, 2, "'{}'", "1000000000 Hz"},
      {48000, 9, "'{}'", "9 channels; 1 to 8 are supported"},
      {0, 0, "'" + folder + "'", "is a folder"},
      {0, 0, "'" + fifo + "'", "is no regular file"},
      {0, 0, "--load-state '" + folder + "'", "state file " + folder + " is a folder"},
      {0, 0, "--load-state '" + fifo + "'", "is no regular file"},
      {0, 0, "--load-state /dev/zero", "is no regular file"},
      {0, 0, "--script '" + folder + "'", "is a folder"},
      {0, 0, "--save-state '" + folder + "'", "is a folder"},
      {0, 0, "--json-file '" + folder + "'", "is a folder"},
      {0, 0, "--out '" + folder + "'", "is a folder"},
  };
  const std::string wav = ProcessTemp("hostile.wav");
  for (const Case& c : cases) {
    std::string args = c.args;
    if (c.rate > 0) {
      WriteSilentWav(wav, c.rate, c.channels, 64);
      args.replace(args.find("{}"), 2, wav);
    }
    const ToolRun r = Kvhost("--seconds 0.1 " + args);
    EXPECT_EQ(r.status, 1) << args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
    EXPECT_TRUE(Has(r.err, c.says)) << args << " gave: " << r.err;
  }
  std::remove(wav.c_str());
  std::remove(fifo.c_str());
  EXPECT_EQ(system(("rmdir '" + folder + "'").c_str()), 0) << "the folder was written into";
}

TEST_F(KvhostTest, AFailedRunLeavesTheFilesItWouldHaveReplaced) {
  const std::string state = ProcessTemp("kept.state");
  const std::string json = ProcessTemp("kept.json");
  const std::string wav = ProcessTemp("kept.wav");
  for (const std::string& p : {state, json, wav}) std::ofstream(p) << "old";
  // A script line after the end of the audio and a snapshot into a missing folder fail the run
  // before the audio: neither replaces a file.
  const std::string script = ProcessTemp("late.txt");
  std::ofstream(script) << "at 9\nstop\n";
  for (const std::string& failing :
       {"--script '" + script + "'", std::string("--editor-png /nonexistent/folder/x.png")}) {
    const ToolRun r = Kvhost("--seconds 0.1 --save-state '" + state + "' --json-file '" + json +
                             "' --out '" + wav + "' " + failing);
    EXPECT_EQ(r.status, 1) << failing;
    for (const std::string& p : {state, json, wav}) EXPECT_EQ(Slurp(p), "old") << p << " after " << failing;
  }
  // A write that fails during the audio, at a file-size limit whose signal is ignored: the
  // same, and the audio's new file beside its place is gone.
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit small{rlim_t{64} << 10, limit.rlim_max};
  void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const ToolRun r = Kvhost("--seconds 2 --save-state '" + state + "' --json-file '" + json +
                           "' --out '" + wav + "'");
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, handler);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("kvhost: cannot write all of " + wav + ": ", 0), 0u) << r.err;
  EXPECT_TRUE(Has(r.err, "File too large")) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  for (const std::string& p : {state, json, wav}) EXPECT_EQ(Slurp(p), "old") << p;
  const std::string folder = wav.substr(0, wav.rfind('/') + 1);
  const std::string hidden = "." + wav.substr(folder.size()) + ".";
  for (const auto& e : std::filesystem::directory_iterator(folder))
    EXPECT_NE(e.path().filename().string().rfind(hidden, 0), 0u) << e.path();
  std::remove(script.c_str());
  for (const std::string& p : {state, json, wav}) std::remove(p.c_str());
}

TEST_F(KvhostTest, AnInfiniteSampleGivesNullNotAnInvalidJsonNumber) {
  const std::string wav = ProcessTemp("infinite.wav");
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(wav.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<float> samples(4800, 0.25f);
  samples[100] = std::numeric_limits<float>::infinity();
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
  const ToolRun r = Kvhost("--json '" + wav + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"outputPeak\":null")) << r.out;
  EXPECT_FALSE(Has(r.out, ":inf") || Has(r.out, ":-inf")) << r.out;
  EXPECT_FALSE(Has(r.out, ":nan") || Has(r.out, ":-nan")) << r.out;
  std::remove(wav.c_str());
}
