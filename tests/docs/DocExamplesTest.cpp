// The examples of the user documentation stay true: every block of the README and of docs/
// marked as an example is run with the built tools, and what the page shows of its output is
// what it prints. docs/developing.md ("Examples that stay true") describes the marking:
//
//   ```sh example        commands, run in bash with `set -e -o pipefail`; they must succeed
//   ```sh example fails  the same, but the block's last command must fail
//   ```output            what the example before it prints, stdout and stderr together:
//                        trailing blanks do not count, a line "..." stands for any number of
//                        lines, and "..." within a line for any text in that line
//   ```file NAME         a file the reader saves as NAME; written into the folder there
//
// A page's blocks run in its order in one folder of their own, laid out as a checkout after
// `bash scripts/run.sh`: build/release/tools/kvhost and kv-measure are the built tools,
// scripts/run.sh is run.sh's measuring part with them (no install, no build), take.wav and
// take2.wav are short test takes, and HOME is a fresh folder (the settings folder below it).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/MarkdownText.h"

#if defined(KVHOST_PATH) && defined(KV_MEASURE_PATH) && defined(KV_SOURCE_DIR)
namespace {

namespace fs = std::filesystem;

// Every page of the user documentation, each a test of its own.
const char* const kPages[] = {"README.md",          "docs/kvhost.md",     "docs/kv-measure.md",
                              "docs/files.md",      "docs/developing.md", "docs/architecture.md"};

std::string TrimEnd(const std::string& s) {
  const std::size_t end = s.find_last_not_of(" \t\r");
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// Whether an output line matches the page's line: "..." in it matches any text.
bool LineMatches(const std::string& shown, const std::string& printed) {
  const std::string want = TrimEnd(shown), got = TrimEnd(printed);
  std::size_t dots = want.find("...");
  if (dots == std::string::npos) return want == got;
  if (got.compare(0, dots, want, 0, dots) != 0) return false;
  std::size_t from = dots;  // in got: where the text after the last "..." may start
  for (;;) {
    const std::size_t start = dots + 3;
    const std::size_t next = want.find("...", start);
    const std::string piece = want.substr(start, next == std::string::npos ? std::string::npos : next - start);
    if (next == std::string::npos) {
      return got.size() >= from + piece.size() && got.compare(got.size() - piece.size(), piece.size(), piece) == 0;
    }
    const std::size_t at = got.find(piece, from);
    if (at == std::string::npos) return false;
    from = at + piece.size();
    dots = next;
  }
}

// Whether the printed lines match the page's: a line "..." stands for any number of lines.
bool OutputMatches(const std::vector<std::string>& shown, std::size_t s,
                   const std::vector<std::string>& printed, std::size_t p) {
  if (s == shown.size()) return p == printed.size();
  if (TrimEnd(shown[s]) == "...") {
    for (std::size_t q = p; q <= printed.size(); ++q)
      if (OutputMatches(shown, s + 1, printed, q)) return true;
    return false;
  }
  return p < printed.size() && LineMatches(shown[s], printed[p]) &&
         OutputMatches(shown, s + 1, printed, p + 1);
}

bool OutputMatches(const std::string& shown, const std::string& printed) {
  return OutputMatches(kvdoc::Lines(shown), 0, kvdoc::Lines(printed), 0);
}

TEST(DocExamples, TheOutputRuleTakesWhatVariesAndNothingElse) {
  const struct {
    const char* shown;
    const char* printed;
    bool matches;
  } cases[] = {
      {"a\nb\n", "a\nb\n", true},
      {"a\nb\n", "a\nb\nc\n", false},
      {"a\n", "a  \n", true},
      {"a\n...\nd\n", "a\nb\nc\nd\n", true},
      {"a\n...\nd\n", "a\nd\n", true},
      {"a\n...\n", "a\n", true},
      {"a\n...\nd\n", "a\nb\n", false},
      {"module ... (Brindlecor)\n", "module /tmp/x/Korvanelle.so (Brindlecor)\n", true},
      {"module ... (Brindlecor)\n", "module /tmp/x/Korvanelle.so (Other)\n", false},
      {"at ...:...:...\n", "at 09:14:07\n", true},
      {"-23.0 LUFS\n", "-23.1 LUFS\n", false},
      {"ab...ba\n", "aba\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(OutputMatches(c.shown, c.printed), c.matches) << c.shown << "|" << c.printed;
}

bool Has(const std::string& words, const std::string& word) {
  return (" " + words + " ").find(" " + word + " ") != std::string::npos;
}

struct Printed {
  int status = -1;
  std::string out;
};

// A shell command's status and what it printed (stderr with stdout).
Printed Shell(const std::string& command) {
  Printed r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int rc = pclose(p);
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + (WIFSIGNALED(rc) ? WTERMSIG(rc) : 0);
  return r;
}

void WriteFile(const fs::path& path, const std::string& text, bool executable = false) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  if (executable) chmod(path.c_str(), 0755);
}

class DocExamples : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv-doc-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    work_ = root_ / "korvanelle";
    fs::create_directories(root_ / "home");
    fs::create_directories(work_ / "build/release/tools");
    fs::create_symlink(KVHOST_PATH, work_ / "build/release/tools/kvhost");
    fs::create_symlink(KV_MEASURE_PATH, work_ / "build/release/tools/kv-measure");
    WriteFile(work_ / "scripts/run.sh",
              "#!/usr/bin/env bash\n"
              "# run.sh's measurement with the built kvhost: no install, no build.\n"
              "set -euo pipefail\n"
              "root=$(cd \"$(dirname \"$0\")/..\" && pwd)\n"
              "source '" KV_SOURCE_DIR "/scripts/run-input.sh'\n"
              "source '" KV_SOURCE_DIR "/scripts/run-measure.sh'\n"
              "run_measure \"$root/build/release/tools/kvhost\" \"$root/out\" \"$@\"\n",
              true);
    // The test takes: 10 s of the built-in sine at -23, -31 and -19 dBFS; 5 s at -20 dBFS.
    WriteFile(work_ / ".take-levels.txt", "at 3\nset PreGain=-8\nat 6\nset PreGain=4\n");
    const Printed take = InFolder(
        "set -e\n"
        "build/release/tools/kvhost --seconds 10 --script .take-levels.txt --out take.wav >/dev/null\n"
        "build/release/tools/kvhost --seconds 5 --set PreGain=3 --out take2.wav >/dev/null\n"
        "rm .take-levels.txt\n");
    ASSERT_EQ(take.status, 0) << take.out;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Commands run in the folder as a reader runs them, in a fresh home.
  Printed InFolder(const std::string& commands) const {
    WriteFile(work_ / ".example.sh", commands);
    const Printed r = Shell("cd '" + work_.string() + "' && env -u XDG_DATA_HOME HOME='" +
                        (root_ / "home").string() + "' bash .example.sh");
    fs::remove(work_ / ".example.sh");
    return r;
  }

  fs::path root_, work_;
};

TEST_P(DocExamples, EveryExampleRunsAndPrintsWhatThePageShows) {
  const std::string page = GetParam();
  const std::string text = kvdoc::ReadPage(KV_SOURCE_DIR "/" + page);
  ASSERT_FALSE(text.empty()) << page;
  const std::vector<kvdoc::FencedBlock> blocks = kvdoc::FencedBlocks(text);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const kvdoc::FencedBlock& b = blocks[i];
    const std::string where = page + ":" + std::to_string(b.line);
    if (b.info.rfind("file ", 0) == 0) {
      WriteFile(work_ / b.info.substr(5), b.text);
      continue;
    }
    EXPECT_NE(b.info, "output") << where << ": an output block follows no example";
    if (!(b.info.rfind("sh", 0) == 0 && Has(b.info, "example"))) continue;
    const Printed r = InFolder("set -e -o pipefail\n" + b.text);
    if (Has(b.info, "fails")) {
      EXPECT_NE(r.status, 0) << where << ": the example's last command was to fail\n" << r.out;
    } else {
      EXPECT_EQ(r.status, 0) << where << ": the example failed\n" << b.text << r.out;
    }
    if (i + 1 < blocks.size() && blocks[i + 1].info == "output") {
      ++i;
      EXPECT_TRUE(OutputMatches(blocks[i].text, r.out))
          << where << ": the example prints\n" << r.out << "where the page shows\n" << blocks[i].text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, DocExamples, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* c = info.param; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// Every page of docs/ is one of the pages whose examples run.
TEST(DocExamples, EveryPageOfTheDocumentationIsRun) {
  for (const fs::directory_entry& e : fs::directory_iterator(KV_SOURCE_DIR "/docs")) {
    if (e.path().extension() != ".md") continue;
    const std::string page = "docs/" + e.path().filename().string();
    bool listed = false;
    for (const char* p : kPages) listed = listed || page == p;
    EXPECT_TRUE(listed) << page << " is not in kPages";
  }
}

// CI's .ci/run calls the README's second command: the README opens with both, as they are.
TEST(DocExamples, TheReadmeOpensWithTheTwoCommands) {
  const std::vector<kvdoc::FencedBlock> blocks = kvdoc::FencedBlocks(kvdoc::ReadPage(KV_SOURCE_DIR "/README.md"));
  ASSERT_FALSE(blocks.empty());
  const std::vector<std::string> lines = kvdoc::Lines(blocks[0].text);
  ASSERT_EQ(lines.size(), 2u) << blocks[0].text;
  EXPECT_EQ(lines[0].rfind("bash scripts/run.sh [FILE]   # ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("bash scripts/test.sh         # ", 0), 0u) << lines[1];
  EXPECT_NE(kvdoc::ReadPage(KV_SOURCE_DIR "/.ci/run").find("bash scripts/test.sh"), std::string::npos);
}

}  // namespace
#endif
