// What kvhost shows of restores that a damaged or later file still allows: a state cut inside
// its history brings its settings and the records before the cut, with one line saying how
// many; a history length word that is off changes nothing; parameter names this build does not
// know are skipped whatever their values, in a state, a preset file and the default preset
// file, while a known parameter's unreadable value is refused with its own reason.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/plugin/KvhostRun.h"
#include "tests/plugin/MeterTestUtil.h"

#if defined(KVHOST_PATH) && defined(KV_METER_MODULE)
namespace {

using kvhosttest::ControlText;
using kvhosttest::JsonField;
using kvhosttest::RunKvhost;

constexpr int kHostHeader = 56;  // the host's chunk header before the plug-in's state
constexpr int kRec = 220;

std::uint32_t WordAt(const std::string& b, std::size_t at) {
  std::uint32_t w = 0;
  for (int i = 0; i < 4; ++i)
    w |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return w;
}

void PutWordAt(std::string& b, std::size_t at, std::uint32_t w) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(w >> (8 * i));
}

// The state's byte length P of its parameter section.
std::size_t ParamLength(const std::string& state) { return WordAt(state, kHostHeader + 12); }

// The state with the first `from` of its parameter text replaced by `to`, both length words
// made to fit.
std::string WithText(std::string state, const std::string& from, const std::string& to) {
  const std::size_t at = state.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at == std::string::npos) return state;
  state.replace(at, from.size(), to);
  const auto change = static_cast<std::uint32_t>(to.size() - from.size());
  for (const int word : {kHostHeader + 12, kHostHeader + 16})
    PutWordAt(state, word, WordAt(state, word) + change);
  return state;
}

// The state with `params` put at the end of its parameter list.
std::string WithParams(const std::string& state, const std::string& params) {
  return WithText(state, "</Parameter>", params + "</Parameter>");
}

// The exit status of a command run by RunKvhost.
int ExitStatus(int rc) { return rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1; }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A preset file of a later version of the meter, holding the given "Param" elements.
std::string PresetFile(const std::string& name, const std::string& params) {
  return "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">\n"
         "<PluginVendor>Brindlecor</PluginVendor>\n<PluginName>Korvanelle</PluginName>\n"
         "<PluginVersion>9.0.0</PluginVersion>\n<Preset name=\"" +
         name + "\">\n<Parameter>\n" + params + "\n</Parameter>\n</Preset>\n</PresetXMLTree>\n";
}

// Names a later version might add, with values this build could not read.
const char kUnknownParams[] =
    "<Param name=\"Future Knob\" val=\"nan\" />\n<Param name=\"Future Dial\" val=\"1e999\" />\n"
    "<Param name=\"Future Gain\" val=\"abc\" />\n<Param name=\"Future Tilt\" />\n";

class KvhostRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = metertest::UseTempSettingsRoot();
    int rc = 0;
    // Ten seconds: 100 records of the running history, none stored.
    const std::string out = RunKvhost(
        "--seconds 10 --set 'Reference Offset=-23' --save-state '" + root_ + "/full.state'", &rc,
        root_);
    ASSERT_EQ(rc, 0) << out.substr(0, 400);
    ASSERT_EQ(JsonField(out, "records"), "100");
    state_ = metertest::ReadFile(root_ + "/full.state");
    ASSERT_GT(state_.size(), kHostHeader + 32 + ParamLength(state_) + 100 * kRec);
  }

  // kvhost restoring `bytes` from a state file before a moment of audio.
  std::string Restore(const std::string& bytes, int* rc, const std::string& name = "s.state") {
    const std::string path = root_ + "/" + name;
    WriteFile(path, bytes);
    return RunKvhost("--seconds 0.001 --load-state '" + path + "'", rc, root_);
  }

  std::string root_, state_;
};

// The settings, the records before the cut (the summary's count and the history's) and one
// line that says how many of how many.
TEST_F(KvhostRestore, AStateCutInsideItsHistoryBringsItsSettingsAndTheRecordsBeforeTheCut) {
  const std::size_t running = kHostHeader + 28 + ParamLength(state_);  // the record count
  ASSERT_EQ(WordAt(state_, running), 100u);
  struct Case {
    const char* what;
    std::size_t size;
    int records;
    const char* part;  // of the line
  };
  const Case cases[] = {
      {"cut in record 38", running + 4 + 37 * kRec + 100, 37, "37 of 100 records"},
      {"cut in the last record", running + 4 + 99 * kRec + 219, 99, "99 of 100 records"},
      {"cut in the record count", running + 2, 0, "no records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int rc = 0;
    const std::string out = Restore(state_.substr(0, c.size), &rc);
    EXPECT_EQ(rc, 0) << out.substr(0, 400);
    const std::string line =
        "the state ends inside its history: the settings, " + std::string(c.part) +
        " of the running history and no records of the stored history restored";
    EXPECT_NE(out.find("kvhost: " + root_ + "/s.state: " + line + "\n"), std::string::npos)
        << out.substr(0, 400);
    EXPECT_EQ(ControlText(out, "Reference Offset"), "-23.0");
    EXPECT_EQ(JsonField(out, "records"), std::to_string(c.records));
    const std::string restored = JsonField(out, "restored");
    if (c.records > 0)
      EXPECT_EQ(JsonField(restored, "count"), std::to_string(c.records)) << restored;
    else
      EXPECT_EQ(restored, "null");
  }
  // A script's restore says the same.
  WriteFile(root_ + "/cut.state", state_.substr(0, running + 4 + 37 * kRec + 100));
  WriteFile(root_ + "/restore.txt", "at 1\nload-state " + root_ + "/cut.state\n");
  int rc = 0;
  const std::string out = RunKvhost("--seconds 2 --script '" + root_ + "/restore.txt'", &rc, root_);
  EXPECT_EQ(rc, 0) << out.substr(0, 400);
  const std::string line =
      "the state ends inside its history: the settings, 37 of 100 records of the running history";
  EXPECT_NE(out.find("kvhost: " + root_ + "/cut.state: " + line), std::string::npos)
      << out.substr(0, 400);
}

// The history section's length word is not what finds the lists' end: one off either way, or
// any other value but 0, the whole history comes back and nothing is said.
TEST_F(KvhostRestore, AHistoryLengthWordThatIsOffRestoresTheWholeHistory) {
  const std::size_t length = kHostHeader + 20 + ParamLength(state_);
  const std::uint32_t H = WordAt(state_, length);
  ASSERT_EQ(H, 12u + 100 * kRec);
  for (const std::uint32_t to : {H + 1, H - 1, 12u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(to);
    std::string bytes = state_;
    PutWordAt(bytes, length, to);
    int rc = 0;
    const std::string out = Restore(bytes, &rc);
    EXPECT_EQ(rc, 0) << out.substr(0, 400);
    EXPECT_EQ(out.find("kvhost: " + root_), std::string::npos) << out.substr(0, 400);
    EXPECT_EQ(JsonField(out, "records"), "100");
    EXPECT_EQ(JsonField(JsonField(out, "restored"), "count"), "100");
    EXPECT_EQ(ControlText(out, "Reference Offset"), "-23.0");
  }
}

// A state, a preset file loaded through the preset menu and the default preset file, each
// naming parameters this build does not know with values it could not read: everything else
// is taken. A value of a known parameter that is no number, or too close to 0, is refused with
// that reason.
TEST_F(KvhostRestore, UnknownParameterNamesAreSkippedWhateverTheirValues) {
  int rc = 0;
  const std::string state = WithParams(state_, kUnknownParams);
  std::string out = Restore(state, &rc);
  EXPECT_EQ(rc, 0) << out.substr(0, 400);
  EXPECT_EQ(out.find("kvhost: "), std::string::npos) << out.substr(0, 400);
  EXPECT_EQ(ControlText(out, "Reference Offset"), "-23.0");
  EXPECT_EQ(JsonField(out, "records"), "100");

  const std::string offset = "<Param name=\"Reference Offset\" val=\"-23.000000\" />\n";
  WriteFile(root_ + "/later.kvp", PresetFile("Later", kUnknownParams + offset));
  WriteFile(root_ + "/load.txt", "menu 0\npanel " + root_ + "/later.kvp\nclick 620 24\n");
  out = RunKvhost(
      "--set 'GUI Scale=100%' --set 'GUI Layout=0' --seconds 1 --script '" + root_ + "/load.txt'",
      &rc, root_);
  EXPECT_EQ(rc, 0) << out.substr(0, 400);
  EXPECT_EQ(out.find("kvhost: "), std::string::npos) << out.substr(0, 400);
  EXPECT_EQ(ControlText(out, "Reference Offset"), "-23.0");

  const std::string rtas = root_ + "/Korvanelle/RTAS";
  std::filesystem::create_directories(rtas);
  WriteFile(rtas + "/default.kvp", PresetFile("House default", kUnknownParams + offset));
  out = RunKvhost("--seconds 0.1", &rc, root_);
  EXPECT_EQ(rc, 0) << out.substr(0, 400);
  EXPECT_EQ(ControlText(out, "Reference Offset"), "-23.0");
  out = RunKvhost("--list-presets", &rc, root_);
  EXPECT_NE(out.find("{\"index\":0,\"name\":\"House default\"}"), std::string::npos) << out;
  std::filesystem::remove(rtas + "/default.kvp");

  struct Case {
    const char* val;
    const char* because;
  };
  for (const Case& c : {Case{"1e-400", "which is too close to 0 to be held as a number"},
                        Case{"nanx", "which is no number"}, Case{"1e999", "which is not finite"}}) {
    SCOPED_TRACE(c.val);
    const std::string said =
        "parameter \"Reference Offset\" has the value \"" + std::string(c.val) + "\", " + c.because;
    const std::string bad = WithText(state_, "\"Reference Offset\" val=\"-23.000000\"",
                                     "\"Reference Offset\" val=\"" + std::string(c.val) + "\"");
    out = Restore(bad, &rc, "bad.state");
    EXPECT_EQ(ExitStatus(rc), 1) << out.substr(0, 400);
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    EXPECT_NE(out.find("kvhost: the module refused the state in " + root_ + "/bad.state: "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(said), std::string::npos) << out;

    WriteFile(root_ + "/bad.kvp",
              PresetFile("Bad",
                         std::string("<Param name=\"Reference Offset\" val=\"") + c.val + "\" />"));
    WriteFile(root_ + "/load.txt", "menu 0\npanel " + root_ + "/bad.kvp\nclick 620 24\n");
    out = RunKvhost(
        "--set 'GUI Scale=100%' --set 'GUI Layout=0' --seconds 1 --script '" + root_ + "/load.txt'",
        &rc, root_);
    EXPECT_EQ(ExitStatus(rc), 1) << out.substr(0, 400);
    EXPECT_NE(out.find("kvhost: alert: Load Preset: The preset file \"" + root_ +
                       "/bad.kvp\" is refused: " + said + ".\n"),
              std::string::npos)
        << out.substr(0, 400);
  }
}

}  // namespace
#endif
