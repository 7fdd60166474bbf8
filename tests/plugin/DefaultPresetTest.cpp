// The default preset file: "Save as Default" (command 199) and what a new instance starts with,
// the vendor and product check, files that are no regular file or too large, long settings
// paths; and preset records that keep their parameters only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "tests/plugin/MeterTestUtil.h"

using metertest::SetParam;
using metertest::TextIndex;

namespace {

namespace fs = std::filesystem;

class DefaultPresetTest : public ::testing::Test {
 protected:
  // Every test has a settings root of its own: the default file is per user.
  void SetUp() override { root_ = metertest::UseTempSettingsRoot(); }
  std::string RtasFolder() const { return root_ + "/Korvanelle/RTAS/"; }
  std::string root_;
};

std::unique_ptr<Korvanelle> NewMeter() { return std::unique_ptr<Korvanelle>(CreateKorvanelle()); }

// True when every parameter and member is at its built-in default and preset 0 is "Init".
::testing::AssertionResult StartsFromBuiltInDefaults(Korvanelle& k) {
  if (std::string(k.PresetNameAt(0)) != "Init")
    return ::testing::AssertionFailure() << "preset 0 is " << k.PresetNameAt(0);
  for (int i = 0; i < kNumParams; ++i) {
    const ParamSpec* entry = ParamSpecAt(i);
    if (entry->kind == ParamSpec::kNone) continue;
    if (k.GetParam(i)->mValue != ParamDefaultValue(i))
      return ::testing::AssertionFailure() << entry->indexName << " is " << k.GetParam(i)->mValue;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(DefaultPresetTest, SaveAsDefaultIsWhatANewInstanceStartsWith) {
  const int on = TextIndex(kIL_Min_Mode, "On");
  {
    auto a = NewMeter();
    SetParam(*a, kIL_Min_Mode, on);
    SetParam(*a, kGUIScale, 4);
    SetParam(*a, kRefOffset, -23.0);
    a->SetPresetName(0, "My defaults");
    a->HandleParamChange(kCmdSaveDefaultPreset);
  }
  // One file, no temporary beside it.
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(RtasFolder())) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"default.kvp"});

  auto b = NewMeter();
  EXPECT_STREQ(b->PresetNameAt(0), "My defaults");
  EXPECT_EQ(b->GetParam(kIL_Min_Mode)->mValue, on);
  EXPECT_EQ(b->GetMeter().Measured().alerts[kAlertILMin].mMode, static_cast<uint32_t>(on));  // settings too
  EXPECT_EQ(b->Controller().SettingInt(kGUIScale), 4);
  EXPECT_DOUBLE_EQ(b->GUIScale().mScaleX, 1.5);
  EXPECT_EQ(b->Controller().Setting(kRefOffset), -23.0);
  // A factory preset that does not list a setting carries the default file's value; one that
  // lists it, its own.
  SetParam(*b, kIL_Min_Mode, 0);
  ASSERT_TRUE(b->ApplyPreset(7, true));  // "ATSC A 85 LKFS", short set
  EXPECT_EQ(b->GetParam(kIL_Min_Mode)->mValue, on);
  ASSERT_TRUE(b->ApplyPreset(1, true));  // "EBU R128 LUFS +27", full set
  EXPECT_EQ(b->GetParam(kIL_Min_Mode)->mValue, TextIndex(kIL_Min_Mode, "Auto"));

  // Saving again replaces the file whole.
  SetParam(*b, kRefOffset, -18.0);
  b->HandleParamChange(kCmdSaveDefaultPreset);
  auto c = NewMeter();
  EXPECT_EQ(c->GetParam(kRefOffset)->mValue, -18.0);
}

TEST_F(DefaultPresetTest, AForeignDefaultFileIsIgnored) {
  {
    auto a = NewMeter();
    SetParam(*a, kRefOffset, -23.0);
    std::string folder = RtasFolder(), name = "Foreign";
    ASSERT_TRUE(a->SavePresetFile("Brindlecor", "Another Meter", "2.0.13", &folder, "default",
                                  ".kvp", &name, false, false, ""));
  }
  auto b = NewMeter();
  EXPECT_TRUE(StartsFromBuiltInDefaults(*b));
}

// A preset file of a later version, which names a parameter this one does not know, or holds a
// "Param" without a name: the element is skipped and every other setting is taken, by the
// preset menu's load and as the default preset of a new instance.
TEST_F(DefaultPresetTest, APresetFileWithAnUnknownParameterNameLoadsEverythingElse) {
  const int on = TextIndex(kIL_Min_Mode, "On");
  auto withFutureKnob = [](const std::string& path) {
    std::string text = metertest::ReadFile(path);
    const std::size_t at = text.find("</Parameter>");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "<Param name=\"Future Knob\" val=\"1.000000\" />\n<Param val=\"2.000000\" />\n");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  };
  {
    auto a = NewMeter();
    SetParam(*a, kIL_Min_Mode, on);
    SetParam(*a, kRefOffset, -23.0);
    a->SetPresetName(0, "Later version");
    a->HandleParamChange(kCmdSaveDefaultPreset);
    std::string folder = root_ + "/", name = "Later version";
    ASSERT_TRUE(a->SavePresetFile("Brindlecor", "Korvanelle", "9.0.0", &folder, "later", ".kvp",
                                  &name, false, false, ""));
  }
  ASSERT_NO_FATAL_FAILURE(withFutureKnob(RtasFolder() + "default.kvp"));
  ASSERT_NO_FATAL_FAILURE(withFutureKnob(root_ + "/later.kvp"));

  auto b = NewMeter();
  EXPECT_STREQ(b->PresetNameAt(0), "Later version");
  EXPECT_EQ(b->GetParam(kIL_Min_Mode)->mValue, on);
  EXPECT_EQ(b->Controller().Setting(kRefOffset), -23.0);

  SetParam(*b, kIL_Min_Mode, 0);
  SetParam(*b, kRefOffset, 0.0);
  std::string failure;
  EXPECT_TRUE(b->LoadPresetFileIntoWorkingPreset(root_ + "/", "later", ".kvp", &failure)) << failure;
  EXPECT_EQ(b->GetParam(kIL_Min_Mode)->mValue, on);
  EXPECT_EQ(b->Controller().Setting(kRefOffset), -23.0);
}

TEST_F(DefaultPresetTest, ADefaultFileThatIsNoRegularFileIsIgnoredWithoutBlocking) {
  const std::string path = RtasFolder() + "default.kvp";
  {
    // A valid file first, to have its bytes for the large one.
    auto a = NewMeter();
    SetParam(*a, kRefOffset, -23.0);
    a->HandleParamChange(kCmdSaveDefaultPreset);
  }
  std::string valid;
  {
    std::ifstream in(path, std::ios::binary);
    valid.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(valid.empty());
  struct Case {
    const char* what;
    void (*make)(const std::string& path, const std::string& valid);
  };
  const Case cases[] = {
      {"a folder", [](const std::string& p, const std::string&) { fs::create_directory(p); }},
      {"a link to an endless device",
       [](const std::string& p, const std::string&) { fs::create_symlink("/dev/zero", p); }},
      {"a valid file padded past 1 MB",
       [](const std::string& p, const std::string& v) {
         std::ofstream out(p, std::ios::binary);
         out << v << std::string(1 << 20, '\n');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(path);
    c.make(path, valid);
    auto k = NewMeter();
    EXPECT_TRUE(StartsFromBuiltInDefaults(*k));
  }

  // A FIFO with a writer that never writes: construction does not wait for it.
  fs::remove_all(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const int writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  auto made = std::async(std::launch::async, [] { return NewMeter(); });
  const bool constructed = made.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  ::close(writer);  // lets a blocked reader go
  EXPECT_TRUE(constructed);
  auto k = made.get();
  EXPECT_TRUE(StartsFromBuiltInDefaults(*k));
}

TEST_F(DefaultPresetTest, ALongSettingsPathIsNeverCut) {
  std::string deep = root_;
  while (deep.size() < 1100) deep += "/" + std::string(200, 'x');
  fs::create_directories(deep);
  setenv("XDG_DATA_HOME", deep.c_str(), 1);
  {
    auto a = NewMeter();
    EXPECT_EQ(a->mRtasFolder, deep + "/Korvanelle/RTAS/");
    SetParam(*a, kRefOffset, -31.0);
    a->HandleParamChange(kCmdSaveDefaultPreset);
  }
  EXPECT_TRUE(fs::is_regular_file(deep + "/Korvanelle/RTAS/default.kvp"));
  auto b = NewMeter();
  EXPECT_EQ(b->GetParam(kRefOffset)->mValue, -31.0);
}

// A preset record holds the parameters, never the history: renaming the working preset or
// storing the settings into an empty record copies kilobytes, not the measurement.
TEST_F(DefaultPresetTest, StoringAPresetKeepsNoHistory) {
  auto k = NewMeter();
  HistoryRecord r;
  r.clockMonth = r.clockDay = 1;
  HistoryList stored;
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(stored.Append(r));
  ASSERT_TRUE(metertest::PutStoredHistory(k->GetMeter(), stored));
  ASSERT_TRUE(metertest::FillHistory(k->GetMeter(), 3000, r));
  SetParam(*k, kRefOffset, -20.0);
  k->ModifyCurrentPreset("Renamed");
  const IPreset& p0 = *k->GetPreset(0);
  EXPECT_EQ(p0.mName, "Renamed");
  std::uint32_t length = 0;
  ASSERT_GE(p0.mChunk.Get(&length, 12), 0);
  EXPECT_EQ(p0.mChunk.Size(), 24 + static_cast<int>(length));  // a preset chunk
  EXPECT_LT(p0.mChunk.Size(), 64 * 1024);
  // An empty record applied takes the settings the same way.
  k->mPresets.push_back(std::make_unique<IPreset>());
  ASSERT_TRUE(k->ApplyPreset(k->NPresets() - 1, false));
  EXPECT_LT(k->GetPreset(k->NPresets() - 1)->mChunk.Size(), 64 * 1024);
  // Applied, the renamed record gives back its settings and leaves the histories.
  SetParam(*k, kRefOffset, 0.0);
  ASSERT_TRUE(k->ApplyPreset(0, false));
  EXPECT_EQ(k->GetParam(kRefOffset)->mValue, -20.0);
  EXPECT_STREQ(k->PresetNameAt(0), "Renamed");
  EXPECT_EQ(k->GetMeter().History().Count(), 3000);
  EXPECT_EQ(k->GetMeter().StoredHistory().Count(), 1000);
}

}  // namespace
