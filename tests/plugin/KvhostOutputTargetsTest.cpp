// kvhost's outputs over the meter module, checked by what happened to the files: a signal that
// ends a run leaves none of the files it was writing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/plugin/KvhostRun.h"

#if defined(KVHOST_PATH) && defined(KV_METER_MODULE)
namespace {

namespace fs = std::filesystem;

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
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) signal(sig, SIG_DFL);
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

// Whether the folder holds the run's audio beside its place, with audio in it already.
bool WritingAudio(const std::string& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    std::error_code ec;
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
  } cases[] = {{SIGINT, true}, {SIGTERM, true}, {SIGHUP, true}, {SIGXFSZ, true}, {SIGXFSZ, false}};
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
        writing = WritingAudio(folder);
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
