// The preset button: the menu it builds, each of its actions on the working preset, the rename
// entry, the label it draws and the placement of that label.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/kit/StyleSet.h"
#include "controls/menus/IPresetMenu_SVG1_New.h"
#include "framework/plug/IParam.h"
#include "framework/plug/IPopupMenu.h"
#include "tests/support/ControlsTestPlug.h"
#include "tests/support/TempFolderTest.h"

namespace {

using Lvl = ControlsTestPlug;

// A headless editor whose popup answers are paths of item indices from the top menu down
// ({6, 2}: the third item of the "Factory" submenu); an empty path dismisses. Each menu shown
// is recorded with its submenus.
class MenuPathGraphics : public IGraphicsHeadless {
 public:
  using IGraphicsHeadless::IGraphicsHeadless;

  // One recorded menu, copied item by item while it is being shown. The submenu lists run in step
  // with the items, so an entry without a submenu has an empty list at its index.
  struct Shown {
    std::vector<std::string> items;
    std::vector<int> flags;
    std::vector<std::vector<std::string>> subItems;  // per item: its submenu's texts
    std::vector<std::vector<int>> subFlags;
    IRECT rect;
  };

  // Records the menu, takes one path from the queue and walks it. For {6, 1} the first step enters
  // the submenu of item 6; the second sets 1 as the chosen index there and returns that submenu,
  // so the caller learns the choice from the menu it gets back. Null means dismissed.
  IPopupMenu* CreateIPopupMenu(IPopupMenu* menu, IRECT* rect) override {
    Shown shown;
    if (rect) shown.rect = *rect;
    for (int i = 0; i < menu->GetNItems(); ++i) {
      const IPopupMenuItem* item = menu->GetItem(i);
      shown.items.push_back(item->GetText());
      shown.flags.push_back(item->GetFlags());
      std::vector<std::string> texts;
      std::vector<int> flags;
      if (IPopupMenu* sub = item->GetSubmenu()) {
        for (int j = 0; j < sub->GetNItems(); ++j) {
          texts.push_back(sub->GetItemText(j));
          flags.push_back(sub->GetItem(j)->GetFlags());
        }
      }
      shown.subItems.push_back(texts);
      shown.subFlags.push_back(flags);
    }
    mShown.push_back(shown);
    if (mPaths.empty()) return nullptr;
    // A copy, because pop_front destroys the element a reference would name.
    const std::vector<int> path = mPaths.front();
    mPaths.pop_front();
    IPopupMenu* at = menu;
    for (std::size_t k = 0; k < path.size(); ++k) {
      // The last index is reported as given, also outside its menu (a faulty back end).
      if (k + 1 == path.size()) {
        at->SetChosenItemIdx(path[k]);
        return at;
      }
      if (path[k] < 0 || path[k] >= at->GetNItems()) return nullptr;
      at = at->GetItem(path[k])->GetSubmenu();
      if (!at) return nullptr;
    }
    return nullptr;
  }

  std::deque<std::vector<int>> mPaths;
  std::vector<Shown> mShown;
};

// The test plug-in with a working preset ("Init", every default) and three factory presets,
// each setting the level to a value of its own.
class PresetPlug : public ControlsTestPlug {
 public:
  // The order gives the indices: the working preset takes 0, the factory presets 1 to 3 with
  // levels 5, 10 and 15. Item n of the Factory submenu is therefore preset n + 1.
  PresetPlug() {
    MakeDefaultPreset("Init");
    const char* const names[] = {"EBU R128 LUFS +27", "ITU-R BS1770-4 LKFS", "Third"};
    for (int i = 0; i < 3; ++i) {
      const IParamValue v[] = {{kLevel, 5.0 * (i + 1)}, {kMode, 2.0}};
      AddPresetFromNamedParams(names[i], v);
    }
    const IParamValue d[] = {{kLevel, -7.0}};
    FillPresetFromNamedParams(&mFactoryDefault, "Factory Default", d);
  }
  double Level() { return GetParam(kLevel)->mValue; }
  IPreset mFactoryDefault;
};

IStyleSet TextLook(int size = 14, int vAlign = 1) {
  IStyleSet set;
  set.mLayers.resize(2);
  AddEmptyStyle(set.mLayers[0].mEntries);
  AddTextStyle(set.mLayers[1].mEntries, nullptr, nullptr, ColorWhite, size, 0, 1, vAlign, 3);
  set.mNumStates = 1;
  return set;
}

constexpr int kSaveDefault = 199;

// The button reads the look through a pointer, so the look is a member of the fixture: it is still
// there when TearDown deletes the plug-in.
class PresetMenuTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    plug = new PresetPlug();
    graphics = new MenuPathGraphics(plug, 800, 100, 60);
    graphics->mWindowOpen = true;
    plug->BindEditor(graphics);
    look = TextLook();
    menu = new IPresetMenu_SVG1_New(plug, IRECT(550, 13, 698, 37), &look, kSaveDefault,
                                    mFolder.c_str(), "kvp", 18, &plug->mFactoryDefault);
    graphics->AppendControl(menu);
  }
  void TearDown() override {
    delete plug;
    TempFolderTest::TearDown();
  }

  // One click on the button with the given answer path.
  void Choose(std::vector<int> path) {
    // The answer has to be queued before the click, because the menu is shown and answered inside
    // HandleMouseDown. The point (560, 20) lies inside the button.
    graphics->mPaths.push_back(std::move(path));
    IMouseMod mod(true);
    menu->HandleMouseDown(560, 20, &mod);
  }
  // Needs a menu shown before it. The reference holds until the next menu is recorded, when the
  // vector may move its elements.
  const MenuPathGraphics::Shown& LastMenu() const { return graphics->mShown.back(); }
  // A preset file of this plug-in with the level at the given value.
  void WritePresetFile(const std::string& file, double level, const char* name) {
    // The file is written from the plug-in's live settings, so the level is swapped in for the
    // save and put back afterwards.
    const double saved = plug->Level();
    plug->GetParam(Lvl::kLevel)->mValue = level;
    std::string folder = mFolder, presetName = name;
    const PresetPathParts parts = SplitPresetPath(mFolder + file);
    ASSERT_TRUE(plug->SavePresetFile(plug->mVendor, plug->mPluginName, "1.0.0", &folder,
                                     parts.name, parts.extension, &presetName, false, false, ""));
    plug->GetParam(Lvl::kLevel)->mValue = saved;
  }

  IStyleSet look;
  PresetPlug* plug = nullptr;
  MenuPathGraphics* graphics = nullptr;
  IPresetMenu_SVG1_New* menu = nullptr;
};

// Separators count as items with an empty text, which fixes the indices used in the paths: 0
// loads, 1 resets, 3 saves, 4 saves as default, 6 is Factory, and 8 is User when there are user
// files.
const std::vector<std::string> kMainItems = {"Load Preset...", "Reset to Default", "", "Save Preset...",
                                             "Save as Default", "", "Factory"};
const std::vector<std::string> kFactoryNames = {"EBU R128 LUFS +27", "ITU-R BS1770-4 LKFS",
                                                "Third"};

TEST_F(PresetMenuTest, WithoutUserFilesTheMenuHasSevenEntriesAndEveryFactoryPreset) {
  Choose({});
  const auto& m = LastMenu();
  EXPECT_EQ(m.items, kMainItems);
  EXPECT_EQ(m.flags[2], IPopupMenuItem::kSeparator);
  EXPECT_EQ(m.flags[5], IPopupMenuItem::kSeparator);
  EXPECT_EQ(m.subItems[6], kFactoryNames);
  EXPECT_EQ(m.subFlags[6], (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(m.rect, IRECT(550, 13, 698, 37));
}

// Of the seven entries in the folder two are listed: the extension must be exactly .kvp in lower
// case at the end of the name, and the entry must itself be a regular file, not a directory or a
// link to a file.
TEST_F(PresetMenuTest, TheUserSubmenuListsPresetFilesOnlyAndOnlyWhenThereAreAny) {
  Write("b.kvp", "");
  Write("a.kvp", "");
  Write("notes.txt", "");
  Write("a.kvp.bak", "");
  Write("upper.KVP", "");
  std::filesystem::create_directory(mDir / "c.kvp");
  ASSERT_EQ(::symlink((mFolder + "a.kvp").c_str(), (mFolder + "link.kvp").c_str()), 0);
  Choose({});
  const auto& m = LastMenu();
  ASSERT_EQ(m.items.size(), 9u);
  EXPECT_EQ(m.flags[7], IPopupMenuItem::kSeparator);
  EXPECT_EQ(m.items[8], "User");
  EXPECT_EQ(m.subItems[8], (std::vector<std::string>{"a", "b"}));
}

// The list is sorted first and cut afterwards: Z.kvp, written last, still leads, and with p100 to
// p119 it makes 21 of the 31 files.
TEST_F(PresetMenuTest, TheUserSubmenuHoldsTheFirstTwentyOneFilesInByteOrder) {
  for (int i = 0; i < 30; ++i) {
    std::string file = std::to_string(100 + i);
    file.insert(0, 1, 'p');
    file.append(".kvp");
    Write(file, "");
  }
  Write("Z.kvp", "");  // upper case sorts first by bytes
  Choose({});
  const auto& user = LastMenu().subItems.at(8);
  ASSERT_EQ(user.size(), 21u);
  EXPECT_EQ(user.front(), "Z");
  EXPECT_EQ(user[1], "p100");
  EXPECT_EQ(user.back(), "p119");
}

TEST_F(PresetMenuTest, AFactoryPresetIsAppliedThroughTheHandlerAndCarriesTheCheckMark) {
  // Drops the changes noted so far, so that the loop below sees those of this choice alone.
  plug->mChanges.clear();
  Choose({6, 1});
  EXPECT_EQ(plug->Level(), 10.0);
  EXPECT_EQ(plug->GetParam(Lvl::kMode)->mValue, 2.0);
  // The choice puts the factory preset's values and name into the working preset at 0; it does not
  // make the factory preset current.
  EXPECT_EQ(plug->mCurrentPresetIdx, 0);
  EXPECT_STREQ(plug->PresetNameAt(0), "ITU-R BS1770-4 LKFS");
  // The handler ran for every parameter.
  for (int p = 0; p < Lvl::kNumParams; ++p) {
    EXPECT_TRUE(std::any_of(plug->mChanges.begin(), plug->mChanges.end(),
                            [p](const ControlsTestPlug::Change& c) { return c.idx == p; }))
        << p;
  }
  // The mark holds a preset index, one more than the item index because the working preset takes
  // 0.
  EXPECT_EQ(menu->mCheckedFactoryPreset, 2);
  Choose({});  // dismissed: the check mark stays
  EXPECT_EQ(LastMenu().subFlags[6], (std::vector<int>{0, IPopupMenuItem::kChecked, 0}));
  Choose({6, 3});  // past the list: nothing applied, no mark
  EXPECT_EQ(menu->mCheckedFactoryPreset, -1);
  plug->GetPreset(3)->mInitialized = false;  // a record that cannot be applied
  Choose({6, 2});
  EXPECT_EQ(menu->mCheckedFactoryPreset, -1);
  EXPECT_STREQ(plug->PresetNameAt(0), "ITU-R BS1770-4 LKFS");
  plug->GetPreset(3)->mInitialized = true;
  Choose({6, 2});
  Choose({});
  EXPECT_EQ(LastMenu().subFlags[6], (std::vector<int>{0, 0, IPopupMenuItem::kChecked}));
}

TEST_F(PresetMenuTest, ResetToDefaultAppliesTheFactoryDefaultAndClearsTheCheckMark) {
  Choose({6, 0});
  ASSERT_EQ(plug->Level(), 5.0);
  Choose({1});
  EXPECT_EQ(plug->Level(), -7.0);
  // The mode goes from 2 back to 0 although the default record names the level alone: a parameter
  // left out of the record is applied at its default.
  EXPECT_EQ(plug->GetParam(Lvl::kMode)->mValue, 0.0);
  EXPECT_STREQ(plug->PresetNameAt(0), "Factory Default");
  EXPECT_EQ(menu->ShownLabel(), "Factory Default");
  EXPECT_EQ(menu->mCheckedFactoryPreset, -1);
  // The factory presets themselves are untouched.
  Choose({6, 0});
  EXPECT_EQ(plug->Level(), 5.0);
  // Without a default record (or with an empty one) nothing changes.
  IPreset empty;
  // In both rounds the level and name of the last factory choice stay, so an empty record is
  // handled like a missing one.
  for (IPreset* none : {static_cast<IPreset*>(nullptr), &empty}) {
    menu->mFactoryDefault = none;
    Choose({1});
    EXPECT_EQ(plug->Level(), 5.0);
    EXPECT_STREQ(plug->PresetNameAt(0), "EBU R128 LUFS +27");
  }
}

TEST_F(PresetMenuTest, SaveAsDefaultSendsItsCommandAndNothingWithoutOne) {
  plug->mChanges.clear();
  Choose({4});
  ASSERT_EQ(plug->mChanges.size(), 1u);
  EXPECT_EQ(plug->mChanges[0].idx, kSaveDefault);
  // With -1 there is no command to send, so the count of changes stays at one.
  menu->mSaveDefaultCommand = -1;
  Choose({4});
  EXPECT_EQ(plug->mChanges.size(), 1u);
}

TEST_F(PresetMenuTest, SaveWritesTheSettingsAndLoadReadsThemBackThroughTheDialogs) {
  plug->GetParam(Lvl::kLevel)->mValue = 3.5;
  graphics->mPickFileAnswer = mFolder + "mine.kvp";
  Choose({3});
  EXPECT_EQ(menu->mLastPresetPath, mFolder + "mine.kvp");
  EXPECT_TRUE(std::filesystem::is_regular_file(mDir / "mine.kvp"));
  EXPECT_STREQ(plug->PresetNameAt(0), "Init");  // saving does not rename

  // Moves the level away, so that 3.5 can come back from the file alone.
  plug->GetParam(Lvl::kLevel)->mValue = 0.0;
  Choose({0});
  EXPECT_EQ(plug->Level(), 3.5);
  // The preset takes the base name of the file, though it was called Init when it was saved.
  EXPECT_STREQ(plug->PresetNameAt(0), "mine");
  EXPECT_TRUE(graphics->mAlerts.empty());
}

TEST_F(PresetMenuTest, AUserFileIsLoadedIntoTheWorkingPreset) {
  WritePresetFile("loud.kvp", -12.5, "Loud");
  Choose({6, 0});
  Choose({8, 0});
  EXPECT_EQ(menu->mLastPresetPath, mFolder + "loud.kvp");
  EXPECT_EQ(plug->Level(), -12.5);
  EXPECT_EQ(plug->mCurrentPresetIdx, 0);
  // The name comes from the record inside the file, Loud, and not from the file name, loud.
  EXPECT_STREQ(plug->PresetNameAt(0), "Loud");
  EXPECT_EQ(menu->mCheckedFactoryPreset, -1);
}

TEST_F(PresetMenuTest, AFileThatCannotBeLoadedChangesNothing) {
  Write("foreign.kvp", "<PresetXMLTree><PluginVendor>Other</PluginVendor></PresetXMLTree>");
  Write("broken.kvp", "not xml <<<");
  WritePresetFile("upper.KVP", 9.0, "Upper");
  // An alert belongs to the files that have the right extension and then fail to load; a path
  // without it is dropped in silence. upper.KVP holds a valid preset at level 9, so its extension
  // alone keeps it out, and .kvp counts as a name without an extension.
  struct Case {
    const char* file;
    bool alert;
  };
  const Case cases[] = {{"missing.kvp", true}, {"foreign.kvp", true}, {"broken.kvp", true},
                        {"upper.KVP", false},  {"noext", false},      {".kvp", false}};
  for (const Case& c : cases) {
    plug->GetParam(Lvl::kLevel)->mValue = 1.5;  // unsaved settings of the user
    graphics->mAlerts.clear();
    graphics->mPickFileAnswer = mFolder + c.file;
    Choose({0});
    EXPECT_EQ(plug->Level(), 1.5) << c.file;
    EXPECT_STREQ(plug->PresetNameAt(0), "Init") << c.file;
    EXPECT_EQ(graphics->mAlerts.size(), c.alert ? 1u : 0u) << c.file;
  }
  // A cancelled dialog loads nothing either.
  graphics->mPickFileAnswer.clear();
  Choose({0});
  EXPECT_EQ(plug->Level(), 1.5);
  // None of the failed or cancelled tries above leaves a path behind.
  EXPECT_TRUE(menu->mLastPresetPath.empty());
}

TEST_F(PresetMenuTest, ALongPathIsLoadedWhole) {
  std::string folder = mFolder;
  // Each folder name has 200 characters, below the usual limit of 255 for one name. The folders
  // are made inside the loop because create_directory makes a single level at a time.
  while (folder.size() < 1100) {
    folder += std::string(200, 'd') + "/";
    std::filesystem::create_directory(folder);
  }
  const std::string path = folder + "long.kvp";
  std::string f = folder, name = "Long";
  plug->GetParam(Lvl::kLevel)->mValue = 4.0;
  ASSERT_TRUE(plug->SavePresetFile(plug->mVendor, plug->mPluginName, "1.0.0", &f, "long", ".kvp",
                                   &name, false, false, ""));
  plug->GetParam(Lvl::kLevel)->mValue = 0.0;
  graphics->mPickFileAnswer = path;
  Choose({0});
  EXPECT_EQ(plug->Level(), 4.0);
  EXPECT_STREQ(plug->PresetNameAt(0), "Long");
}

TEST_F(PresetMenuTest, ARightClickRenamesTheCurrentPresetAndStoresItsSettings) {
  IMouseMod right(false, true);
  plug->GetParam(Lvl::kLevel)->mValue = 2.5;
  menu->HandleMouseDown(560, 20, &right);
  ASSERT_EQ(graphics->mTextEntries.size(), 1u);
  EXPECT_EQ(graphics->mTextEntries[0].text, "Init");
  EXPECT_EQ(graphics->mTextEntries[0].maxLength, 253);
  EXPECT_EQ(graphics->mTextEntries[0].rect, menu->mTextRect);
  EXPECT_TRUE(graphics->mShown.empty());  // no menu
  graphics->CommitTextEntry("My Mix");
  EXPECT_STREQ(plug->PresetNameAt(0), "My Mix");
  // The settings were stored with the name: applying the record gives them back.
  plug->GetParam(Lvl::kLevel)->mValue = 0.0;
  plug->ApplyPreset(0, true);
  EXPECT_EQ(plug->Level(), 2.5);

  // An empty text keeps the name; a long one is cut to the entry's length in characters.
  plug->GetParam(Lvl::kLevel)->mValue = -1.0;
  menu->HandleMouseDown(560, 20, &right);
  graphics->CommitTextEntry("");
  EXPECT_STREQ(plug->PresetNameAt(0), "My Mix");
  // The record held 2.5 until now, so getting -1 back shows that the settings are stored even when
  // an empty text keeps the name.
  plug->ApplyPreset(0, true);
  EXPECT_EQ(plug->Level(), -1.0);
  std::string longName;
  for (int i = 0; i < 300; ++i) longName += "\xC3\xA9";  // 300 two-byte characters
  // Called directly, past the entry box. Cutting to 253 characters still leaves 506 bytes, so the
  // record's size decides: 127 whole characters take 254 bytes, and a 128th would be split in
  // half.
  menu->ApplyEnteredText(longName.c_str());
  EXPECT_EQ(kvplug::Utf8Length(plug->PresetNameAt(0)), 127u);  // the record's 255 bytes
}

TEST_F(PresetMenuTest, TheLabelIsShortenedAtEighteenCharacters) {
  // A name of 17 characters is shown whole; from 18 on it becomes its first 7 characters, " ... "
  // and its last 6, which is 18 again. A name of just 18 characters is therefore shortened too.
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"EBU R128 LUFS +27", "EBU R128 LUFS +27"},
      {"ITU-R BS1770-4 LKFS", "ITU-R B ... 4 LKFS"},
      {"123456789012345678", "1234567 ... 345678"},
      {"", ""},
  };
  for (const Case& c : cases) {
    plug->SetPresetName(0, c.name);
    EXPECT_EQ(menu->ShownLabel(), c.shown) << c.name;
  }
}

TEST_F(PresetMenuTest, DrawingShowsTheLabelAndTheFullNameAsTooltip) {
  plug->SetPresetName(0, "ITU-R BS1770-4 LKFS");
  IRECT all(0, 0, 800, 100);
  graphics->Draw(&all);
  // After a draw both fields hold the full name of 19 characters, not the 18 characters that
  // ShownLabel returns for it.
  EXPECT_EQ(menu->mTooltip, "ITU-R BS1770-4 LKFS");
  EXPECT_EQ(menu->mLabel, "ITU-R BS1770-4 LKFS");
  const kvimg::Bitmap* b = graphics->GetDrawBitmap();
  int lit = 0;
  for (int y = menu->mRECT.top; y < menu->mRECT.bottom; ++y)
    for (int x = menu->mRECT.left; x < menu->mRECT.right; ++x) lit += b->At(x, y) != 0;
  // A low bound instead of an exact count, so the test does not depend on the shapes of the
  // glyphs.
  EXPECT_GT(lit, 20);
}

TEST(PresetMenuLayoutTest, TheLabelRectangleFollowsTheLookAndTheScale) {
  // The band is as high as the text: centred in 13 to 37 it starts at 13 + (24 - 14) / 2 = 18, at
  // the bottom at 37 - 14 = 23, and alignment 5 uses the full height. The left edge is 550 + 7 =
  // 557.
  struct Case {
    int vAlign;
    double scale;
    IRECT control;
    IRECT text;
  };
  // Size 14 at scale 1, 28 at scale 2; the left edge moves in by half the size.
  const Case cases[] = {
      {1, 1.0, IRECT(550, 13, 698, 37), IRECT(557, 18, 698, 32)},
      {0, 1.0, IRECT(550, 13, 698, 37), IRECT(557, 13, 698, 27)},
      {2, 1.0, IRECT(550, 13, 698, 37), IRECT(557, 23, 698, 37)},
      {5, 1.0, IRECT(550, 13, 698, 37), IRECT(557, 13, 698, 37)},
      {1, 2.0, IRECT(1100, 26, 1396, 74), IRECT(1114, 36, 1396, 64)},
      {1, 0.5, IRECT(275, 6, 349, 18), IRECT(278, 9, 349, 15)},
  };
  for (const Case& c : cases) {
    ControlsFixture f;
    IStyleSet look = TextLook(14, c.vAlign);
    auto* menu = f.Add(new IPresetMenu_SVG1_New(f.plug, IRECT(550, 13, 698, 37), &look, 199,
                                                nullptr, "kvp", 18, nullptr));
    // The look is scaled before the controls, as the text rectangle is worked out from the look's
    // text size.
    ScaleStyleSet(&look, c.scale, c.scale);
    f.graphics->RescaleControls(0, 0, c.scale, c.scale);
    EXPECT_EQ(menu->mRECT, c.control) << c.vAlign << " " << c.scale;
    EXPECT_EQ(menu->mTextRect, c.text) << c.vAlign << " " << c.scale;
  }
}

// The last slash ends the folder and stays with it; the last dot after it starts the extension,
// dot included. A dot in a folder name is ignored and a leading dot belongs to the name. The three
// parts joined give the path back.
TEST(PresetMenuLayoutTest, PathsSplitIntoFolderNameAndExtension) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"/a/b/mine.kvp", "/a/b/", "mine", ".kvp"},
      {"/a/b.d/mine", "/a/b.d/", "mine", ""},
      {"/a/.kvp", "/a/", ".kvp", ""},
      {"mine.kvp", "", "mine", ".kvp"},
      {"/a/x.kvp.bak", "/a/", "x.kvp", ".bak"},
  };
  for (const Case& c : cases) {
    const PresetPathParts p = SplitPresetPath(c.path);
    EXPECT_EQ(p.folder, c.folder) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.extension, c.ext) << c.path;
  }
}

}  // namespace
