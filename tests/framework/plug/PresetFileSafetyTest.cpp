// Preset files as a careless user or a hostile folder presents them: the replacing save, the
// reader that opens only regular files of at most 1 MB without blocking, the user preset
// folder scan, long paths, and the checked load into the working preset.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "framework/plug/AtomicFile.h"
#include "framework/plug/PlugText.h"
#include "framework/plug/PresetFolder.h"
#include "framework/plug/XmlGuard.h"
#include "tests/support/FrameworkTestPlug.h"
#include "tests/support/TempFolderTest.h"

namespace {

namespace fs = std::filesystem;

class PresetFileSafety : public TempFolderTest {
 protected:
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(mDir)) names.push_back(e.path().filename());
    return names;
  }
};

std::string PresetText(const std::string& vendor, const std::string& product) {
  return "<PresetXMLTree version=\"1\">\n<PluginVendor>" + vendor + "</PluginVendor>\n"
         "<PluginName>" + product + "</PluginName>\n<PluginVersion>1.0</PluginVersion>\n"
         "<Preset name=\"From file\">\n<Parameter>\n<Param name=\"Gain\" val=\"3.5\" />\n"
         "<Param name=\"Count\" val=\"9\" />\n</Parameter>\n</Preset>\n</PresetXMLTree>\n";
}

TEST_F(PresetFileSafety, AFailedSaveLeavesTheOldFileWhole) {
  const std::string path = mFolder + "default.kvp";
  ASSERT_TRUE(kvplug::WriteFileAtomically(path, [](std::FILE* f) {
    return std::fputs("old", f) >= 0;
  }));
  EXPECT_EQ(Read(path), "old");
  // A writer that fails half-way (after writing) leaves the old file, and no temporary.
  EXPECT_FALSE(kvplug::WriteFileAtomically(path, [](std::FILE* f) {
    std::fputs("half of the new", f);
    return false;
  }));
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"default.kvp"});
  // A target that cannot be replaced (a folder in its place) fails and leaves no temporary.
  fs::create_directory(mDir / "taken.kvp");
  EXPECT_FALSE(kvplug::WriteFileAtomically(mFolder + "taken.kvp", [](std::FILE* f) {
    return std::fputs("x", f) >= 0;
  }));
  EXPECT_TRUE(fs::is_directory(mDir / "taken.kvp"));
  EXPECT_EQ(Entries().size(), 2u);
  // The new file gets the mode a plain fopen gives it.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(kvplug::WriteFileAtomically(path, [](std::FILE* f) { return std::fputs("new", f) >= 0; }));
  ::umask(mask);
  EXPECT_EQ(Read(path), "new");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

TEST_F(PresetFileSafety, SavePresetFileReplacesWholeAndLeavesNoTemporary) {
  XmlPlug plug;
  Write(mFolder + "default.kvp", "an older default");
  std::string folder = mFolder, name = "Mine";
  ASSERT_TRUE(plug.SavePresetFile("Brindlecor", "Korvanelle", "2.0.13", &folder, "default", ".kvp",
                                  &name, false, false, ""));
  EXPECT_NE(Read(mFolder + "default.kvp").find("<Preset name=\"Mine\">"), std::string::npos);
  EXPECT_EQ(Entries(), std::vector<std::string>{"default.kvp"});
}

TEST_F(PresetFileSafety, OnlyRegularFilesOfAtMostOneMegabyteAreRead) {
  const std::string good = PresetText("Brindlecor", "Korvanelle");
  Write(mFolder + "regular.kvp", good);
  std::string bytes;
  EXPECT_TRUE(kvplug::ReadPresetFileBytes(mFolder + "regular.kvp", &bytes));
  EXPECT_EQ(bytes, good);
  // Exactly the limit is read; one byte more is not.
  Write(mFolder + "limit.kvp", std::string(static_cast<std::size_t>(kvplug::kMaxPresetFileBytes), ' '));
  EXPECT_TRUE(kvplug::ReadPresetFileBytes(mFolder + "limit.kvp", &bytes));
  Write(mFolder + "large.kvp", std::string(static_cast<std::size_t>(kvplug::kMaxPresetFileBytes) + 1, ' '));
  EXPECT_FALSE(kvplug::ReadPresetFileBytes(mFolder + "large.kvp", &bytes));
  EXPECT_TRUE(bytes.empty());
  fs::create_directory(mDir / "folder.kvp");
  fs::create_symlink("/dev/zero", mDir / "zero.kvp");
  fs::create_symlink(mDir / "regular.kvp", mDir / "link.kvp");
  EXPECT_FALSE(kvplug::ReadPresetFileBytes(mFolder + "folder.kvp", &bytes));
  EXPECT_FALSE(kvplug::ReadPresetFileBytes(mFolder + "zero.kvp", &bytes));
  EXPECT_FALSE(kvplug::ReadPresetFileBytes(mFolder + "missing.kvp", &bytes));
  EXPECT_TRUE(kvplug::ReadPresetFileBytes(mFolder + "link.kvp", &bytes));  // to a regular file

  // A FIFO with a writer that never writes: the read returns at once instead of waiting.
  const std::string fifo = mFolder + "fifo.kvp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  auto read = std::async(std::launch::async, [&] {
    std::string b;
    return kvplug::ReadPresetFileBytes(fifo, &b);
  });
  const bool returned = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  ::close(writer);  // lets a blocked reader go
  EXPECT_TRUE(returned);
  EXPECT_FALSE(read.get());
  // Through the preset file reader the same files load as missing ones.
  XmlPlug plug;
  std::string presetName;
  EXPECT_FALSE(plug.LoadPresetFile("Brindlecor", "Korvanelle", "", mFolder, "zero", ".kvp",
                                   &presetName, false, false, nullptr));
  EXPECT_TRUE(plug.LoadPresetFile("Brindlecor", "Korvanelle", "", mFolder, "regular", ".kvp",
                                  &presetName, false, false, nullptr));
  EXPECT_EQ(presetName, "From file");
}

TEST_F(PresetFileSafety, UserPresetFolderListsPresetFilesOnly) {
  for (const char* f : {"b.kvp", "a.kvp", "notes.txt", "a.kvp.bak", "B.kvp", ".kvp", "x.KVP",
                        "\xC3\xA9t\xC3\xA9.kvp"})
    Write(mFolder + f, "");
  fs::create_directory(mDir / "c.kvp");
  fs::create_symlink(mDir / "a.kvp", mDir / "d.kvp");
  // Byte order: upper case before lower case, UTF-8 names after ASCII, in any locale.
  const std::vector<std::string> want = {"B", "a", "b", "\xC3\xA9t\xC3\xA9"};
  EXPECT_EQ(kvplug::ListPresetFiles(mFolder, ".kvp", 21), want);
  EXPECT_EQ(kvplug::ListPresetFiles(mFolder, ".kvp", 2), (std::vector<std::string>{"B", "a"}));
  EXPECT_TRUE(kvplug::ListPresetFiles(mFolder + "none/", ".kvp", 21).empty());
  EXPECT_TRUE(kvplug::ListPresetFiles("", ".kvp", 21).empty());

  // Thirty presets: the menu's 21 are the first in order.
  fs::path many = mDir / "many";
  fs::create_directory(many);
  for (int i = 100; i < 130; ++i) {
    std::string file = many.string() + "/p";
    file += std::to_string(i);
    file += ".kvp";
    Write(file, "");
  }
  const auto listed = kvplug::ListPresetFiles(many.string() + "/", ".kvp", 21);
  ASSERT_EQ(listed.size(), 21u);
  EXPECT_EQ(listed.front(), "p100");
  EXPECT_EQ(listed.back(), "p120");
}

TEST_F(PresetFileSafety, LongPathsAreNeverCut) {
  // A folder path of more than 1100 bytes, in parts a file system accepts.
  fs::path deep = mDir;
  while (deep.string().size() < 1100) deep /= std::string(200, 'd');
  fs::create_directories(deep);
  const std::string folder = deep.string() + "/";
  XmlPlug a;
  a.GetParam(0)->mValue = 4.5;
  std::string path = folder, name = "Deep";
  ASSERT_TRUE(a.SavePresetFile("Brindlecor", "Korvanelle", "2.0.13", &path, "default", ".kvp",
                               &name, false, false, ""));
  EXPECT_EQ(path, folder + "default.kvp");
  EXPECT_TRUE(fs::exists(path));
  XmlPlug b;
  std::string read;
  ASSERT_TRUE(b.LoadPresetFile("Brindlecor", "Korvanelle", "", folder, "default", ".kvp", &read,
                               false, false, nullptr));
  EXPECT_EQ(b.GetParam(0)->mValue, 4.5);
  EXPECT_EQ(read, "Deep");
}

TEST_F(PresetFileSafety, AFailedLoadIntoTheWorkingPresetChangesNothing) {
  Write(mFolder + "good.kvp", PresetText("Brindlecor", "Korvanelle"));
  Write(mFolder + "vendor.kvp", PresetText("Someone", "Korvanelle"));
  Write(mFolder + "product.kvp", PresetText("Brindlecor", "Other"));
  Write(mFolder + "garbage.kvp", "<PresetXMLTree><PluginVendor>");
  Write(mFolder + "empty.kvp", "");
  struct Case {
    const char* file;
    const char* reason;  // a part of the sentence for the user
  };
  const Case cases[] = {
      {"missing", "cannot be read"},
      {"empty", "is not a preset file"},
      {"garbage", "is not a preset file"},
      {"vendor", "is a preset of Someone Korvanelle"},
      {"product", "is a preset of Brindlecor Other"},
  };
  XmlPlug plug(true, 2);
  const double values[] = {-1.0, 2, 3};
  ASSERT_TRUE(plug.MakePreset("Working", values));
  ASSERT_TRUE(plug.MakePreset("Other", values));
  // Unsaved settings of the user, and another current preset.
  plug.GetParam(0)->mValue = 7.0;
  plug.GetParam(2)->mValue = 5;
  plug.mCurrentPresetIdx = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string failure;
    EXPECT_FALSE(plug.LoadPresetFileIntoWorkingPreset(mFolder, c.file, ".kvp", &failure));
    EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    EXPECT_EQ(plug.GetParam(0)->mValue, 7.0);
    EXPECT_EQ(plug.GetParam(2)->mValue, 5);
    EXPECT_EQ(plug.mCurrentPresetIdx, 1);
    EXPECT_STREQ(plug.PresetNameAt(0), "Working");
  }
  std::string failure = "stale";
  EXPECT_FALSE(plug.LoadPresetFileIntoWorkingPreset("", "good", ".kvp", &failure));

  // A good file: preset 0's settings, the file's over them, stored in preset 0 under the
  // file's name.
  plug.GetParam(1)->mValue = 0;
  ASSERT_TRUE(plug.LoadPresetFileIntoWorkingPreset(mFolder, "good", ".kvp", &failure));
  EXPECT_TRUE(failure.empty());
  EXPECT_EQ(plug.mCurrentPresetIdx, 0);
  EXPECT_EQ(plug.GetParam(0)->mValue, 3.5);
  EXPECT_EQ(plug.GetParam(1)->mValue, 2);  // preset 0's value, not in the file
  EXPECT_EQ(plug.GetParam(2)->mValue, 9);
  EXPECT_STREQ(plug.PresetNameAt(0), "From file");
  plug.GetParam(0)->mValue = 0.0;
  ASSERT_TRUE(plug.ApplyPreset(0, false));
  EXPECT_EQ(plug.GetParam(0)->mValue, 3.5);  // stored in the working preset
}

// Names shortened for a label count characters, so a cut never splits a UTF-8 sequence.
TEST(PresetNames, ShortenedForALabelByCharacters) {
  struct Case {
    const char* name;
    int maxChars;
    const char* shown;
  };
  const Case cases[] = {
      {"EBU R128 LUFS +27", 18, "EBU R128 LUFS +27"},      // 17 characters: as it is
      {"ITU-R BS1770-4 LKFS", 18, "ITU-R B ... 4 LKFS"},   // 19: 7, the ellipsis, 6
      {"Netflix 2017 LKFS!", 18, "Netflix ...  LKFS!"},    // exactly 18 is shortened too
      {"abcdefgh", 7, "a ... h"},
      {"abcdefgh", 6, "abcdefgh"},
      {"", 18, ""},
      // Two-byte and four-byte characters count one each.
      {"\xC3\x84\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", 7,
       "\xC3\x84 ... \xC3\xA4"},
      {"\xF0\x9F\x8E\xA7 Mastering Deluxe \xF0\x9F\x8E\xA7", 12,
       "\xF0\x9F\x8E\xA7 Ma ... e \xF0\x9F\x8E\xA7"},
      // A byte that starts no valid sequence is one character, as a label counts it.
      {"\x80\x80\x80\x80\x80\x80\x80", 7, "\x80 ... \x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kvplug::TruncateWithEllipsis(c.name, c.maxChars), c.shown) << c.name << " " << c.maxChars;
  }
}

}  // namespace
