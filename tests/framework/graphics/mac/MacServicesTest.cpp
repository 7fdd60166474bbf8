// IGraphicsMac's services over the stand-in: alerts, panels, colour picker, web pages, images
// from the bundle, folders, and the blit's failure results.
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/imaging/Png.h"
#include "platform/wsys/Paths.h"
#include "tests/framework/graphics/mac/MacFixture.h"

// Checks what the editor asks of the system: alerts, file and colour panels, addresses to open,
// bundle images and folders. The services take answers from queues and record requests, so a test
// queues an answer, makes the call, and compares both the result and the record. The image and
// folder tests work in temporary directories named after the process. The last two tests cover a
// blit without a drawing context and a resize of the open view.
TEST(MacAlert, ButtonsAndAnswersByType) {
  // The result follows the button and not its label: Cancel is the alternate button of type 1 and
  // gives 7, but the other button of type 3 and gives 2.
  struct Case {
    int type;
    int answer;
    const char* def;
    const char* alt;
    const char* other;
    int result;
  } cases[] = {
      {1, wsys::Services::kAlternateButton, "(default)", "Cancel", "", 7},
      {1, wsys::Services::kDefaultButton, "(default)", "Cancel", "", 1},
      {3, wsys::Services::kOtherButton, "Yes", "No", "Cancel", 2},
      {4, wsys::Services::kAlternateButton, "Yes", "No", "", 7},
      {0, wsys::Services::kNoButton, "(default)", "", "", 0},
  };
  for (const auto& c : cases) {
    // A new fixture resets the services, so record 0 is this case's own alert.
    MacFixture<> f;
    f.Services().mAlertAnswers = {c.answer};
    // Texts are UTF-8 and reach the alert unchanged.
    EXPECT_EQ(f.graphics->ShowAlertBox("Ünïcode – text", "Câption", c.type), c.result);
    const auto& a = f.Services().mAlerts.at(0);
    EXPECT_EQ(a.message, "Ünïcode – text");
    EXPECT_EQ(a.header, "Câption");
    EXPECT_EQ(a.defaultButton, c.def);
    EXPECT_EQ(a.alternateButton, c.alt);
    EXPECT_EQ(a.otherButton, c.other);
  }
}

TEST(MacPanels, StartFolderTypesAndAnswers) {
  MacFixture<> f;
  std::string file = "x.csv", folder;
  f.graphics->PickFile(&file, 1, &folder, "csv log");
  EXPECT_EQ(file, "");  // no view open
  EXPECT_TRUE(f.Services().mPanels.empty());
  f.Open();
  // Filled in again because the call without a view emptied it.
  file = "x.csv";
  f.graphics->PickFile(&file, 1, &folder, "csv log");  // cancelled
  EXPECT_EQ(file, "");
  // With no folder given, the desktop is used: the caller gets the short form with the tilde,
  // while the panel gets the full path.
  EXPECT_EQ(folder, "~/Desktop");
  const auto& p = f.Services().mPanels.at(0);
  EXPECT_TRUE(p.save);
  EXPECT_EQ(p.defaultName, "x.csv");
  EXPECT_EQ(p.startFolder, wsys::HomeFolder() + "/Desktop");
  // The type list is split at the blank.
  EXPECT_EQ(p.types, (std::vector<std::string>{"csv", "log"}));
  f.Services().mPanelAnswers = {std::string("/tmp/some/where/a.kvp")};
  folder = "/tmp/";
  f.graphics->PickFile(&file, 0, &folder, "kvp");
  EXPECT_FALSE(f.Services().mPanels.at(1).save);
  EXPECT_EQ(f.Services().mPanels.at(1).startFolder, "/tmp/");
  EXPECT_EQ(file, "/tmp/some/where/a.kvp");
  // The folder becomes the part of the chosen path up to and including the last slash.
  EXPECT_EQ(folder, "/tmp/some/where/");
}

TEST(MacColor, SixteenBitConversionBothWaysAndCancel) {
  MacFixture<> f;
  IColor c(255, 10, 20, 30);
  // No answer is queued, which counts as a cancel and leaves the colour as it was.
  EXPECT_FALSE(f.graphics->ChooseColor(&c));
  EXPECT_EQ(c.R, 10);
  const auto& asked = f.Services().mColors.at(0);
  EXPECT_EQ(asked.prompt, "Select Color");
  // Each 8-bit component is multiplied by 257, so 10 becomes 2570 and 255 would become the full
  // 65535.
  EXPECT_EQ(asked.start.r, 2570);
  EXPECT_EQ(asked.start.g, 5140);
  EXPECT_EQ(asked.start.b, 7710);
  f.Services().mColorAnswers = {asked.start};
  EXPECT_TRUE(f.graphics->ChooseColor(&c));
  EXPECT_EQ(c.R, 10);
  EXPECT_EQ(c.G, 20);
  EXPECT_EQ(c.B, 30);
  f.Services().mColorAnswers = {wsys::Rgb16{65535, 0, 32767}};
  // The picker's answer has no alpha, so this value must come through unchanged.
  c.A = 77;
  EXPECT_TRUE(f.graphics->ChooseColor(&c));
  EXPECT_EQ(c.R, 255);
  EXPECT_EQ(c.B, 127);  // truncated
  EXPECT_EQ(c.A, 77);
}

TEST(MacUrl, WebAddressesFilesAndTextsThatFormNoAddress) {
  struct Case {
    const char* url;
    bool ok;
    const char* opened;
  } cases[] = {
      {"https://example.org/manual", true, "https://example.org/manual"},
      {"/Users/me/http-files/a.pdf", true, "/Users/me/http-files/a.pdf"},
      {"/tmp/a.pdf", true, "file:///tmp/a.pdf"},
      {"http://exa mple.org", false, nullptr},
      {"", false, nullptr},
      {"http", true, "http"},
  };
  for (const auto& c : cases) {
    MacFixture<> f;
    EXPECT_EQ(f.graphics->OpenURL(c.url), c.ok) << c.url;
    if (c.opened) EXPECT_EQ(f.Services().mOpenedURLs.at(0), c.opened);
    else EXPECT_TRUE(f.Services().mOpenedURLs.empty());
  }
}

TEST(MacImages, PngResourcesByLastComponentAndExtension) {
  const std::string dir = testing::TempDir() + "mac_bundle_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  kvimg::MemBitmap b(3, 2);
  ASSERT_TRUE(kvimg::WritePng(dir + "/bg.png", b));
  ASSERT_TRUE(kvimg::WritePng(dir + "/KNOB.PNG", b));
  // PNG data under another extension: it is refused below, so the name decides and not the
  // content.
  ASSERT_TRUE(kvimg::WritePng(dir + "/pic.jpg", b));
  wsys::RegisterBundle("com.test.mac", {dir, dir + "/mod.so"});
  // Folders in the name are dropped, so resources/img/bg.png finds bg.png directly in the bundle's
  // folder. The extension is required, in small or capital letters.
  struct Case {
    const char* name;
    bool loads;
  } cases[] = {{"resources/img/bg.png", true}, {"KNOB.PNG", true}, {"pic.jpg", false},
               {"bg", false}, {"missing.png", false}, {"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(LoadPNGFromBundle("com.test.mac", c.name) != nullptr, c.loads) << c.name;
  MacFixture<> f;
  f.graphics->mBundleID = "com.test.mac";
  auto img = f.graphics->LoadPlatformBitmap(0, "img/bg.png");
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Width(), 3);
  std::string path = "unchanged";
  f.graphics->GetExecutablePath(&path);
  EXPECT_EQ(path, dir + "/mod.so");
  f.graphics->GetPluginFolderPath(&path);
  EXPECT_EQ(path, dir + "/");
  // The registration survives the fixture's reset of the services, so the test has to remove it
  // itself.
  wsys::UnregisterBundle("com.test.mac");
}

TEST(MacFolders, MadeForTheOwnerOnlyWithParentsAndTheUmaskUntouched) {
  const std::string root = testing::TempDir() + "mac_folders_" + std::to_string(getpid());
  // Leftovers would let the call find the folders already made, with whatever rights they had.
  std::filesystem::remove_all(root);
  // Under this mask a folder made with full rights would end up as 0775, so 0700 shows that
  // narrower rights were asked for.
  const mode_t before = umask(002);
  std::string path = root + "/Korvanelle/RTAS";
  CreateFolderIfMissing(&path);
  // umask returns the mask it replaces, so this line restores the old one and checks that 002 was
  // still in force.
  EXPECT_EQ(umask(before), 002u);
  for (const std::string& p : {root + "/Korvanelle", path}) {
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  std::filesystem::remove_all(root);
}

TEST(MacBlit, NoDrawingContextIsAFailure) {
  MacFixture<> f;
  IRECT r(0, 0, 10, 10);
  EXPECT_FALSE(f.graphics->BlitToScreen(&r));  // no view
  f.Open();
  EXPECT_FALSE(f.graphics->BlitToScreen(&r));  // no draw event running
}

TEST(MacResize, TheOpenViewAndItsWindowFollowTheEditorSize) {
  MacFixture<> f;
  f.Open();
  // The result is false, yet the view and the window have the new size, the window has kept its x
  // position, and the plug-in was told once.
  EXPECT_FALSE(f.graphics->Resize(240, 120, 1));
  EXPECT_EQ(f.pane->Frame().w, 240);
  EXPECT_EQ(f.window->ContentBounds().h, 120);
  EXPECT_EQ(f.window->ContentBounds().x, 100);
  EXPECT_EQ(f.plug->mResizes.size(), 1u);
}
