// Preset files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/FrameworkTestPlug.h"
#include "tests/support/TempFolderTest.h"

namespace {

namespace fs = std::filesystem;

// Saves preset files to a temporary folder and loads them back, checking what reaches the plug-in
// and what stays untouched when a file is refused. Tests either save through the plug-in and
// inspect the text, or write XML by hand and give it to a loader. One loading path sets the live
// parameters directly, while the other fills a preset record, whose values reach the parameters
// when that preset is applied. Parameters are addressed by index throughout: 0 is Gain, 1 is Mode
// and 2 is Count, which starts at 4.
class PresetFiles : public TempFolderTest {
 protected:
  bool Load(XmlPlug& plug, const std::string& file, std::string* name, std::string* data,
            bool withData = true, bool presetOnly = false) {
    // The two flags are passed in the opposite order to this helper's own parameters:
    // LoadPresetFile takes the preset-only flag first and the data flag second.
    return plug.LoadPresetFile("Brindlecor", "Korvanelle", "2.0.13", mFolder, file, ".kvp", name,
                               presetOnly, withData, data);
  }
};

// The root element is left open on purpose: each test appends its own Preset element and the
// closing tag. The version here is 1.0 while Load asks with 2.0.13, and these files still load, so
// a differing version is no reason for refusal.
const std::string kFileBody =
    "<PresetXMLTree version=\"1\">\n<PluginVendor>Brindlecor</PluginVendor>\n"
    "<PluginName>Korvanelle</PluginName>\n<PluginVersion>1.0</PluginVersion>\n";

TEST_F(PresetFiles, SaveAndLoadRoundTrip) {
  XmlPlug plug;
  // 3.25 has an exact binary form and fits in the six decimals the file holds, so the values can
  // be compared for equality after the round trip.
  plug.GetParam(0)->mValue = 3.25;
  plug.GetParam(2)->mValue = 7;
  // A copy, because SavePresetFile overwrites the string it is given; passing mFolder itself would
  // send the later Load to the wrong place.
  std::string folder = mFolder;
  std::string presetName = "Mine";
  ASSERT_TRUE(plug.SavePresetFile("Brindlecor", "Korvanelle", "2.0.13", &folder, "default", ".kvp",
                                  &presetName, false, true, "some data"));
  EXPECT_EQ(folder, mFolder + "default.kvp");  // the folder string now holds the full path
  const std::string text = Read("default.kvp");
  EXPECT_NE(text.find("<Data>some data</Data>"), std::string::npos);
  EXPECT_NE(text.find("<Preset name=\"Mine\">"), std::string::npos);
  EXPECT_NE(text.find("<Param name=\"Gain\" val=\"3.250000\" />"), std::string::npos);

  // A second plug-in starts from its defaults, -6 and 4 for these two parameters, so 3.25 and 7
  // can have come from nowhere but the file.
  XmlPlug other;
  std::string name, data;
  ASSERT_TRUE(Load(other, "default", &name, &data));
  EXPECT_EQ(name, "Mine");
  EXPECT_EQ(data, "some data");
  EXPECT_EQ(other.GetParam(0)->mValue, 3.25);
  EXPECT_EQ(other.GetParam(2)->mValue, 7);
  EXPECT_TRUE(other.mChanged.empty());  // the caller announces the values
}

TEST_F(PresetFiles, SaveWithEmptyNameUsesTheCurrentPreset) {
  XmlPlug plug(true, 2);
  plug.SetPresetName(1, "Current One");
  // A current index other than 0 tells a lookup of the current preset from one that simply takes
  // the first record.
  plug.mCurrentPresetIdx = 1;
  std::string folder = mFolder;
  std::string presetName;
  ASSERT_TRUE(plug.SavePresetFile("Brindlecor", "Korvanelle", "2.0.13", &folder, "p", ".kvp",
                                  &presetName, false, false, "ignored"));
  EXPECT_EQ(presetName, "Current One");  // returned to the caller
  EXPECT_EQ(Read("p.kvp").find("<Data>"), std::string::npos);
  plug.mCurrentPresetIdx = 5;  // names no record
  // The first save filled this string in. Left as it was, it would count as a given name and the
  // lookup through index 5 would not be tested.
  presetName.clear();
  // The string holds the full path of p.kvp after the first save, so it has to be set back to the
  // folder.
  folder = mFolder;
  ASSERT_TRUE(plug.SavePresetFile("Brindlecor", "Korvanelle", "2.0.13", &folder, "q", ".kvp",
                                  &presetName, false, false, ""));
  EXPECT_EQ(presetName, "");
}

TEST_F(PresetFiles, SavePresetParamsOnly) {
  XmlPlug plug;
  plug.GetParam(1)->mInPreset = false;
  std::string folder = mFolder, presetName = "x";
  // The first flag limits the file to parameters marked as belonging to presets: Mode has just
  // lost that mark and is left out, Count still has it.
  ASSERT_TRUE(plug.SavePresetFile("Brindlecor", "Korvanelle", "2.0.13", &folder, "p", ".kvp",
                                  &presetName, true, false, ""));
  const std::string text = Read("p.kvp");
  EXPECT_EQ(text.find("\"Mode\""), std::string::npos);
  EXPECT_NE(text.find("\"Count\""), std::string::npos);
}

TEST_F(PresetFiles, SaveFailsWhereNoFileCanBeWritten) {
  XmlPlug plug;
  // Neither of these folders exists, and the save fails instead of creating them.
  std::string folder = mFolder + "missing/sub/";
  std::string presetName = "x";
  EXPECT_FALSE(plug.SavePresetFile("Brindlecor", "Korvanelle", "2.0.13", &folder, "p", ".kvp",
                                   &presetName, false, false, ""));
}

TEST_F(PresetFiles, EmptyFolderIsRefused) {
  XmlPlug plug;
  const fs::path cwd = fs::current_path();
  // The working directory belongs to the whole process, so it is put back at the end of the test.
  // The checks in between are EXPECT rather than ASSERT, because a failing ASSERT would return
  // early and leave later tests in this folder.
  fs::current_path(mDir);  // a relative path would land here
  std::string folder, presetName = "x", name, data;
  EXPECT_FALSE(plug.SavePresetFile("Brindlecor", "Korvanelle", "2.0.13", &folder, "rel", ".kvp",
                                   &presetName, false, false, ""));
  EXPECT_FALSE(fs::exists(mDir / "rel.kvp"));
  EXPECT_EQ(folder, "");
  // A complete file of the right product now lies in the working directory, so the empty folder
  // string is the one reason left for refusing it. Had it been read as a relative path, Count
  // would become 1.
  Write("rel.kvp", "<?xml version=\"1.0\" ?>\n" + kFileBody +
                       "<Preset name=\"R\"><Parameter><Param name=\"Count\" val=\"1\" />"
                       "</Parameter></Preset></PresetXMLTree>\n");
  EXPECT_FALSE(plug.LoadPresetFile("Brindlecor", "Korvanelle", "", "", "rel", ".kvp", &name, false,
                                   false, &data));
  EXPECT_FALSE(plug.CheckPresetFile("", "", "", "", "rel", ".kvp"));
  IPreset record;
  EXPECT_FALSE(plug.LoadPresetFileToPreset("Brindlecor", "Korvanelle", "", &record, "", "rel", ".kvp",
                                           false));
  fs::current_path(cwd);
  EXPECT_EQ(plug.GetParam(2)->mValue, 4);
}

TEST_F(PresetFiles, LoadWithoutDataKeepsDataOut) {
  Write("p.kvp", "<?xml version=\"1.0\" ?>\n" + kFileBody +
                     "<Preset name=\"N\"><Parameter><Param name=\"Count\" val=\"2\" />"
                     "</Parameter></Preset></PresetXMLTree>\n");
  XmlPlug plug;
  // The load asks for data, but the file has no Data element. The load still succeeds and the
  // caller's string keeps its marker text.
  std::string name, data = "untouched";
  ASSERT_TRUE(Load(plug, "p", &name, &data));
  EXPECT_EQ(data, "untouched");
  EXPECT_EQ(name, "N");
  EXPECT_EQ(plug.GetParam(2)->mValue, 2);
}

TEST_F(PresetFiles, FailingFileChangesNothing) {
  // The unexpected element comes after a valid Count, so a reader that applied values as it met
  // them would leave Count at 2 instead of 4. The Data element and the preset name also come
  // first, which makes the checks on both strings meaningful.
  Write("bad.kvp", "<?xml version=\"1.0\" ?>\n" + kFileBody +
                       "<Data>d</Data><Preset name=\"N\"><Parameter><Param name=\"Count\" val=\"2\" />"
                       "<Stray /></Parameter></Preset></PresetXMLTree>\n");
  // Complete and well formed, but for another product, so the refusal comes from the names and not
  // from the structure.
  Write("other.kvp", "<?xml version=\"1.0\" ?>\n<PresetXMLTree><PluginVendor>Brindlecor"
                     "</PluginVendor><PluginName>Else</PluginName><PluginVersion /><Preset name=\"N\">"
                     "<Parameter><Param name=\"Count\" val=\"2\" /></Parameter></Preset>"
                     "</PresetXMLTree>");
  XmlPlug plug;
  std::string name = "before", data = "before";
  EXPECT_FALSE(Load(plug, "bad", &name, &data));
  EXPECT_FALSE(Load(plug, "other", &name, &data));
  EXPECT_FALSE(Load(plug, "missing", &name, &data));
  EXPECT_EQ(name, "before");
  EXPECT_EQ(data, "before");
  EXPECT_EQ(plug.GetParam(2)->mValue, 4);
  // CheckPresetFile only asks for well-formed XML, of any product.
  EXPECT_TRUE(plug.CheckPresetFile("", "", "", mFolder, "other", ".kvp"));
  EXPECT_TRUE(plug.CheckPresetFile("", "", "", mFolder, "bad", ".kvp"));
  Write("junk.kvp", "not < xml");
  EXPECT_FALSE(plug.CheckPresetFile("", "", "", mFolder, "junk", ".kvp"));
  EXPECT_FALSE(plug.CheckPresetFile("", "", "", mFolder, "missing", ".kvp"));
  Write("empty.kvp", "");
  EXPECT_FALSE(plug.CheckPresetFile("", "", "", mFolder, "empty", ".kvp"));
}

TEST_F(PresetFiles, CrLfAndDeepFiles) {
  // Line ends are mixed on purpose: CR LF between elements, and both CR LF and a lone CR inside
  // the data.
  Write("crlf.kvp", "<?xml version=\"1.0\" ?>\r\n" + kFileBody +
                        "<Data>a\r\nb\rc</Data>\r\n<Preset name=\"N\">\r\n<Parameter>\r\n"
                        "<Param name=\"Count\" val=\"3\" />\r\n</Parameter></Preset></PresetXMLTree>\r\n");
  XmlPlug plug;
  std::string name, data;
  ASSERT_TRUE(Load(plug, "crlf", &name, &data));
  EXPECT_EQ(plug.GetParam(2)->mValue, 3);
  std::string deep;
  // 100000 tags of 3 bytes make 300000 bytes, which is below the 1 MB reading limit, so the
  // refusal comes from the content and not from the size. A reader that recursed once per level
  // could run out of stack here.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  Write("deep.kvp", deep);
  EXPECT_FALSE(Load(plug, "deep", &name, &data));
  EXPECT_FALSE(plug.CheckPresetFile("", "", "", mFolder, "deep", ".kvp"));
}

TEST_F(PresetFiles, LoadPresetFileHoldsThePluginMutex) {
  XmlPlug plug;
  std::string folder = mFolder, presetName = "x";
  plug.GetParam(2)->mValue = 9;
  ASSERT_TRUE(plug.SavePresetFile("Brindlecor", "Korvanelle", "2.0.13", &folder, "p", ".kvp",
                                  &presetName, false, false, ""));
  // Differs from the saved 9, so the value shows whether the load has taken effect yet.
  plug.GetParam(2)->mValue = 1;
  std::promise<void> locked;
  std::promise<void> release;
  // The lock has to be held by another thread: the mutex is recursive, so a load on the thread
  // that already owns it would go straight through.
  std::thread holder([&] {
    std::lock_guard<std::recursive_mutex> lock(plug.mPlugLock);
    locked.set_value();
    release.get_future().wait();
  });
  // Without this wait the loader could take the mutex first and finish before the holder has it.
  locked.get_future().wait();
  std::atomic<bool> done{false};
  std::thread loader([&] {
    std::string name, data;
    Load(plug, "p", &name, &data);
    done = true;
  });
  // Gives a loader that ignored the mutex time to finish and be noticed. One that waits stays
  // blocked however long this takes, so a slow machine cannot make the next check fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done.load());  // waits for the mutex
  EXPECT_EQ(plug.GetParam(2)->mValue, 1);
  // Must come before the joins: the holder keeps the mutex until this is set, so joining first
  // would wait forever.
  release.set_value();
  holder.join();
  loader.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(plug.GetParam(2)->mValue, 9);
}

TEST_F(PresetFiles, LoadIntoARecord) {
  // 25 lies above Count's maximum of 10, which shows that importing stores the number as written.
  // The second parameter has an empty name that matches none of this plug-in's, and it does not
  // stop the import.
  Write("imp.kvp", "<?xml version=\"1.0\" ?>\n" + kFileBody +
                       "<Preset name=\"Imported\"><Parameter><Param name=\"Count\" val=\"25\" />"
                       "<Param name=\"\" val=\"3\" /></Parameter></Preset>"
                       "</PresetXMLTree>\n");
  XmlPlug plug(true, 2);
  plug.GetParam(0)->mValue = 1.5;  // not the default: the record takes defaults
  IPreset* record = plug.GetPreset(1);
  ASSERT_TRUE(plug.LoadPresetFileToPreset("Brindlecor", "Korvanelle", "2.0.13", record, mFolder,
                                          "imp", ".kvp", false));
  EXPECT_TRUE(record->mInitialized);
  EXPECT_EQ(record->mName, "Imported");
  // The chunk starts with a 32-bit length followed by that many bytes of text. Get returns the
  // position after what it read, here 4, which is where the text begins.
  std::int32_t n = 0;
  ASSERT_EQ(record->mChunk.Get(&n, 0), 4);
  const std::string text(reinterpret_cast<const char*>(record->mChunk.Data()) + 4, n);
  EXPECT_NE(text.find("<Param name=\"Count\" val=\"25.000000\" />"), std::string::npos);  // not clamped
  EXPECT_NE(text.find("<Param name=\"Gain\" val=\"-6.000000\" />"), std::string::npos);   // default
  EXPECT_TRUE(plug.ApplyPreset(1, false));
  EXPECT_EQ(plug.GetParam(2)->mValue, 10);  // clamped when applied
  EXPECT_EQ(plug.GetParam(0)->mValue, -6);

  // A known parameter's value that cannot be read is damage: the import is refused and the
  // record stays as it was.
  for (const char* param : {"<Param name=\"Count\" val=\"nan\" />", "<Param name=\"Count\" />"}) {
    // A valid Gain comes before the damaged Count, so the import must see the whole file through
    // before it changes the record.
    Write("dmg.kvp", "<?xml version=\"1.0\" ?>\n" + kFileBody +
                         "<Preset name=\"Damaged\"><Parameter><Param name=\"Gain\" val=\"1\" />" +
                         param + "</Parameter></Preset></PresetXMLTree>\n");
    EXPECT_FALSE(plug.LoadPresetFileToPreset("Brindlecor", "Korvanelle", "2.0.13", record, mFolder,
                                             "dmg", ".kvp", false))
        << param;
    EXPECT_EQ(record->mName, "Imported") << param;
  }
  // A "Param" without a name names nothing and is skipped, as one with an unknown name is.
  Write("nameless.kvp", "<?xml version=\"1.0\" ?>\n" + kFileBody +
                            "<Preset name=\"Nameless\"><Parameter><Param val=\"3\" />"
                            "<Param name=\"Count\" val=\"4\" /></Parameter></Preset></PresetXMLTree>\n");
  ASSERT_TRUE(plug.LoadPresetFileToPreset("Brindlecor", "Korvanelle", "2.0.13", record, mFolder,
                                          "nameless", ".kvp", false));
  EXPECT_EQ(record->mName, "Nameless");
  EXPECT_TRUE(plug.ApplyPreset(1, false));
  EXPECT_EQ(plug.GetParam(2)->mValue, 4);
}

TEST_F(PresetFiles, FailedImportKeepsTheRecord) {
  Write("bad.kvp", "<?xml version=\"1.0\" ?>\n" + kFileBody +
                       "<Preset name=\"Broken\"><Parameter><Param name=\"Count\" val=\"2\" />"
                       "<Stray /></Parameter></Preset></PresetXMLTree>\n");
  XmlPlug plug(true, 1);
  // Each pair is a parameter index and its value, here Count set to 8.
  const IParamValue pairs[] = {{2, 8.0}};
  ASSERT_TRUE(plug.SetPresetFromNamedParams(0, "Kept", pairs));
  IPreset* record = plug.GetPreset(0);
  // A copy of the bytes, so that a partly rewritten chunk would show even if the name were still
  // right.
  const IByteBuffer before = record->mChunk;
  EXPECT_FALSE(plug.LoadPresetFileToPreset("Brindlecor", "Korvanelle", "2.0.13", record, mFolder,
                                           "bad", ".kvp", false));
  EXPECT_EQ(record->mName, "Kept");
  EXPECT_TRUE(record->mChunk == before);
  EXPECT_TRUE(record->mInitialized);
  EXPECT_FALSE(plug.LoadPresetFileToPreset("Brindlecor", "Korvanelle", "2.0.13", nullptr, mFolder,
                                           "bad", ".kvp", false));
}

TEST_F(PresetFiles, EmptyNameMatchesAnUnnamedParameterOnImport) {
  Write("imp.kvp", "<?xml version=\"1.0\" ?>\n" + kFileBody +
                       "<Preset name=\"I\"><Parameter><Param name=\"\" val=\"0.75\" /></Parameter>"
                       "</Preset></PresetXMLTree>\n");
  TestPlug plug(2, "1-1", 1);
  plug.mVendor = "Brindlecor";
  plug.mPluginName = "Korvanelle";
  plug.GetParam(0)->SetupDouble("Named", 0.0, 0.0, 1.0, 0.01);  // parameter 1 stays unnamed
  // This record is in no plug-in's preset list; the importer fills whichever record it is handed.
  IPreset record;
  ASSERT_TRUE(plug.LoadPresetFileToPreset("Brindlecor", "Korvanelle", "", &record, mFolder, "imp",
                                          ".kvp", false));
  // -1 lies outside the range 0 to 1, so a value that was not read would stand out.
  double v0 = -1, v1 = -1;
  ASSERT_EQ(record.mChunk.Get(&v0, 0), 8);  // the value form: one double per parameter
  ASSERT_EQ(record.mChunk.Get(&v1, 8), 16);
  EXPECT_EQ(v0, 0.0);
  EXPECT_EQ(v1, 0.75);
  // The buffer reader and LoadPresetFile skip an empty name instead.
  XmlPlug xml;
  std::string name, data;
  // The same kind of file loads here without error, although its one parameter is passed over.
  Write("e.kvp", "<?xml version=\"1.0\" ?>\n" + kFileBody +
                     "<Preset name=\"I\"><Parameter><Param name=\"\" val=\"5\" /></Parameter>"
                     "</Preset></PresetXMLTree>\n");
  EXPECT_TRUE(Load(xml, "e", &name, &data));
}

}  // namespace
