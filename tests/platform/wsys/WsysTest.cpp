// The window-system stand-in: handler chains, virtual-time timers, draw events, the memory
// screen, scripted services and folders.
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/imaging/Png.h"
#include "platform/wsys/EventLoop.h"
#include "platform/wsys/Injector.h"
#include "platform/wsys/Paths.h"
#include "platform/wsys/Services.h"
#include "platform/wsys/Window.h"

using namespace wsys;

namespace {
// Handlers are installed for a pair of class and kind, so these two fields are enough to reach
// them.
Event MouseDownEvent() {
  Event e;
  e.eventClass = kClassMouse;
  e.kind = kMouseDown;
  return e;
}
}  // namespace

TEST(WsysHandlers, MostRecentFirstAndCallNextReachesTheOlderOnes) {
  Window w(100, 50);
  std::vector<std::string> seen;
  // This handler does not call the next one and returns kNoErr, so the chain ends here and the
  // event counts as handled.
  const HandlerRef a = w.InstallHandler({kClassMouse, kMouseDown}, [&](const NextHandler&, Event&) {
    seen.push_back("a");
    return kNoErr;
  });
  // Declared before the installation because the handler captures it by reference and reads the
  // value assigned afterwards.
  HandlerRef b = 0;
  b = w.InstallHandler({kClassMouse, kMouseDown}, [&](const NextHandler& next, Event& e) {
    seen.push_back("b");
    w.RemoveHandler(b);  // removing itself while it runs is safe
    // The rest of the chain has to stay reachable although this handler's own entry has just been
    // removed.
    return next.CallNext(e);
  });
  Event e = MouseDownEvent();
  EXPECT_EQ(w.Dispatch(e), kNoErr);
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "a"}));
  // Handler b took itself out during the first dispatch, so removing a leaves the window without
  // handlers.
  w.RemoveHandler(a);
  EXPECT_EQ(w.Dispatch(e), kEventNotHandled);  // the end of the chain: the host saw it
  // Only the second dispatch counts: in the first one handler a took the event, and nothing was
  // passed on.
  EXPECT_EQ(w.mPassedOn.size(), 1u);
}

TEST(WsysLoop, TimersFireInVirtualTimeAndMayRemoveThemselves) {
  EventLoop loop;
  int ticks = 0, once = 0;
  TimerRef t = 0;
  // The arguments are the delay before the first call and the interval between calls. The callback
  // needs its own reference to stop itself, so t is declared first and captured by reference.
  t = loop.InstallTimer(0.0, 1.0 / 60.0, [&] {
    if (++ticks == 90) loop.RemoveTimer(t);
  });
  // An interval of 0 makes a timer that fires once, here at 0.5 s.
  loop.InstallTimer(0.5, 0.0, [&] { ++once; });
  loop.RunFor(1.0);
  EXPECT_EQ(ticks, 61);  // at once, then every 1/60 s up to 1 s
  EXPECT_EQ(once, 1);
  loop.RunFor(1.0);
  // The second run could bring 60 more ticks, but the callback removes its timer at the 90th, 29
  // ticks after the first run's 61.
  EXPECT_EQ(ticks, 90);
  EXPECT_FALSE(loop.HasTimer(t));
  // The clock moves on by the full time asked for, even after the last timer is gone.
  EXPECT_DOUBLE_EQ(loop.Now(), 2.0);
}

TEST(WsysLoop, PostedWorkRunsAfterTheTimerReturned) {
  EventLoop loop;
  std::vector<std::string> order;
  // The work is posted before "timer end" is recorded, so running it at once, inside the callback,
  // would reverse the order expected below.
  loop.InstallTimer(0.0, 0.0, [&] {
    loop.PostNextTurn([&] { order.push_back("posted"); });
    order.push_back("timer end");
  });
  loop.RunFor(0.1);
  EXPECT_EQ(order, (std::vector<std::string>{"timer end", "posted"}));
}

TEST(WsysDraw, InvalidViewsGetDrawEventsAndTheScreenShowsTheImageAtEachScale) {
  for (double scale : {1.0, 2.0}) {
    Window w(40, 20, scale);
    View pane({0, 0, 40, 20});
    w.ContentView()->AddSubview(&pane);
    // The alpha is 0 on purpose: kImageNoneSkipFirst ignores that byte, and the screen has to show
    // the pixels opaque all the same.
    std::vector<std::uint32_t> px(40 * 20, kvimg::MakeWord(0, 10, 20, 30));
    px[0] = kvimg::MakeWord(0, 200, 0, 0);  // the top-left pixel
    int draws = 0;
    pane.InstallHandler({kClassControl, kControlDraw}, [&](const NextHandler&, Event& e) {
      ++draws;
      // Flipped to y up, as the editor's back end does, the image comes out the right way up.
      e.context->TranslateCTM(0, 20);
      // Together with the translation this maps y to 20 - y, so the top edge of the image lands at
      // the top of the view.
      e.context->ScaleCTM(1, -1);
      // A row is 40 pixels of 4 bytes, hence the 160.
      auto img = CreateImage(40, 20, 8, 32, 160, kImageNoneSkipFirst, px.data(), px.size() * 4);
      e.context->DrawImage({0, 0, 40, 20}, *img);
      return kNoErr;
    });
    // The result tells whether anything was drawn: the newly added pane starts out invalid, and
    // drawing it clears that state.
    EXPECT_TRUE(w.DrawInvalidViews());
    EXPECT_FALSE(w.DrawInvalidViews());  // nothing invalid any more
    EXPECT_EQ(draws, 1);
    const int s = static_cast<int>(scale);
    ASSERT_EQ(w.Screen().Width(), 40 * s);
    EXPECT_EQ(w.Screen().At(0, 0), kvimg::MakeWord(255, 200, 0, 0));
    // This is the first screen pixel of image pixel (1, 1). At scale 2 it is (2, 2), just past the
    // 2 by 2 block that the top-left pixel fills.
    EXPECT_EQ(w.Screen().At(s, s), kvimg::MakeWord(255, 10, 20, 30));
    // An image drawn upside down would show the odd pixel here, in the bottom-left corner.
    EXPECT_EQ(w.Screen().At(0, 20 * s - 1), kvimg::MakeWord(255, 10, 20, 30));
    const std::string png = testing::TempDir() + "wsys_snap.png";
    ASSERT_TRUE(w.WriteSnapshot(png));
    auto back = kvimg::LoadPng(png);
    ASSERT_TRUE(back);
    // The snapshot is written in screen pixels, so at scale 2 it is 80 wide and not 40.
    EXPECT_EQ(back->Width(), 40 * s);
  }
}

// A view made invalid in two parts is drawn once, and its drawing reaches the screen only in
// the part that holds both, which its context reports.
TEST(WsysDraw, ADrawReachesTheScreenOnlyWhereTheViewWasInvalid) {
  Window w(40, 20, 1.0);
  View pane({4, 2, 30, 16});
  w.ContentView()->AddSubview(&pane);
  const std::vector<std::uint32_t> px(30 * 16, kvimg::MakeWord(0, 10, 20, 30));
  Rect clip;
  pane.InstallHandler({kClassControl, kControlDraw}, [&](const NextHandler&, Event& e) {
    clip = e.context->ClipBoundingBox();
    // No flip is needed, as all the pixels have the same colour.
    auto img = CreateImage(30, 16, 8, 32, 120, kImageNoneSkipFirst, px.data(), px.size() * 4);
    e.context->DrawImage({0, 0, 30, 16}, *img);
    return kNoErr;
  });
  // Without this draw the whole pane would still be invalid, and the two small rectangles below
  // would not narrow the clip.
  w.DrawInvalidViews();  // the whole pane, as it was added
  // Drawn pixels have alpha 255, so after this wipe a word of 0 proves that the second draw did
  // not touch the pixel.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) w.Screen().Row(y)[x] = 0;
  // The two parts span x 3 to 8 and 10 to 12, and y 4 to 6 and 6 to 9. The rectangle that holds
  // both starts at (3, 4) and is 9 wide and 5 high; the gap between the parts is drawn too.
  pane.SetNeedsDisplayInRect({3, 4, 5, 2});
  pane.SetNeedsDisplayInRect({10, 6, 2, 3});
  ASSERT_TRUE(w.DrawInvalidViews());
  EXPECT_EQ(clip.x, 3.0);
  EXPECT_EQ(clip.y, 4.0);
  EXPECT_EQ(clip.w, 9.0);
  EXPECT_EQ(clip.h, 5.0);
  int drawn = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      // The clip is in the view's coordinates, and the screen adds the pane's origin (4, 2):
      // columns 7 to 15 and rows 6 to 10.
      const bool inside = x >= 4 + 3 && x < 4 + 12 && y >= 2 + 4 && y < 2 + 9;
      EXPECT_EQ(w.Screen().At(x, y), inside ? kvimg::MakeWord(255, 10, 20, 30) : 0u) << x << "," << y;
      drawn += inside;
    }
  // This counts the pixels expected inside, not those found on the screen, and so guards the
  // bounds written in the loop.
  EXPECT_EQ(drawn, 9 * 5);
}

// An image drawn at its size reaches the screen word for word, each made opaque, whatever
// the row's length and where in the screen's row it starts, in a small area and in one of
// several megabytes (written past the cache).
TEST(WsysDraw, AnImageAtItsSizeReachesTheScreenWordForWord) {
  struct Case {
    int left, width, height;
  };
  // Odd widths and starts leave pixels over at the ends of groups of four or eight. The large
  // cases come to about 4.4 million bytes, as 1101 * 1000 * 4 is 4,404,000.
  const Case cases[] = {{0, 1, 4},  {1, 1, 4},  {3, 1, 4},       {0, 5, 4},      {1, 5, 4},
                        {3, 37, 4}, {0, 37, 4}, {1, 1101, 1000}, {3, 1102, 1001}};
  for (const Case& c : cases) {
    // The window is larger than the pane, which starts one row down, so no image row begins at the
    // very start of the screen memory.
    Window w(c.left + c.width + 2, c.height + 2, 1.0);
    View pane({static_cast<double>(c.left), 1, static_cast<double>(c.width),
               static_cast<double>(c.height)});
    w.ContentView()->AddSubview(&pane);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(c.width) * c.height);
    // Neighbouring pixels get different words, so a row shifted by one pixel would show up. The
    // alpha argument runs from 0 to 6 and is never 255, so opacity has to come from the drawing.
    for (std::size_t i = 0; i < px.size(); ++i)
      px[i] = kvimg::MakeWord(static_cast<int>(i % 7), static_cast<int>(i),
                              static_cast<int>(i >> 8), 200);
    pane.InstallHandler({kClassControl, kControlDraw}, [&](const NextHandler&, Event& e) {
      e.context->TranslateCTM(0, c.height);
      e.context->ScaleCTM(1, -1);
      auto img = CreateImage(c.width, c.height, 8, 32, c.width * 4, kImageNoneSkipFirst, px.data(),
                             px.size() * 4);
      e.context->DrawImage({0, 0, static_cast<double>(c.width), static_cast<double>(c.height)},
                           *img);
      return kNoErr;
    });
    ASSERT_TRUE(w.DrawInvalidViews());
    // Mismatches are counted and reported once per case, since the large ones have over a million
    // pixels.
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        wrong += w.Screen().At(c.left + x, 1 + y) !=
                 (px[static_cast<std::size_t>(y) * c.width + x] | kvimg::MakeWord(255, 0, 0, 0));
    EXPECT_EQ(wrong, 0) << "at " << c.left << ", " << c.width << " x " << c.height;
  }
}

TEST(WsysDraw, ImagesWithUnknownLayoutsOrNoPixelsAreNotMade) {
  std::vector<std::uint32_t> px(4);
  // The valid call: 2 by 2 pixels, 8 bits a channel, 32 a pixel, 8 bytes a row, 16 bytes in all.
  // Each call below changes one of these arguments.
  EXPECT_TRUE(CreateImage(2, 2, 8, 32, 8, kImageNoneSkipFirst, px.data(), 16));
  EXPECT_FALSE(CreateImage(2, 2, 8, 32, 8, kImageNoneSkipFirst, nullptr, 16));
  EXPECT_FALSE(CreateImage(2, 2, 16, 32, 8, kImageNoneSkipFirst, px.data(), 16));
  EXPECT_FALSE(CreateImage(2, 2, 8, 32, 8, 2, px.data(), 16));
  // Two rows of 8 bytes need 16, so 12 would let the second row be read past its end.
  EXPECT_FALSE(CreateImage(2, 2, 8, 32, 8, kImageNoneSkipFirst, px.data(), 12));
  EXPECT_FALSE(CreateImage(0, 2, 8, 32, 8, kImageNoneSkipFirst, px.data(), 16));
}

TEST(WsysInput, InjectedPointsCrossTheTitleBarAndTheViewOrigin) {
  Window w(100, 80, 1.0, kWindowCompositingAttribute, 22);
  View pane({10, 5, 50, 50});
  w.ContentView()->AddSubview(&pane);
  Point got;
  // The handler sits on the window, not on the pane, and so sees the point in window coordinates.
  w.InstallHandler({kClassMouse, kMouseDown}, [&](const NextHandler&, Event& e) {
    got = e.windowMouse;
    return kNoErr;
  });
  // The injector takes points relative to the pane and converts them to the window's coordinates.
  Injector in(&w, &pane);
  in.MouseDown(3, 4);
  EXPECT_DOUBLE_EQ(got.x, 13);
  // The click's 4, the pane's 5 and the title bar's 22 make 31; the title bar adds nothing to x.
  EXPECT_DOUBLE_EQ(got.y, 4 + 5 + 22);
}

TEST(WsysServices, MenuAnswersFollowTheItemPathAndRefuseWhatCannotBeChosen) {
  Services s;
  Menu top(1), sub(2);
  top.AppendItem("a");
  top.AppendItem("b", Menu::kDisabled);
  top.AppendItem("sub");
  // GetItem counts from 1, so this is the entry "sub". The item holds a pointer, so the submenu
  // has to outlive its use here.
  top.GetItem(3)->submenu = &sub;
  sub.AppendItem("x");
  sub.AppendItem("y");
  // An answer is a path of indices counted from 0, while the item in the result counts from 1. {2,
  // 1} goes to "sub" and then to "y", which is item 2 of the submenu; {1} names the disabled "b",
  // the empty path dismisses the menu, and {0} chooses "a", item 1.
  s.mMenuAnswers = {{2, 1}, {1}, {}, {0}};
  MenuChoice c = s.PopUpMenuSelect(&top, {5, 6}, 1);
  EXPECT_EQ(c.menu, &sub);
  EXPECT_EQ(c.item, 2);
  EXPECT_EQ(s.PopUpMenuSelect(&top, {}, 1).menu, nullptr);  // disabled item
  EXPECT_EQ(s.PopUpMenuSelect(&top, {}, 1).menu, nullptr);  // dismissed
  EXPECT_EQ(s.PopUpMenuSelect(&top, {}, 1).item, 1);
  EXPECT_EQ(s.PopUpMenuSelect(&top, {}, 1).menu, nullptr);  // no answer left: dismissed
  // Each call is recorded, whether or not something was chosen.
  EXPECT_EQ(s.mMenus.size(), 5u);
  EXPECT_DOUBLE_EQ(s.mMenus[0].screenAt.y, 6);
}

// An open panel lists the files of its types only and chooses no folder: a scripted answer it
// could not have shown is refused, and the panel counts as cancelled.
TEST(WsysServices, AnOpenPanelRefusesWhatItCouldNotShow) {
  // The folder has to exist on disk, since its name alone does not show that it is one.
  const std::string folder = ::testing::TempDir() + "wsys_panel_" + std::to_string(getpid());
  mkdir(folder.c_str(), 0700);
  struct Case {
    bool save;
    std::vector<std::string> types;
    std::string answer;
    std::string refused;  // "": taken
  };
  // The extension is compared without regard to case and taken from the last part of the path, so
  // the .kvp of a parent folder does not count. The folder has no .kvp ending either, yet it is
  // refused as a folder, so that check wins. An empty list of types allows any file, but still no
  // folder.
  const Case cases[] = {
      {false, {"kvp"}, "/tmp/a.kvp", ""},
      {false, {"kvp"}, "/tmp/A.KVP", ""},
      {false, {"kvp"}, "/tmp/notes.txt", "/tmp/notes.txt is no .kvp file"},
      {false, {"kvp"}, "/tmp/dir.kvp/preset", "/tmp/dir.kvp/preset is no .kvp file"},
      {false, {"csv", "log"}, "/tmp/a", "/tmp/a is no .csv or .log file"},
      {false, {"kvp"}, folder, folder + " is a folder"},
      {false, {}, folder, folder + " is a folder"},
      {false, {}, "/tmp/anything.txt", ""},
      // A save panel names a new file: it takes any name.
      {true, {"csv"}, "/tmp/a.txt", ""},
  };
  for (const Case& c : cases) {
    Services s;
    s.mPanelAnswers = {c.answer};
    PanelShown panel;
    panel.save = c.save;
    panel.types = c.types;
    const std::optional<std::string> chosen = s.RunPanel(panel);
    EXPECT_EQ(chosen.has_value(), c.refused.empty()) << c.answer;
    EXPECT_EQ(s.mPanels.at(0).refused, c.refused);
    // A refused answer has been used up all the same: the panel counts as answered, though the
    // caller gets nothing.
    EXPECT_TRUE(s.mPanels.at(0).answered);
  }
  rmdir(folder.c_str());
}

TEST(WsysServices, PanelsColoursAlertsAndPagesAnswerFromTheScript) {
  Services s;
  // A nullopt is a scripted cancel. The third panel below finds no answer left and counts as
  // cancelled too.
  s.mPanelAnswers = {std::string("/tmp/a.csv"), std::nullopt};
  EXPECT_EQ(*s.RunPanel({}), "/tmp/a.csv");
  EXPECT_FALSE(s.RunPanel({}));
  EXPECT_FALSE(s.RunPanel({}));
  s.mColorAnswers = {Rgb16{1, 2, 3}};
  EXPECT_EQ(s.GetColor("p", {}).value().g, 2);
  EXPECT_FALSE(s.GetColor("p", {}));
  s.mAlertAnswers = {Services::kOtherButton};
  EXPECT_EQ(s.DisplayAlert({}), Services::kOtherButton);
  // With no answer left an alert cannot be cancelled as a panel can, so it gives its default
  // button.
  EXPECT_EQ(s.DisplayAlert({}), Services::kDefaultButton);
  EXPECT_TRUE(s.OpenURL("https://example.org/", false));
  EXPECT_FALSE(s.OpenURL("", false));
  // The refused empty address leaves no trace in the list.
  EXPECT_EQ(s.mOpenedURLs, (std::vector<std::string>{"https://example.org/"}));
}

// Gives each test a folder tree of its own and points HOME and the XDG variables into it or clears
// them, so that the results do not depend on the user's real folders. TearDown puts the
// environment back and deletes the tree.
class WsysPaths : public testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::path(testing::TempDir()) / ("wsys_paths_" + std::to_string(getpid()));
    // Process ids are reused, and a tree left by an earlier run could hold a Desktop folder that
    // changes the results.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "home");
    // Saving has to come before the first setenv or unsetenv, or TearDown would restore the test's
    // values instead of the user's.
    Save("HOME");
    Save("XDG_DATA_HOME");
    Save("XDG_DESKTOP_DIR");
    Save("XDG_CONFIG_HOME");
    setenv("HOME", (root / "home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DESKTOP_DIR");
    // The config folder is named here but not created, so a test starts without a user-dirs.dirs
    // file until it writes one.
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  }
  void TearDown() override {
    for (auto& [k, v] : saved) {
      // A variable that was not set is removed again; setting it to an empty string would leave
      // the environment different from before.
      if (v.first) setenv(k.c_str(), v.second.c_str(), 1);
      else unsetenv(k.c_str());
    }
    std::filesystem::remove_all(root);
  }
  void Save(const char* k) {
    const char* v = std::getenv(k);
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    saved.emplace_back(k, std::make_pair(v != nullptr, std::string(v ? v : "")));
  }
  std::filesystem::path root;
  // For each variable name, whether it was set and, if so, its value.
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};

TEST_F(WsysPaths, AppSupportAndDesktopFollowTheXdgRules) {
  const std::string home = (root / "home").string();
  EXPECT_EQ(AppSupportFolder(), home + "/.local/share");
  // The closing slash is dropped from the result, so callers can append "/" and a name.
  setenv("XDG_DATA_HOME", "/data/x/", 1);
  EXPECT_EQ(AppSupportFolder(), "/data/x");
  // A relative path is ignored, as the XDG rules say; a leading ~/ is the home folder.
  for (const char* relative : {"data/x", "./x", "x/../y"}) {
    setenv("XDG_DATA_HOME", relative, 1);
    EXPECT_EQ(AppSupportFolder(), home + "/.local/share") << relative;
  }
  setenv("XDG_DATA_HOME", "~/data", 1);
  EXPECT_EQ(AppSupportFolder(), home + "/data");
  // The desktop is looked up in steps, and each block below adds a stronger source: first the home
  // folder itself, then an existing Desktop folder, then the entry in user-dirs.dirs.
  EXPECT_EQ(DesktopFolder(), home);  // no desktop folder at all
  std::filesystem::create_directories(root / "home" / "Desktop");
  EXPECT_EQ(DesktopFolder(), home + "/Desktop");
  std::filesystem::create_directories(root / "config");
  std::filesystem::create_directories(root / "home" / "Bureau");
  {
    // The inner block closes the stream, which writes the text to disk before DesktopFolder reads
    // the file.
    std::ofstream f(root / "config" / "user-dirs.dirs");
    f << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n";
  }
  EXPECT_EQ(DesktopFolder(), home + "/Bureau");
  EXPECT_EQ(ExpandTilde("~/x"), home + "/x");
  EXPECT_EQ(ExpandTilde("~"), home);
  // A tilde counts only at the start of the path.
  EXPECT_EQ(ExpandTilde("/a/~b"), "/a/~b");
}

TEST_F(WsysPaths, FoldersAndParentsAreMadeForTheOwnerOnlyAndTheUmaskStays) {
  // Under this mask a folder made with the usual mode 0777 would come out as 0755, so finding 0700
  // below shows that the mode was limited on purpose.
  const mode_t before = umask(022);
  const std::string deep = (root / "a" / "b" / "c").string();
  ASSERT_TRUE(MakeFolders(deep));
  // The parents are checked too, as they were created by the same call.
  for (const char* p : {"a", "a/b", "a/b/c"}) {
    struct stat st {};
    ASSERT_EQ(stat((root / p).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  // umask can only be read by setting it: this call restores the earlier mask and returns the one
  // in force, which has to be the 022 set above.
  EXPECT_EQ(umask(before), 022u);
  EXPECT_TRUE(MakeFolders(deep));  // already there
}

TEST(WsysBundles, RegisteredBundlesWinAndOthersAreTheModuleFolder) {
  // The registration lasts beyond this call and is found by name, so it has to be taken out again
  // before the fallback can be tested.
  RegisterBundle("com.test.b", {"/res", "/mod/x.so"});
  Bundle b;
  ASSERT_TRUE(FindBundle("com.test.b", nullptr, &b));
  EXPECT_EQ(b.resourceFolder, "/res");
  UnregisterBundle("com.test.b");
  // The address of a function in the running program stands for the module: with no registration,
  // the bundle is derived from the file that contains that address.
  ASSERT_TRUE(FindBundle("com.test.b", reinterpret_cast<const void*>(&FindBundle), &b));
  // The resource folder has to be the one that holds the executable, so joining it with the file
  // name gives the full path again.
  EXPECT_EQ(b.resourceFolder + "/" + std::filesystem::path(b.executablePath).filename().string(),
            b.executablePath);
  // With neither a registration nor an address there is nothing to derive a folder from.
  EXPECT_FALSE(FindBundle("com.test.none", nullptr, &b));
}
