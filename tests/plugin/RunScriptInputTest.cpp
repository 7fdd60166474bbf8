// How scripts/run.sh finds the audio file among its arguments (scripts/run-input.sh, with the
// real kvhost judging them): a wrong option is named in kvhost's one line, never taken for a
// missing file; an option's value is never the file; a missing FILE is named as such.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/plugin/KvhostRun.h"

#if defined(KVHOST_PATH) && defined(KV_SOURCE_DIR)
namespace {

struct InputCase {
  const char* args;  // as run.sh is given them, shell-quoted
  int status;
  const char* file;     // what run_input leaves in `file` ("unset" when it stops before)
  const char* renders;  // and in `renders`
  const char* err;      // stderr, whole
};

const InputCase kCases[] = {
    {"--preest 3 a.wav", 2, "unset", "unset", "kvhost: unknown option --preest (see --help)\n"},
    {"--preset 'EBU R128 LUFS +18' a.wav", 0, "a.wav", "1", ""},
    {"--json-file 3 'my take.wav' --seconds 3", 0, "my take.wav", "1", ""},
    {"a.wav --set 'Gating mode=G10'", 0, "a.wav", "1", ""},
    {"--seconds 3", 0, "", "1", ""},
    {"", 0, "", "1", ""},
    {"--help", 0, "", "", ""},
    {"--list-presets", 0, "", "", ""},
    {"nope.wav --seconds 3", 1, "nope.wav", "1", "run.sh: no such audio file: nope.wav\n"},
    {"dir", 1, "dir", "1", "run.sh: dir is no regular file\n"},
    {"a.wav nope.wav", 2, "unset", "unset",
     "kvhost: only one input file may be given (see --help)\n"},
    {"a.wav --out", 2, "unset", "unset", "kvhost: option --out needs a value (see --help)\n"},
};

TEST(RunScriptInput, KvhostJudgesTheArgumentsAndNamesTheFile) {
  const std::string dir = "/tmp/kv-run-input-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/dir");
  std::ofstream(dir + "/a.wav") << "RIFF";
  std::ofstream(dir + "/my take.wav") << "RIFF";
  for (const InputCase& c : kCases) {
    // As run.sh runs it: strict mode, from the caller's folder.
    const std::string cmd = "cd '" + dir + "' && bash -c 'set -euo pipefail; source \"$0\"; s=0; " +
                            "run_input \"" KVHOST_PATH "\" \"$@\" || s=$?; " +
                            "printf \"%s|%s|%s\" \"$s\" \"${file-unset}\" \"${renders-unset}\"' '" +
                            KV_SOURCE_DIR "/scripts/run-input.sh' " + c.args + " 2>err";
    int rc = 0;
    const std::string out = kvhosttest::RunCommand(cmd, &rc);
    std::ifstream errFile(dir + "/err");
    const std::string err((std::istreambuf_iterator<char>(errFile)),
                          std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << c.args;
    EXPECT_EQ(out, std::to_string(c.status) + "|" + c.file + "|" + c.renders) << c.args;
    EXPECT_EQ(err, c.err) << c.args;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
#endif
