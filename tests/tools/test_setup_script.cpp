// scripts/setup.sh while another package manager holds apt's lock: it waits and tries again
// within its bound, gives up in one line after it, and passes any other failure on at once.
// apt-get, dpkg-query and id are stand-ins on PATH, so nothing is installed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

#ifdef KV_SOURCE_DIR
struct SetupRun {
  int status = -1;
  std::string err;
  std::string calls;  // one line per apt-get call: its arguments
};

void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

// Runs setup.sh with every package missing and an apt-get that answers `answers` in turn (the
// last one again once they are used up): "ok", "locked" or "broken".
SetupRun RunSetup(const std::string& answers, int lockWait) {
  const std::string dir = ::testing::TempDir() + "kv_setup_" + std::to_string(getpid()) + "/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "bin");
  WriteScript(dir + "bin/dpkg-query", "exit 1\n");
  WriteScript(dir + "bin/id", "echo 0\n");
  std::ofstream(dir + "answers") << answers;
  WriteScript(dir + "bin/apt-get",
              "echo \"$*\" >>'" + dir + "calls'\n"
              "n=$(cat '" + dir + "n' 2>/dev/null || echo 1)\n"
              "echo $((n + 1)) >'" + dir + "n'\n"
              "a=$(tr ' ' '\\n' <'" + dir + "answers' | sed -n \"${n}p\")\n"
              "[ -n \"$a\" ] || a=$(tr ' ' '\\n' <'" + dir + "answers' | tail -n 1)\n"
              "case $a in\n"
              "  ok) exit 0 ;;\n"
              "  locked) echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)' >&2; exit 100 ;;\n"
              "  *) echo 'E: Unable to locate package cmake' >&2; exit 100 ;;\n"
              "esac\n");
  const std::string cmd = "PATH='" + dir + "bin:/usr/bin:/bin' KV_APT_LOCK_WAIT=" +
                          std::to_string(lockWait) + " bash '" KV_SOURCE_DIR "/scripts/setup.sh' 2>'" +
                          dir + "err' >/dev/null";
  SetupRun r;
  const int s = std::system(cmd.c_str());
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  std::ifstream err(dir + "err"), calls(dir + "calls");
  r.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  r.calls.assign(std::istreambuf_iterator<char>(calls), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);
  return r;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(SetupScript, WaitsForAnotherPackageManagersLockAndGoesOn) {
  const SetupRun r = RunSetup("locked ok ok", 60);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count(r.calls, " update -q"), 2) << r.calls;
  EXPECT_EQ(Count(r.calls, " install -y -q --no-install-recommends cmake "), 1) << r.calls;
  // apt itself waits for the dpkg lock within what is left of the bound.
  EXPECT_EQ(r.calls.rfind("-o DPkg::Lock::Timeout=", 0), 0u) << r.calls;
  EXPECT_EQ(Count(r.err, "setup.sh: another package manager holds apt's lock; waiting for it\n"), 1)
      << r.err;
}

TEST(SetupScript, GivesUpInOneLineAfterItsBoundAndPassesOtherFailuresOnAtOnce) {
  const SetupRun locked = RunSetup("locked", 0);
  EXPECT_NE(locked.status, 0);
  EXPECT_EQ(Count(locked.calls, "\n"), 1) << locked.calls;
  EXPECT_NE(locked.err.find("setup.sh: another package manager still holds apt's lock after 0 s;"
                            " run this again once it is done\n"),
            std::string::npos)
      << locked.err;
  const SetupRun broken = RunSetup("ok broken", 60);
  EXPECT_EQ(broken.status, 100);
  EXPECT_EQ(Count(broken.calls, "\n"), 2) << broken.calls;
  EXPECT_NE(broken.err.find("E: Unable to locate package cmake\n"), std::string::npos) << broken.err;
  EXPECT_EQ(broken.err.find("waiting"), std::string::npos) << broken.err;
}
#endif

}  // namespace
