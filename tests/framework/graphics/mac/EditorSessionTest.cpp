// The host-side editor session: audio-paced ticks, script replay and the snapshot, with the
// editor opened through the host route.
#include <unistd.h>
#include <gtest/gtest.h>

#include "framework/rtas/editor/IPlugCustomUICarbon.h"
#include "platform/imaging/Png.h"
#include "platform/wsys/EditorSession.h"
#include "tests/framework/graphics/mac/MacFixture.h"

// Exercises the session that plays the host: it owns a window, turns audio frames into timer
// ticks, and replays scripted events and prepared answers. ParseScript reads a script and reports
// errors, and RunScript then carries it out on the editor view set beforehand. The main event loop
// is shared, so the tick test resets it before and after its own timer.
TEST(EditorSession, OneTickPerSixtiethOfASecondOfAudio) {
  wsys::MainEventLoop().Reset();
  wsys::EditorSession s(100, 50);
  int ticks = 0;
  wsys::MainEventLoop().InstallTimer(1.0 / 60.0, 1.0 / 60.0, [&] { ++ticks; });
  // At 48000 frames a second one tick takes 800 frames. 47616 frames make 59 ticks with 416 left
  // over; the remainder is kept, so 384 more complete the sixtieth.
  for (int i = 0; i < 93; ++i) s.AdvanceAudio(512, 48000.0);  // 47616 frames
  EXPECT_EQ(s.TicksRun(), 59);
  s.AdvanceAudio(384, 48000.0);  // exactly one second
  EXPECT_EQ(s.TicksRun(), 60);
  EXPECT_EQ(ticks, 60);
  wsys::MainEventLoop().Reset();
}

TEST(EditorSession, ScriptErrorsNameTheLine) {
  wsys::EditorSession s(10, 10);
  std::string error;
  EXPECT_TRUE(s.ParseScript("# c\n\nclick 1 2 shift\nmenu 2/0\npanel cancel\ncolor 1 2 3\n"
                            "alert other\nkey 49 x\ntext a b\ntick 3\nwheel 1 1 -2 h\n",
                            &error))
      << error;
  EXPECT_FALSE(s.ParseScript("click 1 2\nfly 3 4\n", &error));
  EXPECT_EQ(error, "line 2: unknown command fly");
  // A known command fails too when an argument is missing or, as in the next script, is not a
  // number.
  EXPECT_FALSE(s.ParseScript("click 1\n", &error));
  EXPECT_FALSE(s.ParseScript("menu 1/x\n", &error));
}

TEST(EditorSession, ReplaysEventsAndAnswersAgainstAnEditorOpenedByTheHostRoute) {
  MacFixture<> f;
  f.Add(IRECT(10, 10, 50, 40), 0);
  wsys::EditorSession session(200, 100, 2.0);
  EditorRouteState state;
  ASSERT_NE(MakeEditorView(f.plug, &state), nullptr);
  AttachHostPort(&state, session.GetWindow());
  session.SetEditorView(f.graphics->CarbonView()->GetView());
  std::string error;
  ASSERT_TRUE(session.ParseScript("alert alternate\nclick 20 20\nmove 60 60\ntick 2\n", &error));
  session.RunScript();
  EXPECT_EQ(f.log, (std::vector<std::string>{"probe down 20,20", "probe up 20,20"}));
  EXPECT_EQ(f.plug->mEvents, (std::vector<std::string>{"touch 0", "release 0"}));
  // The script's alert answer is still waiting, as nothing in the script raised an alert. The
  // alternate button of type 1 returns 7.
  EXPECT_EQ(f.graphics->ShowAlertBox("t", "c", 1), 7);
  session.AdvanceAudio(800, 48000.0);  // one tick
  const std::string png = testing::TempDir() + "session_" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(session.WriteSnapshot(png));
  auto shot = kvimg::LoadPng(png);
  ASSERT_TRUE(shot);
  // At scale 2 the 200 wide window gives 400 pixels, and pixel 40, 40 is editor point 20, 20,
  // inside the red control.
  EXPECT_EQ(shot->Width(), 400);
  EXPECT_EQ(shot->At(40, 40), kvimg::MakeWord(255, 255, 0, 0));
  // The session and its window are destroyed before the fixture, so the editor has to let go of
  // the window first.
  AttachHostPort(&state, nullptr);
}
