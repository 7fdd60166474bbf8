// What both tools do with the files a user names: audio files with a rate, channel count or
// size they cannot measure refused with one line before any large allocation, folders and
// special files refused (a FIFO without blocking), outputs replaced whole or not at all, the
// speaker layout of a file, and the warnings of settings that measure less than asked.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/ChannelRouting.h"
#include "tools/common/AudioInput.h"
#include "tools/common/ChannelLayout.h"
#include "tools/common/InputFile.h"
#include "tools/common/JsonText.h"
#include "tools/common/OutputFile.h"
#include "tools/common/Progress.h"
#include "tools/common/SettingWarnings.h"
#include "tools/common/TemporaryFiles.h"

namespace {

namespace fs = std::filesystem;

class ToolFiles : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(testing::TempDir()) / ("tool_files_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  std::string At(const std::string& name) const { return (root / name).string(); }
  fs::path root;
};

void Put32(std::vector<std::uint8_t>* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>* b, std::uint32_t v) {
  for (int i = 0; i < 2; ++i) b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 16-bit PCM WAV file whose header states `rate` and `channels`, holding `frames` frames of
// silence.
void WriteWav(const std::string& path, std::uint32_t rate, int channels, std::uint32_t frames) {
  const std::uint32_t align = 2u * static_cast<std::uint32_t>(channels);
  const std::uint32_t data = frames * align;
  std::vector<std::uint8_t> b;
  for (char c : std::string("RIFF")) b.push_back(static_cast<std::uint8_t>(c));
  Put32(&b, 36 + data);
  for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<std::uint8_t>(c));
  Put32(&b, 16);
  Put16(&b, 1);
  Put16(&b, static_cast<std::uint32_t>(channels));
  Put32(&b, rate);
  Put32(&b, rate * align);
  Put16(&b, align);
  Put16(&b, 16);
  for (char c : std::string("data")) b.push_back(static_cast<std::uint8_t>(c));
  Put32(&b, data);
  b.resize(b.size() + data, 0);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                              static_cast<std::streamsize>(b.size()));
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST_F(ToolFiles, AudioFilesOutsideTheRatesAndChannelCountsAreRefusedWithOneLine) {
  struct Case {
    std::uint32_t rate;
    int channels;
    int maxChannels;
    bool accepted;
    const char* says;  // in the refusal
  };
  const Case cases[] = {
      {1, 2, 8, false, "1 Hz"},
      {7, 2, 8, false, "7 Hz"},
      {7999, 2, 8, false, "7999 Hz"},
      {8000, 2, 8, true, ""},
      {384000, 2, 8, true, ""},
      {384001, 2, 8, false, "384001 Hz"},
      // A header claiming 1 GHz over a small file: refused before anything sized by the rate.
      {1000000000, 2, 8, false, "1000000000 Hz"},
      {48000, 8, 8, true, ""},
      {48000, 9, 8, false, "9 channels"},
      {48000, 10, 10, true, ""},
      {48000, 11, 10, false, "11 channels"},
  };
  for (const Case& c : cases) {
    const std::string path = At("in_" + std::to_string(c.rate) + "_" + std::to_string(c.channels) + ".wav");
    WriteWav(path, c.rate, c.channels, 64);
    kvtool::AudioInput in;
    std::string error;
    const bool ok = in.Open(path, c.maxChannels, &error);
    EXPECT_EQ(ok, c.accepted) << c.rate << " Hz, " << c.channels << " channels: " << error;
    if (ok) {
      EXPECT_EQ(in.Rate(), static_cast<double>(c.rate));
      EXPECT_EQ(in.Channels(), c.channels);
      EXPECT_EQ(in.Frames(), 64);
    } else {
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
  }
}

TEST_F(ToolFiles, FoldersAndSpecialFilesAreRefusedAndAFifoDoesNotBlock) {
  fs::create_directories(root / "folder");
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* says;
  };
  const Case cases[] = {
      {At("folder"), "is a folder"},
      {At("fifo"), "is no regular file"},
      {"/dev/null", "is no regular file"},
      {"/dev/zero", "is no regular file"},
      {At("missing.wav"), "cannot read"},
  };
  for (const Case& c : cases) {
    std::string error;
    kvtool::AudioInput in;
    EXPECT_FALSE(in.Open(c.path, 8, &error)) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
    std::vector<std::uint8_t> bytes;
    error.clear();
    EXPECT_FALSE(kvtool::ReadRegularFile(c.path, "state file", 1 << 20, &bytes, &error)) << c.path;
    EXPECT_NE(error.find("state file"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST_F(ToolFiles, AFileReadWholeIsLimitedInSize) {
  const std::string path = At("state.bin");
  std::ofstream(path, std::ios::binary) << std::string(2048, 'x');
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(kvtool::ReadRegularFile(path, "state file", 2048, &bytes, &error)) << error;
  EXPECT_EQ(bytes.size(), 2048u);
  EXPECT_FALSE(kvtool::ReadRegularFile(path, "state file", 2047, &bytes, &error));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

TEST_F(ToolFiles, AnOutputReplacesTheOldFileOnlyWhenItIsWhole) {
  const std::string path = At("out.json");
  std::ofstream(path) << "old";
  {
    // Abandoned part-way (a failure before the commit): the old file stays, no stray file.
    kvtool::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Create(path, "JSON file", &error)) << error;
    ASSERT_TRUE(out.Write("new, but not whole", 18, &error)) << error;
  }
  EXPECT_EQ(Slurp(path), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);

  std::string error;
  const std::string text = "new";
  ASSERT_TRUE(kvtool::ReplaceFileWith(path, "JSON file", {text.begin(), text.end()}, &error)) << error;
  EXPECT_EQ(Slurp(path), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);

  // A folder, a special file, or a folder that does not exist: refused, nothing changed.
  fs::create_directories(root / "folder");
  for (const std::string& bad : {At("folder"), std::string("/dev/null"), At("nowhere/out.json"), At("folder/")}) {
    error.clear();
    EXPECT_FALSE(kvtool::ReplaceFileWith(bad, "JSON file", {text.begin(), text.end()}, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_directory(root / "folder"));
  EXPECT_TRUE(fs::is_empty(root / "folder"));
}

// Either way of making the new file (without a name where the file system offers it, else a
// hidden one beside the target) leaves nothing of an abandoned one, replaces an old file
// whole, and takes a name as long as the file system allows.
TEST_F(ToolFiles, BothWaysOfMakingAnOutputReplaceTheOldFileWholeAndLeaveNothingElse) {
  using Making = kvtool::OutputFile::Making;
  const struct {
    const char* name;
    Making making;
    std::string base;
    bool old;  // a file of that name is there before
  } cases[] = {
      {"unnamed, new", Making::kUnnamedWhereOffered, "out.json", false},
      {"unnamed, over an old file", Making::kUnnamedWhereOffered, "out.json", true},
      {"unnamed, 255 bytes over an old file", Making::kUnnamedWhereOffered, std::string(255, 'u'), true},
      {"hidden, new", Making::kHiddenName, "out.json", false},
      {"hidden, over an old file", Making::kHiddenName, "out.json", true},
      {"hidden, 255 bytes over an old file", Making::kHiddenName, std::string(255, 'h'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string path = At(c.base);
    if (c.old) std::ofstream(path) << "old";
    const std::size_t files = c.old ? 1 : 0;
    std::string error;
    {
      kvtool::OutputFile out;
      ASSERT_TRUE(out.Create(path, "JSON file", &error, c.making)) << error;
      ASSERT_TRUE(out.Write("abandoned", 9, &error)) << error;
      // A hidden file is there while it is written; an unnamed one is not in the folder.
      const std::size_t writing = out.Unnamed() ? files : files + 1;
      EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), writing);
      if (c.making == Making::kHiddenName) {
        EXPECT_FALSE(out.Unnamed());
      }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), files);
    if (c.old) {
      EXPECT_EQ(Slurp(path), "old");
    }
    kvtool::OutputFile out;
    ASSERT_TRUE(out.Create(path, "JSON file", &error, c.making)) << error;
    ASSERT_TRUE(out.Write("new", 3, &error)) << error;
    ASSERT_TRUE(out.Commit(&error)) << error;
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
  }
}

// Where the new file has a hidden name, a signal that ends the tool removes it first, and the
// tool ends by that signal.
TEST_F(ToolFiles, ASignalRemovesTheHiddenFilesBeingWritten) {
  for (const int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
                        SIGXCPU, SIGXFSZ}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string path = At("out.json");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      const rlimit core{0, 0};
      setrlimit(RLIMIT_CORE, &core);
      kvtool::RemoveTemporariesOnSignals();
      kvtool::OutputFile out;
      std::string error;
      if (!out.Create(path, "JSON file", &error, kvtool::OutputFile::Making::kHiddenName) ||
          !out.Write("partial", 7, &error))
        _exit(2);
      raise(sig);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    EXPECT_TRUE(fs::is_empty(root)) << fs::directory_iterator(root)->path();
  }
}

// The check before a run makes a new file beside the target as the write will: the system's
// reason when it cannot, and nothing left in the folder either way.
TEST_F(ToolFiles, TheTargetCheckGivesTheSystemsReasonAndLeavesNothing) {
  std::ofstream(At("file")) << "a file, no folder";
  const struct {
    std::string path;
    const char* reason;  // "" for a target that takes the file; nullptr: any reason
  } cases[] = {
      {At("out.json"), ""},
      {At("missing/out.json"), "No such file or directory"},
      {At("file/out.json"), "Not a directory"},
      {At(std::string(300, 'n')), "File name too long"},
      {At(std::string(255, 'n')), ""},
      {"/sys/out.json", nullptr},
  };
  for (const auto& c : cases) {
    std::string error;
    const bool ok = kvtool::CheckOutputTarget(c.path, "JSON file", &error);
    EXPECT_EQ(ok, c.reason && !*c.reason) << c.path << ": " << error;
    if (!ok) {
      const std::string says = "cannot write JSON file " + c.path + ": ";
      EXPECT_EQ(error.rfind(says, 0), 0u) << error;
      EXPECT_GT(error.size(), says.size()) << error;
      if (c.reason) {
        EXPECT_EQ(error, says + c.reason);
      }
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST(ToolChannelLayout, AFileChoosesItsConfigurationAndRouting) {
  EXPECT_STREQ(ChannelConfigNames[kvtool::ConfigForChannels(1)], "Left");
  EXPECT_STREQ(ChannelConfigNames[kvtool::ConfigForChannels(2)], "Stereo");
  EXPECT_STREQ(ChannelConfigNames[kvtool::ConfigForChannels(6)], "5.1/6.0 Ch");
  EXPECT_STREQ(ChannelConfigNames[kvtool::ConfigForChannels(10)], "9.1/10.0 Ch");
  EXPECT_EQ(kvtool::ConfigForChannels(11), -1);
  struct Case {
    int channels;
    std::vector<int> map;
    int routing;  // -1: nothing known
  };
  const Case cases[] = {
      // Six channels without a map: the usual order L R C LFE Ls Rs ("5.1 ITU").
      {6, {}, 15},
      {6,
       {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_LFE,
        SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT},
       15},
      // A map that says nothing known falls back as if there were none.
      {6, {SF_CHANNEL_MAP_AMBISONIC_B_W, 0, 0, 0, 0, 0}, 15},
      {2, {}, -1},
      {8, {}, -1},
  };
  for (const Case& c : cases) {
    const kvtool::RoutingChoice r = kvtool::RoutingForFile(c.channels, c.map);
    EXPECT_EQ(r.routing, c.routing) << c.channels << " channels, map of " << c.map.size();
    EXPECT_EQ(r.basis.empty(), c.routing < 0) << r.basis;
  }
  // The film order L C R Ls Rs LFE from a map finds a row with the LFE last.
  const kvtool::RoutingChoice film = kvtool::RoutingForFile(
      6, {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_REAR_LEFT,
          SF_CHANNEL_MAP_REAR_RIGHT, SF_CHANNEL_MAP_LFE});
  EXPECT_GE(film.routing, 0);
  EXPECT_NE(film.routing, 15);
  EXPECT_NE(film.basis.find("channel map"), std::string::npos);
}

TEST(ToolSettingWarnings, UnmeasuredChannelsAndDialogueAtHighRates) {
  const int stereo = kvtool::ConfigForChannels(2);
  EXPECT_EQ(kvtool::ChannelConfigWarning(stereo, 2), "");
  const std::string six = kvtool::ChannelConfigWarning(stereo, 6);
  EXPECT_NE(six.find("4 of the file's 6 channels (3-6) are not measured"), std::string::npos) << six;
  const std::string mono = kvtool::ChannelConfigWarning(stereo, 1);
  EXPECT_NE(mono.find("measured as silence"), std::string::npos) << mono;
  for (double rate : {32000.0, 44100.0, 48000.0}) EXPECT_EQ(kvtool::DialogRateWarning(rate), "") << rate;
  for (double rate : {88200.0, 96000.0, 192000.0, 8000.0}) {
    const std::string w = kvtool::DialogRateWarning(rate);
    EXPECT_NE(w.find("\"Dial\""), std::string::npos) << rate;
    EXPECT_EQ(w.find('\n'), std::string::npos) << w;
  }
}

TEST(ToolTexts, JsonHoldsNoNonFiniteNumberAndStringsAreEscaped) {
  EXPECT_EQ(kvtool::JsonNumber(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(kvtool::JsonNumber(-std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(kvtool::JsonNumber(std::nan("")), "null");
  EXPECT_EQ(kvtool::JsonNumber(-23.5), "-23.5");
  EXPECT_EQ(kvtool::JsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
  EXPECT_EQ(kvtool::Progress::Line("kvhost", 750.0, 2700.0, 10.0),
            "kvhost: 00:12:30 of 00:45:00 (27%), 75x real time");
  EXPECT_EQ(kvtool::Progress::Line("kv-measure", 61.0, 0.0, 0.0), "kv-measure: 00:01:01");
}
