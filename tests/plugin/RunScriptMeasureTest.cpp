// scripts/run.sh's measurement once it is built (scripts/run-measure.sh, with the real kvhost
// and meter): a restored state or a preset keeps its mode, the files run.sh names itself are
// refused when the options name them too, so is its own state as the state to load, "--" ends
// the options, the last line names what the run wrote, and a results folder made for a run
// that a signal ends is removed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/plugin/KvhostRun.h"

#if defined(KVHOST_PATH) && defined(KV_SOURCE_DIR)
namespace {

namespace fs = std::filesystem;

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A work folder with a second of the built-in sine, and the results folder out/ in it.
class RunScriptMeasure : public ::testing::Test {
 protected:
  void SetUp() override {
    work = fs::path(metertest::UseTempSettingsRoot()) / "work";
    fs::create_directories(work);
    int rc = 0;
    const std::string made = kvhosttest::RunCommand(
        "cd '" + work.string() + "' && '" KVHOST_PATH "' --seconds 1 --out in.wav 2>&1 >/dev/null", &rc);
    ASSERT_EQ(rc, 0) << made;
  }

  // The command that runs run.sh's measurement in the work folder with these arguments
  // (shell-quoted), as run.sh runs it: strict mode, its results in out/.
  std::string Command(const std::string& args) const {
    return "cd '" + work.string() + "' && exec bash -c 'set -euo pipefail; source \"$0\"; source \"$1\"; " +
           "shift; run_measure \"" KVHOST_PATH "\" \"$PWD/out\" \"$@\"' '" KV_SOURCE_DIR
           "/scripts/run-input.sh' '" KV_SOURCE_DIR "/scripts/run-measure.sh' " + args;
  }

  struct Result {
    int status = -1;
    std::string out, err;
  };
  Result Measure(const std::string& args) const {
    Result r;
    int rc = 0;
    r.out = kvhosttest::RunCommand(Command(args) + " 2>'" + (work / "err").string() + "'", &rc);
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.err = metertest::ReadFile((work / "err").string());
    return r;
  }

  fs::path work;
};

const char* const kWrote =
    "wrote measurement.json, korvanelle.state, editor.png, measurement.csv and measurement.log";

TEST_F(RunScriptMeasure, AStateOrAPresetKeepsItsModeAndTheEbuModeIsAddedOtherwise) {
  int rc = 0;
  kvhosttest::RunCommand("cd '" + work.string() + "' && '" KVHOST_PATH "' --preset 'EBU R128 LUFS +18' "
                         "--set 'Gating mode=G8' --set 'IL Target Level=-24' --seconds 1 "
                         "--save-state g8.state >/dev/null 2>&1",
                         &rc);
  ASSERT_EQ(rc, 0);
  const struct {
    const char* args;
    const char* gate;
    const char* target;
  } cases[] = {
      {"in.wav", "G10", "-23.0"},
      {"in.wav --load-state g8.state", "G8", "-24.0"},
      {"--preset 'ATSC A 85 LKFS' in.wav", "G10", "-24.0"},
      // A setting follows the preset, whose other settings stay.
      {"in.wav --set 'Gating mode=G8'", "G8", "-23.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove_all(work / "out");
    const Result r = Measure(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "\n  mode        weighting \"Leq(K)\", gate \"" + std::string(c.gate) + "\""))
        << r.out.substr(0, 600);
    EXPECT_TRUE(Has(r.out, std::string(" from the target ") + c.target + " LUFS\n")) << r.out.substr(0, 600);
    EXPECT_EQ(r.err, std::string("run.sh: ") + kWrote + " into out/in\n");
  }
}

TEST_F(RunScriptMeasure, WhatRunShNamesItselfIsRefusedInOneLine) {
  ASSERT_EQ(Measure("in.wav").status, 0);
  const struct {
    const char* args;
    int status;
    const char* err;
  } cases[] = {
      {"in.wav --json-file my.json", 2,
       "run.sh: --json-file is run.sh's own: it writes measurement.json into out/in/ itself\n"},
      {"--log my.log in.wav", 2,
       "run.sh: --log is run.sh's own: it writes measurement.log into out/in/ itself\n"},
      {"in.wav --load-state out/in/korvanelle.state", 2,
       "run.sh: run.sh saves into out/in/korvanelle.state: copy the state elsewhere to continue "
       "from it\n"},
      {"--seconds 0.5 --seconds 1 in.wav", 2,
       "kvhost: --seconds is given twice (--seconds 0.5, then --seconds 1): it takes one value (see "
       "--help)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto before = fs::last_write_time(work / "out/in/korvanelle.state");
    const Result r = Measure(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(r.out.empty()) << r.out.substr(0, 300);
    EXPECT_EQ(fs::last_write_time(work / "out/in/korvanelle.state"), before);
  }
  // After "--" a file may begin with a dash.
  fs::copy_file(work / "in.wav", work / "-dash.wav");
  const Result dash = Measure("-- -dash.wav");
  ASSERT_EQ(dash.status, 0) << dash.err;
  EXPECT_EQ(dash.err, std::string("run.sh: ") + kWrote + " into out/-dash\n");
  for (const char* f : {"measurement.json", "korvanelle.state", "editor.png", "measurement.csv",
                        "measurement.log"})
    EXPECT_TRUE(fs::exists(work / "out/-dash" / f)) << f;
}

// A day of the built-in signal, ended by a signal once run.sh has made its results folder:
// Ctrl-C at the terminal reaches the whole process group, SIGTERM run.sh alone.
TEST_F(RunScriptMeasure, ASignalLeavesNoResultsFolderAndEndsRunShByIt) {
  const struct {
    int sig;
    bool group;
  } cases[] = {{SIGINT, true}, {SIGTERM, false}, {SIGHUP, true}};
  const fs::path folder = work / "out/test-signal";
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    const std::string cmd = Command("--seconds 86400 --rate 8000 --channels 1") + " >/dev/null 2>&1";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setpgid(0, 0);
      for (const int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(pid, pid);
    bool made = false;
    for (int i = 0; i < 3000 && !made; ++i) {
      made = fs::exists(folder / "input.txt");
      if (!made) usleep(2000);
    }
    ASSERT_TRUE(made);
    // kvhost is under way by now.
    usleep(300000);
    if (c.group) {
      kill(-pid, c.sig);
    } else {
      kill(pid, c.sig);
    }
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 5000 && !ended; ++i) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) usleep(2000);
    }
    if (!ended) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "run.sh did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << "status " << status;
    EXPECT_FALSE(fs::exists(folder));
  }
}

}  // namespace
#endif
