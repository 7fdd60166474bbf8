// The process's editor route as the host drives it: the rectangle, the view, opening in the
// host's window, closing and reopening with the controls kept; and no view for a plug-in
// whose editor is not a Mac editor.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/graphics/IGraphicsHeadless.h"
#include "framework/graphics/mac/IGraphicsMac.h"
#include "platform/wsys/EditorSession.h"
#include "platform/wsys/EventLoop.h"
#include "platform/wsys/Services.h"
#include "tests/framework/rtas/HostTestUtil.h"
#include "tests/framework/rtas/InProcess.h"
#include "tests/support/module/TestEditor.h"

namespace {

IPlugRTAS* MakeHeadlessEditorPlug() {
  auto* plug = new TestModulePlug();
  plug->BindEditor(new IGraphicsHeadless(plug, 120, 80));
  return plug;
}
IPlugRTAS* MakeNoPlug() { return nullptr; }

class ProcessEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wsys::MainEventLoop().Reset();
    wsys::SystemServices().Reset();
    module = hosttest::OpenInProcessModule();
    ASSERT_TRUE(module);
  }
  void TearDown() override {
    hosttest::SetPlugMaker(nullptr);
    module.reset();
    wsys::MainEventLoop().Reset();
    wsys::SystemServices().Reset();
  }
  std::unique_ptr<kvhost::HostInstance> Make() {
    std::string error;
    auto inst = kvhost::HostInstance::Create(*module, kvhost::InstanceOptions{}, &error);
    EXPECT_TRUE(inst) << error;
    return inst;
  }
  static kvimg::Pixel Word(const IColor& c) { return kvimg::MakeWord(c.A, c.R, c.G, c.B); }
  std::unique_ptr<kvhost::HostModule> module;
};

}  // namespace

TEST_F(ProcessEditorTest, OpensClosesAndReopensWithTheControlsKept) {
  auto inst = Make();
  ASSERT_TRUE(inst);
  int w = 0, h = 0;
  ASSERT_TRUE(inst->EditorSize(&w, &h));
  EXPECT_EQ(w, testmodule::kEditorWidth);
  EXPECT_EQ(h, testmodule::kEditorHeight);
  auto* graphics = dynamic_cast<IGraphicsMac*>(hosttest::PlugOf(*inst)->GetGUI());
  ASSERT_NE(graphics, nullptr);
  const int controls = graphics->NControls();
  ASSERT_EQ(controls, 3);  // background and two bars
  IControl* const gainBar = graphics->GetControl(1);

  wsys::EditorSession session(w, h);
  ASSERT_TRUE(inst->OpenEditor(session.GetWindow()));
  EXPECT_TRUE(graphics->IsEditorWindowOpen());
  session.Ticks(2);
  // Gain 0 dB of -60 .. 12: five sixths of the track (x 20 .. 180) is bar.
  EXPECT_EQ(session.GetWindow()->Screen().At(150, 30), Word(testmodule::kBar));
  EXPECT_EQ(session.GetWindow()->Screen().At(170, 30), Word(testmodule::kTrack));

  inst->CloseEditor();
  EXPECT_FALSE(inst->EditorOpen());
  EXPECT_FALSE(graphics->IsEditorWindowOpen());
  EXPECT_EQ(wsys::MainEventLoop().TimerCount(), 0);
  EXPECT_EQ(graphics->NControls(), controls);
  EXPECT_EQ(graphics->GetControl(1), gainBar);

  // A host change while closed shows on reopening.
  ASSERT_EQ(inst->SetControlFromText(inst->FindControl("Gain"), "-60"), hostlib::kNoErr);
  ASSERT_TRUE(inst->OpenEditor(session.GetWindow()));
  EXPECT_TRUE(graphics->IsEditorWindowOpen());
  EXPECT_EQ(graphics->NControls(), controls);
  EXPECT_EQ(graphics->GetControl(1), gainBar);
  session.Ticks(2);
  EXPECT_EQ(session.GetWindow()->Screen().At(25, 30), Word(testmodule::kTrack));
  EXPECT_EQ(session.GetWindow()->Screen().At(5, 5), Word(testmodule::kBackground));
  // A size change from the editor closes the view and asks the host to renew the window; the
  // host opens it again afterwards, outside the call.
  IPlugProcess* process = hosttest::AdapterOf(*inst);
  const long dispatches = kvhost::DispatchCount();
  EXPECT_TRUE(process->ResizeEditor(w, h, 0));
  EXPECT_FALSE(graphics->IsEditorWindowOpen());
  EXPECT_EQ(kvhost::DispatchCount(), dispatches + 1);
  ASSERT_TRUE(inst->OpenEditor(session.GetWindow()));
  EXPECT_TRUE(graphics->IsEditorWindowOpen());
  EXPECT_EQ(graphics->NControls(), controls);

  // Deleting the instance with the editor open closes it first.
  inst.reset();
  EXPECT_EQ(wsys::MainEventLoop().TimerCount(), 0);
}

// A state the host restores while the editor is open shows in its controls, as in the host's.
TEST_F(ProcessEditorTest, ARestoredStateShowsInTheOpenEditor) {
  auto inst = Make();
  ASSERT_TRUE(inst);
  int w = 0, h = 0;
  ASSERT_TRUE(inst->EditorSize(&w, &h));
  wsys::EditorSession session(w, h);
  ASSERT_TRUE(inst->OpenEditor(session.GetWindow()));
  std::vector<std::uint8_t> atZero;
  ASSERT_EQ(inst->SaveState(&atZero), hostlib::kNoErr);
  ASSERT_EQ(inst->SetControlFromText(inst->FindControl("Gain"), "-60"), hostlib::kNoErr);
  session.Ticks(2);
  ASSERT_EQ(session.GetWindow()->Screen().At(150, 30), Word(testmodule::kTrack));
  ASSERT_EQ(inst->LoadState(atZero), hostlib::kNoErr);
  session.Ticks(2);
  EXPECT_EQ(session.GetWindow()->Screen().At(150, 30), Word(testmodule::kBar));
  inst->CloseEditor();
}

TEST_F(ProcessEditorTest, NoMacEditorOrNoPlugInMeansNoView) {
  wsys::Window window(100, 100);
  for (hosttest::PlugMaker maker : {&MakeHeadlessEditorPlug, &MakeNoPlug}) {
    hosttest::SetPlugMaker(maker);
    auto inst = Make();
    ASSERT_TRUE(inst);
    int w = -1, h = -1;
    EXPECT_FALSE(inst->EditorSize(&w, &h));
    EXPECT_FALSE(inst->OpenEditor(&window));
    EXPECT_FALSE(inst->EditorOpen());
    IPlugProcess* process = hosttest::AdapterOf(*inst);
    ASSERT_NE(process, nullptr);
    IPlugProcess::EditorRect rect{1, 2, 3, 4};
    EXPECT_FALSE(process->EditorViewRect(&rect));
    EXPECT_EQ(rect.bottom, 0);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(process->MakeEditorView(), nullptr);
    EXPECT_TRUE(window.ContentView()->Subviews().empty());
  }
}
