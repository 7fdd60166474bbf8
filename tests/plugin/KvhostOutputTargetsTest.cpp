// kvhost's outputs over the meter module, checked by what happened to the files: an output that
// is the same file as one the run reads, or as another output, is refused in one line before
// the audio, and an output that cannot be made (a missing folder, one that takes no new file)
// too, both leaving every file as it was; a signal that ends a run leaves none of the files it
// was writing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/plugin/KvhostRun.h"

#if defined(KVHOST_PATH) && defined(KV_METER_MODULE)
namespace {

namespace fs = std::filesystem;
using kvhosttest::RunCommand;

// Every file under a folder (links as links) with its size and a hash of its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), folder).string();
    if (it->is_symlink()) {
      files[name] = "-> " + fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (it->is_regular_file()) {
      const std::string bytes = metertest::ReadFile(it->path().string());
      files[name] = std::to_string(bytes.size()) + " bytes, hash " +
                    std::to_string(std::hash<std::string>()(bytes));
    } else {
      files[name] = "(folder)";
    }
  }
  return files;
}

// A folder of the files the runs read: half a second of a stereo sine, a state, a folder, a
// link to the folder itself and a hard link to the audio.
class KvhostOutputTargets : public testing::Test {
 protected:
  void SetUp() override {
    work = fs::path(metertest::UseTempSettingsRoot()) / "work";
    fs::create_directories(work / "sub");
    fs::create_directory_symlink(work, work / "linked");
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(At("in.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<double> frames(2 * 24000);
    for (std::size_t i = 0; i < frames.size(); ++i)
      frames[i] = 0.1 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i / 2) / 48000.0);
    sf_writef_double(f, frames.data(), 24000);
    sf_close(f);
    fs::create_hard_link(work / "in.wav", work / "hard.wav");
    int rc = 0;
    const std::string made = Run("--seconds 0.2 --save-state s.state", &rc);
    ASSERT_EQ(rc, 0) << made;
  }

  std::string At(const std::string& name) const { return (work / name).string(); }

  // kvhost on the meter in the work folder; its stdout and stderr.
  std::string Run(const std::string& args, int* rc) const {
    return RunCommand("cd '" + work.string() + "' && '" KVHOST_PATH "' --module '" KV_METER_MODULE
                      "' " + args + " 2>&1",
                      rc);
  }

  // Run under a limit on the size of a file it writes (bytes), its signal ignored, so that a
  // write past the limit fails with "File too large".
  std::string RunWithFileSizeLimit(const std::string& args, rlim_t bytes, int* rc) const {
    rlimit limit{};
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{bytes, limit.rlim_max};
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string said = Run(args, rc);
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, handler);
    return said;
  }

  // The script file sc.txt with these lines.
  void Script(const std::string& lines) const { std::ofstream(At("sc.txt")) << lines; }

  // A refused run: exit 1, the one line, and every file as it was.
  void ExpectRefused(const std::string& args, const std::string& says) const {
    const auto before = Contents(work);
    int rc = 0;
    const std::string said = Run(args, &rc);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << said;
    EXPECT_EQ(said, "kvhost: " + says + "\n");
    EXPECT_EQ(Contents(work), before) << "a file changed or was made";
  }

  fs::path work;
};

TEST_F(KvhostOutputTargets, AnOutputThatIsAFileTheRunReadsIsRefusedBeforeTheAudio) {
  const std::string why = " (an output never replaces a file the run reads)";
  struct Case {
    std::string script;  // sc.txt, when the run has one
    std::string args;
    std::string says;
  };
  const std::string abs = At("in.wav");
  const Case cases[] = {
      {"", "--out in.wav in.wav", "--out in.wav names the same file as the audio file in.wav"},
      {"", "--out ./in.wav in.wav", "--out ./in.wav names the same file as the audio file in.wav"},
      {"", "--save-state '" + abs + "' in.wav",
       "--save-state " + abs + " names the same file as the audio file in.wav"},
      {"", "--json-file sub/../in.wav ./in.wav",
       "--json-file sub/../in.wav names the same file as the audio file ./in.wav"},
      {"", "--editor-png linked/in.wav in.wav",
       "--editor-png linked/in.wav names the same file as the audio file in.wav"},
      {"", "--out hard.wav in.wav", "--out hard.wav names the same file as the audio file in.wav"},
      {"", "--seconds 0.5 --load-state s.state --save-state ./s.state",
       "--save-state ./s.state names the same file as --load-state s.state"},
      {"play\n", "--seconds 0.5 --script sc.txt --json-file linked/sc.txt",
       "--json-file linked/sc.txt names the same file as --script sc.txt"},
      {"at 0.2\nsave-state s.state\n", "--seconds 0.5 --load-state ./s.state --script sc.txt",
       "script sc.txt line 2 save-state s.state names the same file as --load-state ./s.state"},
      // The script reads the state, then would save over it.
      {"at 0.1\nload-state s.state\nat 0.3\nsave-state ./s.state\n", "--seconds 0.5 --script sc.txt",
       "script sc.txt line 4 save-state ./s.state names the same file as script sc.txt line 2 "
       "load-state s.state"},
      {"at 0.1\nload-state s.state\n", "--seconds 0.5 --script sc.txt --json-file s.state",
       "--json-file s.state names the same file as script sc.txt line 2 load-state s.state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    if (!c.script.empty()) Script(c.script);
    ExpectRefused(c.args, c.says + why);
  }
  // The module, named through a hard link in the folder.
  std::error_code linked;
  fs::create_hard_link(KV_METER_MODULE, work / "module.so", linked);
  if (!linked) {
    ExpectRefused("--seconds 0.5 --editor-png module.so",
                  "--editor-png module.so names the same file as the module " KV_METER_MODULE + why);
  }
}

// A save panel's answer is an output of the run: the tool bar's CSV button (at 496 22 at
// 100 %) saving over the audio, a hard link to it, the state, the script or another output is
// refused before the audio; an answer only a save panel can refuse (a folder that is there) is
// refused when the panel takes it, and the run goes on and exits 1. Every file stays as it was.
TEST_F(KvhostOutputTargets, ASavePanelsAnswerIsAnOutputOfTheRun) {
  const std::string read = " (an output never replaces a file the run reads)";
  const std::string own = " (each output needs a file of its own)";
  const std::string at100 = "--set 'GUI Scale=100%' --script sc.txt ";
  const struct {
    const char* answer;
    std::string args;
    std::string says;
  } cases[] = {
      {"in.wav", at100 + "in.wav", "panel in.wav names the same file as the audio file in.wav" + read},
      {"hard.wav", at100 + "in.wav",
       "panel hard.wav names the same file as the audio file in.wav" + read},
      {"./s.state", at100 + "--load-state s.state in.wav",
       "panel ./s.state names the same file as --load-state s.state" + read},
      {"sc.txt", at100 + "in.wav", "panel sc.txt names the same file as --script sc.txt" + read},
      {"linked/j.json", at100 + "--json-file j.json in.wav",
       "panel linked/j.json names the same file as --json-file j.json" + own},
      {"t.csv", at100 + "--csv t.csv in.wav", "panel t.csv names the same file as --csv t.csv" + own},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Script(std::string("at 0.2\npanel ") + c.answer + "\nclick 496 22\n");
    ExpectRefused(c.args, "script sc.txt line 2 " + c.says);
  }
  Script("at 0.2\npanel sub\nclick 496 22\n");
  const auto before = Contents(work);
  int rc = 0;
  const std::string said = Run(at100 + "in.wav", &rc);
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << said;
  EXPECT_NE(said.find("kvhost: script line 2: the save panel's answer sub is a folder; the panel "
                      "was cancelled\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(Contents(work), before) << "a file changed or was made";
}

TEST_F(KvhostOutputTargets, TwoOutputsOfOneFileAreRefusedAndAScriptMaySaveOneStateAgain) {
  const std::string why = " (each output needs a file of its own)";
  Script("at 0.2\nsave-state new.state\n");
  ExpectRefused("--seconds 0.5 --script sc.txt --save-state ./new.state",
                "script sc.txt line 2 save-state new.state names the same file as --save-state "
                "./new.state" + why);
  ExpectRefused("--seconds 0.5 --json-file a.json --editor-png sub/../a.json",
                "--editor-png sub/../a.json names the same file as --json-file a.json" + why);
  ExpectRefused("--seconds 0.5 --out o.wav --save-state linked/o.wav",
                "--save-state linked/o.wav names the same file as --out o.wav" + why);

  // One state saved twice, or saved and read back by the script: the run's own file.
  const struct {
    const char* lines;
    const char* records;  // after the run
  } kept[] = {
      {"at 0.5\nsave-state t.state\nat 1.5\nsave-state ./t.state\n", "20"},
      // Five records at the save, five after the restore.
      {"at 0.5\nsave-state t.state\nat 1.5\nload-state linked/t.state\n", "10"},
  };
  for (const auto& k : kept) {
    SCOPED_TRACE(k.lines);
    fs::remove(work / "t.state");
    Script(k.lines);
    int rc = 0;
    const std::string said = Run("--json --seconds 2 --script sc.txt", &rc);
    EXPECT_EQ(rc, 0) << said;
    EXPECT_EQ(kvhosttest::JsonField(said, "records"), k.records) << said.substr(0, 300);
    EXPECT_TRUE(fs::exists(work / "t.state"));
  }
}

// Each output into a folder that is missing, one that is a file, and one that takes no new
// file: one line with the system's reason, before the audio (the script's save-state at 0.2 s
// never runs).
TEST_F(KvhostOutputTargets, AnOutputThatCannotBeMadeIsRefusedBeforeTheAudio) {
  struct Target {
    std::string folder;
    std::string reason;  // "" where it depends on the system's mount
  };
  std::vector<Target> targets = {{"nowhere", "No such file or directory"},
                                 {"in.wav", "Not a directory"},
                                 {"/sys", ""}};
  if (geteuid() != 0) {
    fs::create_directory(work / "ro");
    fs::permissions(work / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    targets.push_back({"ro", "Permission denied"});
  }
  struct Output {
    const char* option;  // "" for a script line
    const char* name;
    const char* what;
  };
  const Output outputs[] = {{"--out", "x.wav", "output file"},
                            {"--save-state", "x.state", "state file"},
                            {"--json-file", "x.json", "JSON file"},
                            {"--editor-png", "x.png", "snapshot"},
                            {"", "x.state", "state file"}};
  for (const Target& t : targets) {
    for (const Output& o : outputs) {
      const std::string path = t.folder + "/" + o.name;
      SCOPED_TRACE(std::string(o.option) + " " + path);
      std::string lines = "at 0.2\nsave-state early.state\n";
      std::string args = "--seconds 0.5 --script sc.txt";
      if (*o.option) {
        args += std::string(" ") + o.option + " '" + path + "'";
      } else {
        lines += "at 0.3\nsave-state " + path + "\n";
      }
      Script(lines);
      const auto before = Contents(work);
      int rc = 0;
      const std::string said = Run(args, &rc);
      EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << said;
      const std::string cannot = std::string("cannot write ") + o.what + " " + path + ": " + t.reason;
      const std::string says = *o.option ? "kvhost: " + cannot : "kvhost: script sc.txt line 4: " + cannot;
      EXPECT_EQ(said.rfind(says, 0), 0u) << said;
      EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
      if (t.reason.empty()) {
        EXPECT_GT(said.size(), says.size() + 1) << "no reason given: " << said;
      }
      EXPECT_EQ(Contents(work), before) << "a file changed or was made";
    }
  }
  if (geteuid() != 0) fs::permissions(work / "ro", fs::perms::owner_all);
}

// A name as long as the file system allows (255 bytes) is written, also over a file of that
// name, which is replaced whole; nothing else is left in the folder.
TEST_F(KvhostOutputTargets, AnOutputNameAsLongAsTheSystemAllowsIsWritten) {
  auto named = [](std::size_t bytes, const std::string& extension) {
    return std::string(bytes - extension.size(), 'n') + extension;
  };
  const std::string out = named(250, ".wav"), state = named(255, ".state"),
                    json = named(251, ".json"), png = named(252, ".png"),
                    saved = named(253, ".state");
  Script("at 0.2\nsave-state " + saved + "\n");
  const auto before = Contents(work);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "new files" : "over the files of the first run");
    int rc = 0;
    const std::string said = Run("--seconds 0.5 --script sc.txt --out " + out + " --save-state " +
                                     state + " --json-file " + json + " --editor-png " + png +
                                     " in.wav",
                                 &rc);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << said.substr(0, 400);
    auto files = Contents(work);
    for (const std::string& name : {out, state, json, png, saved}) {
      EXPECT_EQ(files.count(name), 1u) << name.size() << " bytes";
      EXPECT_GT(fs::file_size(work / name), 0u);
      files.erase(name);
    }
    EXPECT_EQ(files, before) << "another file changed or was made";
  }
}

// A snapshot that cannot be written after the audio (a file-size limit, its signal ignored)
// says why, and leaves the old picture.
TEST_F(KvhostOutputTargets, ASnapshotThatFailsAfterTheAudioSaysWhy) {
  std::ofstream(At("shot.png")) << "old";
  int rc = 0;
  // Larger than the rest the run writes, smaller than the meter's picture.
  const std::string said = RunWithFileSizeLimit("--seconds 0.5 --editor-png shot.png", rlim_t{32} << 10, &rc);
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << said;
  EXPECT_EQ(said, "kvhost: cannot write snapshot shot.png: File too large\n");
  EXPECT_EQ(metertest::ReadFile(At("shot.png")), "old");
}

// A CSV export of the plug-in's that fails (a file-size limit, its signal ignored) fails the
// run in one line after the plug-in's alert, and leaves the old CSV and every other old output.
TEST_F(KvhostOutputTargets, AFailedPluginExportLeavesEveryOldFile) {
  std::ofstream(At("t.csv")) << "old";
  std::ofstream(At("t.json")) << "old";
  int rc = 0;
  // Less than the table of 4 s (40 rows), more than anything else the run writes before it.
  const std::string said =
      RunWithFileSizeLimit("--seconds 4 --csv t.csv --json-file t.json", rlim_t{2} << 10, &rc);
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << said;
  EXPECT_EQ(said.rfind("kvhost: alert: Export: The export of the CSV file failed: ", 0), 0u) << said;
  EXPECT_NE(said.find("File too large\nkvhost: --csv t.csv: the plug-in's export failed (the alert "
                      "above says why)\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(metertest::ReadFile(At("t.csv")), "old");
  EXPECT_EQ(metertest::ReadFile(At("t.json")), "old");
}

// A script's paths are the script's bytes: a failure shows them escaped, never raw.
TEST_F(KvhostOutputTargets, AScriptsStatePathIsShownEscaped) {
  fs::copy_file(work / "s.state", work / "s\x1b[2J.state");
  const struct {
    std::string lines;
    std::string args;
    std::string says;
  } cases[] = {
      {"at 0.2\nload-state gone\x1b[2J.state\n", "--seconds 0.5 --script sc.txt",
       "script sc.txt line 2: cannot read state file gone\\x1b[2J.state: No such file or directory"},
      {"at 0.2\nsave-state nowhere\a/x.state\n", "--seconds 0.5 --script sc.txt",
       "script sc.txt line 2: cannot write state file nowhere\\x07/x.state: No such file or "
       "directory"},
      {"at 0.2\nsave-state s\x1b[2J.state\n", "--seconds 0.5 --script sc.txt --load-state 's\x1b[2J.state'",
       "script sc.txt line 2 save-state s\\x1b[2J.state names the same file as --load-state "
       "s\x1b[2J.state (an output never replaces a file the run reads)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Script(c.lines);
    int rc = 0;
    const std::string said = Run(c.args, &rc);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << said;
    EXPECT_EQ(said, "kvhost: " + c.says + "\n");
  }
}

// kvhost writing a day of the built-in signal into --out, started with the signals at their
// default actions and a limit on the size of a file it writes.
pid_t StartLongRun(const std::string& folder, const std::string& log, rlim_t fileLimit) {
  const std::string out = folder + "/long.wav";
  const char* argv[] = {KVHOST_PATH, "--module", KV_METER_MODULE, "--seconds", "86400",
                        "--rate", "8000", "--channels", "1", "--out", out.c_str(), nullptr};
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // In the child only calls that are safe after a fork, up to the exec.
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    dup2(fd, 1);
    dup2(fd, 2);
  }
  for (const int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGXFSZ})
    signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit size{fileLimit, fileLimit};
  setrlimit(RLIMIT_FSIZE, &size);
  const rlimit core{0, 0};
  setrlimit(RLIMIT_CORE, &core);
  execv(KVHOST_PATH, const_cast<char**>(argv));
  _exit(127);
}

// Whether the run is writing its audio into the folder, with audio in the file already: a file
// without a name that it holds open there, or a hidden one beside the output's place.
bool WritingAudio(pid_t pid, const std::string& folder) {
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    struct stat st {};
    if (!ec && target.rfind(folder + "/#", 0) == 0 && stat(fd.path().c_str(), &st) == 0 &&
        st.st_size > 0)
      return true;
  }
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().filename().string().rfind(".long.wav.", 0) == 0 && e.file_size(ec) > 0 && !ec)
      return true;
  }
  return false;
}

// Waits for the child to end (a bound only against a run that never ends: it is killed then).
int WaitFor(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 30000; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    usleep(2000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  ADD_FAILURE() << "kvhost did not end";
  return status;
}

TEST(KvhostSignals, ARunEndedByASignalLeavesNoFileAndEndsByThatSignal) {
  const std::string root = metertest::UseTempSettingsRoot();
  const struct {
    int sig;
    bool sent;  // else the file-size limit raises it
  } cases[] = {{SIGINT, true},  {SIGTERM, true},  {SIGHUP, true},  {SIGXFSZ, true},
               {SIGXFSZ, false}, {SIGQUIT, true},  {SIGPIPE, true}, {SIGUSR1, true},
               // No tool can act on it: the file it was writing has no name to leave.
               {SIGKILL, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.sent ? " sent" : " from the file-size limit"));
    const std::string folder = root + "/signal-" + std::to_string(c.sig) + (c.sent ? "" : "-limit");
    fs::create_directories(folder);
    const std::string log = root + "/signal.log";
    // 1 GB holds nine hours of this audio, far more than is written before the signal: only
    // the limit's own case meets its limit.
    const pid_t pid = StartLongRun(folder, log, c.sent ? rlim_t{1} << 30 : rlim_t{1} << 20);
    ASSERT_GT(pid, 0);
    if (c.sent) {
      bool writing = false;
      for (int i = 0; i < 30000 && !writing; ++i) {
        writing = WritingAudio(pid, folder);
        int status = 0;
        if (!writing && waitpid(pid, &status, WNOHANG) == pid) break;
        if (!writing) usleep(2000);
      }
      ASSERT_TRUE(writing) << metertest::ReadFile(log);
      kill(pid, c.sig);
    }
    const int status = WaitFor(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig)
        << "status " << status << ": " << metertest::ReadFile(log);
    EXPECT_TRUE(fs::is_empty(folder)) << fs::directory_iterator(folder)->path();
  }
}

}  // namespace
#endif
