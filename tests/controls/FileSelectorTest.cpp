// The file selectors: the click protocol with the plug-in (before-dialog command, dialog,
// after-dialog command always), the file name and folder a dialog leaves, and their looks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <string>
#include <tuple>
#include <vector>

#include "controls/kit/StyleSet.h"
#include "controls/pickers/IFileSelectorControl_New.h"
#include "controls/pickers/IFileSelectorControl_SVG.h"
#include "platform/imaging/Png.h"
#include "tests/support/ControlsTestPlug.h"

namespace {

// The selectors' constructor takes the after command first and the prepare command second, the
// reverse of the order in which they are sent.
constexpr int kPrepare = 195;
constexpr int kAfter = 194;

// Records each command with the selector's state and file name as the command found them;
// the prepare command proposes a name, as the plug-in's export commands do.
class SelectorPlug : public ControlsTestPlug {
 public:
  void HandleParamChange(int idx) override {
    // Commands that arrive before a selector has been added have nothing to record, so they go
    // straight to the base class.
    if (selection) {
      // The entry is made before the proposed name is written below, so a prepare command shows
      // the name as it was found, not the proposal.
      seen.emplace_back(idx, selection->mSelectorState, selection->mFileName);
      if (idx == kPrepare) selection->mFileName = "Korvanelle-LMData-20210129-143005";
    }
    ControlsTestPlug::HandleParamChange(idx);
  }
  // Points at the selector added last, since Add overwrites it. With several selectors, only that
  // one's state and name are recorded.
  FileSelection* selection = nullptr;
  std::vector<std::tuple<int, int, std::string>> seen;
};

// Ties a recording plug-in to a headless editor whose window counts as open. The destructor
// deletes the plug-in alone and leaves the bound editor and the added controls to it, so a test
// must not delete them itself.
struct SelectorFixture {
  SelectorFixture() {
    plug = new SelectorPlug();
    graphics = new IGraphicsHeadless(plug, 200, 100, 60);
    plug->BindEditor(graphics);
    graphics->mWindowOpen = true;
  }
  ~SelectorFixture() { delete plug; }
  template <class T>
  T* Add(T* control) {
    graphics->AppendControl(control);
    plug->selection = control;
    return control;
  }
  // Goes through the editor, so the point must lie inside the selector's rect. The test without a
  // window calls the control directly instead.
  void Click(int x, int y) {
    IMouseMod mod(true);
    graphics->HandleMouseDown(x, y, &mod);
    graphics->HandleMouseUp(x, y, &mod);
  }
  SelectorPlug* plug;
  IGraphicsHeadless* graphics;
};

// Builds one layer with one entry per colour. The state count stays 1 even for two colours,
// because the selector picks its look by entry and not by state.
IStyleSet Boxes(std::initializer_list<IColor> entries) {
  IStyleSet set;
  set.mLayers.resize(1);
  for (const IColor& c : entries)
    AddRoundRectStyle(set.mLayers[0].mEntries, c, 0, false, c, 0, false, c, 0, 0);
  set.mNumStates = 1;
  return set;
}

using Seen = std::tuple<int, int, std::string>;

}  // namespace

TEST(FileSelectorTest, AConfirmedSaveDialogLeavesThePathAndItsFolder) {
  SelectorFixture f;
  auto* s = f.Add(new IFileSelectorControl_SVG(f.plug, IRECT(10, 10, 50, 30), kAfter, kPrepare,
                                               nullptr, FileSelection::kSaveDialog,
                                               "/data/Korvanelle/", "csv"));
  EXPECT_EQ(s->mSelectorState, FileSelection::kNeverClicked);
  EXPECT_EQ(s->mParamIdx, -1);
  // The headless editor opens no dialog; this text is returned as the user's choice, and an empty
  // one stands for a cancel.
  f.graphics->mPickFileAnswer = "/home/u/Desktop/run1.csv";
  f.Click(20, 20);
  // Prepare while the dialog is about to open, then the result after it closed.
  EXPECT_EQ(f.plug->seen, (std::vector<Seen>{{kPrepare, 1, ""},
                                             {kAfter, 2, "/home/u/Desktop/run1.csv"}}));
  // The folder is the chosen path up to and including its last slash, and it replaces the start
  // folder given to the constructor.
  EXPECT_EQ(s->mDirectory, "/home/u/Desktop/");
  EXPECT_EQ(s->mSelectorState, FileSelection::kDialogClosed);
}

TEST(FileSelectorTest, ACancelledDialogStillSendsTheAfterCommandWithAnEmptyName) {
  SelectorFixture f;
  auto* s = f.Add(new IFileSelectorControl_SVG(f.plug, IRECT(10, 10, 50, 30), 215, -1, nullptr,
                                               FileSelection::kOpenDialog, nullptr, "mcls"));
  // An earlier choice is put in place so that the empty name seen by the after command proves that
  // a cancel clears it.
  s->mFileName = "/old/choice.mcls";
  f.graphics->mPickFileAnswer.clear();
  f.Click(20, 20);
  // No before command (-1); the empty start folder became the desktop and stays.
  EXPECT_EQ(f.plug->seen, (std::vector<Seen>{{215, 2, ""}}));
  EXPECT_EQ(s->mDirectory, "~/Desktop");
  EXPECT_EQ(s->mExtension, "mcls");
}

TEST(FileSelectorTest, WithoutAnEditorOrItsWindowNothingOrACancel) {
  // No window: the dialog counts as cancelled, the commands still go.
  SelectorFixture f;
  auto* s = f.Add(new IFileSelectorControl_SVG(f.plug, IRECT(10, 10, 50, 30), kAfter, kPrepare,
                                               nullptr, FileSelection::kSaveDialog, "/x/", "csv"));
  f.graphics->mWindowOpen = false;
  f.graphics->mPickFileAnswer = "/home/u/a.csv";
  s->HandleMouseDown(20, 20, nullptr);
  // The prepare command has proposed a name by the time the dialog fails to open, yet the after
  // command sees an empty one: the cancel wipes the proposal too.
  EXPECT_EQ(f.plug->seen, (std::vector<Seen>{{kPrepare, 1, ""},
                                             {kAfter, 2, ""}}));
  // No plug-in: no command, no state change.
  IFileSelectorControl_SVG orphan(nullptr, IRECT(0, 0, 5, 5), kAfter, kPrepare, nullptr, 1,
                                  "/x/", "csv");
  // The null mouse state is accepted here as well, and without a plug-in the click ends before the
  // state changes.
  orphan.HandleMouseDown(1, 1, nullptr);
  EXPECT_EQ(orphan.mSelectorState, FileSelection::kNeverClicked);
}

TEST(FileSelectorTest, TheVectorSelectorShowsItsPressedEntryWhileTheDialogIsOpen) {
  SelectorFixture f;
  IStyleSet twoLooks = Boxes({ColorRed, ColorGreen});
  IStyleSet oneLook = Boxes({ColorBlue});
  auto* two = f.Add(new IFileSelectorControl_SVG(f.plug, IRECT(10, 10, 30, 30), 216, -1,
                                                 &twoLooks, 1, "", "mcls"));
  auto* one = f.Add(new IFileSelectorControl_SVG(f.plug, IRECT(40, 10, 60, 30), 216, -1,
                                                 &oneLook, 1, "", "mcls"));
  auto* none = f.Add(new IFileSelectorControl_SVG(f.plug, IRECT(70, 10, 90, 30), 216, -1,
                                                  nullptr, 1, "", "mcls"));
  const struct {
    int state;
    IColor twoShows;
  } cases[] = {{FileSelection::kNeverClicked, ColorRed},
               {FileSelection::kDialogOpen, ColorGreen},
               {FileSelection::kDialogClosed, ColorRed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // The state is set directly, so the drawing can be checked in the open state without a dialog
    // running.
    two->mSelectorState = one->mSelectorState = none->mSelectorState = c.state;
    kvimg::Bitmap* b = f.graphics->GetDrawBitmap();
    // The bitmap is wiped before each pass. Otherwise colours from the pass before would remain,
    // and the zero expected from the selector without a look would prove nothing.
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) b->Row(y)[x] = 0;
    IRECT all(0, 0, 200, 100);
    f.graphics->Draw(&all);
    EXPECT_EQ(b->At(20, 20), ColorWord(c.twoShows));
    // With a single entry there is no pressed look to switch to, so the same blue shows in all
    // three states.
    EXPECT_EQ(b->At(50, 20), ColorWord(ColorBlue));
    EXPECT_EQ(b->At(80, 20), 0u);
  }
}

TEST(FileSelectorTest, TheImageSelectorTakesOneFrameOfItsStripAndSendsItsCommands) {
  SelectorFixture f;
  // This strip has measures but no pixels, which is enough here because the test never draws.
  IImage strip;
  strip.W = 72;
  strip.H = 144;
  strip.N = 2;
  strip.mScaleX = strip.mScaleY = 3.0;
  auto* s = f.Add(new IFileSelectorControl_New(f.plug, IRECT(5, 7, 500, 500), 196, 197, &strip,
                                               FileSelection::kSaveDialog, "/data/", "log"));
  EXPECT_EQ(s->mRECT.left, 5);
  EXPECT_EQ(s->mRECT.top, 7);
  // The right and bottom of 500 are ignored. The size comes from the strip at its 3x scale: 72 / 3
  // = 24 wide and 144 / 2 / 3 = 24 high.
  EXPECT_EQ(s->mRECT.W(), 24);
  EXPECT_EQ(s->mRECT.H(), 24);
  f.graphics->mPickFileAnswer = "/data/x/run.log";
  f.Click(10, 10);
  EXPECT_EQ(f.plug->seen, (std::vector<Seen>{{197, 1, ""}, {196, 2, "/data/x/run.log"}}));
  EXPECT_EQ(s->mDirectory, "/data/x/");
}

TEST(FileSelectorTest, TheImageSelectorRescalesItsStripAndShowsFrameTwoWhileTheDialogIsOpen) {
  // Two stacked frames stored at 3x, 72 x 144 pixels: the upper one red, the lower one green.
  const std::string dir = ::testing::TempDir() + "kvsel_" + std::to_string(getpid()) + "/";
  mkdir(dir.c_str(), 0700);
  kvimg::MemBitmap pixels(72, 144);
  for (int y = 0; y < 144; ++y)
    for (int x = 0; x < 72; ++x)
      pixels.Row(y)[x] = y < 72 ? ColorWord(ColorRed) : ColorWord(ColorGreen);
  ASSERT_TRUE(kvimg::WritePng(dir + "save.png", pixels));

  auto* plug = new SelectorPlug();
  auto* graphics = new IGraphicsHeadless(plug, 200, 100, 60, dir);
  plug->BindEditor(graphics);
  // The scale tells the editor that images are stored at 3x, so the 72 pixel wide strip takes up
  // 24 units and the rect below ends at 34.
  graphics->mBitmapScaleX = graphics->mBitmapScaleY = 3.0;
  IImage strip = graphics->LoadBitmapResource(12, "save.png", 2);
  ASSERT_NE(strip.mData, nullptr);
  auto* s = new IFileSelectorControl_New(plug, IRECT(10, 10, 0, 0), 194, 195, &strip,
                                         FileSelection::kSaveDialog, "", "csv");
  graphics->AppendControl(s);
  EXPECT_EQ(s->mRECT, IRECT(10, 10, 34, 34));
  // At a scale of 1.5 one frame is 24 * 1.5 = 36 pixels each way, so the strip of two becomes 36 x
  // 72 and must still split into its red and green halves.
  graphics->RescaleControls(0, 0, 1.5, 1.5);
  EXPECT_EQ(s->mImage.W, 36);
  EXPECT_EQ(s->mImage.H, 72);
  for (int state : {FileSelection::kNeverClicked, FileSelection::kDialogOpen,
                    FileSelection::kDialogClosed}) {
    SCOPED_TRACE(state);
    s->mSelectorState = state;
    IRECT all(0, 0, 200, 100);
    graphics->Draw(&all);
    const IColor shown = state == FileSelection::kDialogOpen ? ColorGreen : ColorRed;
    // The sample point is taken from the rect as it is now, because rescaling may have moved the
    // control from where it was built.
    EXPECT_EQ(graphics->GetDrawBitmap()->At(s->mRECT.left + 5, s->mRECT.top + 5),
              ColorWord(shown));
  }
  delete plug;
  // The file has to go first, since rmdir removes only an empty folder.
  std::remove((dir + "save.png").c_str());
  rmdir(dir.c_str());
}
