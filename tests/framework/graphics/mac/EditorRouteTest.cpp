// The host route: rectangle, container view, port attach and detach, and the window renewal
// after a size change.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/rtas/editor/IPlugCustomUICarbon.h"
#include "tests/framework/graphics/mac/MacFixture.h"

namespace {
// Follows the calls a host makes to show the editor: ask for its rectangle, make the container
// view, attach a window as the port, and detach it by attaching null. One EditorRouteState carries
// the custom UI and the view from call to call, so a sequence must keep using the same one. The
// plug-in counts openings and records rebuilds. For the resize, a dispatch function copies the
// renewal record into file-level variables that the test reads afterwards.
class RoutePlug : public GfxTestPlug {
 public:
  void OnEditorOpened() override { ++mOpened; }
  void RebuildGUI(int mode) override { mRebuilds.push_back(mode); }
  int mOpened = 0;
  std::vector<int> mRebuilds;
};

std::vector<std::uint8_t> gDispatched;
long gToken = -1;
long RecordDispatch(long token, void* data) {
  gToken = token;
  const auto* p = static_cast<const std::uint8_t*>(data);
  // The bytes are copied during the call, so the test does not depend on the record outliving it.
  gDispatched.assign(p, p + kWindowRenewalBytes);
  return 0;
}
}  // namespace

TEST(EditorRoute, OpenCloseAndReopenThroughTheHostPort) {
  MacFixture<RoutePlug> f;
  f.Add(IRECT(10, 10, 50, 40), 0);
  EditorRouteState state;
  // Starting from -1 shows that the zeros for top and left were really written.
  short t = -1, l = -1, b = -1, r = -1;
  ASSERT_TRUE(EditorViewRect(f.plug, &state, &t, &l, &b, &r));
  EXPECT_EQ(t, 0);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(b, 100);
  EXPECT_EQ(r, 200);
  CNoResourceView* view = MakeEditorView(f.plug, &state);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->mWidth, 200);
  ASSERT_NE(state.digiView, nullptr);
  EXPECT_EQ(state.digiView->mGlue, state.customUI.get());

  const int n = f.graphics->NControls();
  AttachHostPort(&state, f.window.get());
  EXPECT_TRUE(f.graphics->IsEditorWindowOpen());
  EXPECT_EQ(f.plug->mOpened, 1);
  f.Ticks(1);
  EXPECT_EQ(f.window->Screen().At(20, 20), kvimg::MakeWord(255, 255, 0, 0));
  f.Ticks(1);
  // Control 0 is the background panel, so the probe is control 1. It must be clean here for the
  // repaint below to prove anything.
  EXPECT_FALSE(f.graphics->GetControl(1)->NeedsRedraw());
  state.digiView->DrawContents(0, 0, 10, 10);  // the host's repaint marks every control dirty
  EXPECT_TRUE(f.graphics->GetControl(1)->NeedsRedraw());

  // A null port closes the view but leaves the editor and its controls alone, so the next attach
  // opens the same editor and reports a second opening.
  AttachHostPort(&state, nullptr);
  EXPECT_FALSE(f.graphics->IsEditorWindowOpen());
  EXPECT_EQ(wsys::MainEventLoop().TimerCount(), 0);
  EXPECT_EQ(f.graphics->NControls(), n);
  AttachHostPort(&state, f.window.get());
  EXPECT_TRUE(f.graphics->IsEditorWindowOpen());
  EXPECT_EQ(f.plug->mOpened, 2);
  EXPECT_EQ(f.graphics->NControls(), n);
}

TEST(EditorRoute, NoEditorNoViewAndNoRectangle) {
  GfxTestPlug plug;
  EditorRouteState state;
  short b = -1;
  // No editor is bound. Null outputs are accepted, and the one given is set to 0 although the call
  // fails.
  EXPECT_FALSE(EditorViewRect(&plug, &state, nullptr, nullptr, &b, nullptr));
  EXPECT_EQ(b, 0);
  EXPECT_EQ(MakeEditorView(&plug, &state), nullptr);
  EXPECT_EQ(MakeEditorView(nullptr, &state), nullptr);
}

TEST(EditorRoute, ResizeClosesRebuildsAndSendsAFullyFilledRenewalRecord) {
  MacFixture<RoutePlug> f;
  EditorRouteState state;
  MakeEditorView(f.plug, &state);
  AttachHostPort(&state, f.window.get());
  ASSERT_TRUE(ResizeEditorRoute(&state, f.plug, 2, 0x11223344u, &RecordDispatch));
  EXPECT_FALSE(f.graphics->IsEditorWindowOpen());
  EXPECT_EQ(f.plug->mRebuilds, (std::vector<int>{2}));
  EXPECT_EQ(gToken, 1);
  ASSERT_EQ(gDispatched.size(), kWindowRenewalBytes);
  std::uint32_t w[9];
  std::memcpy(w, gDispatched.data(), sizeof w);
  // The value passed to ResizeEditorRoute appears twice, as the first and the sixth word.
  const std::uint32_t expect[9] = {0x11223344u, 0x53455456u, 0x574E5253u, 0x4447444Eu,
                                   0x50726F63u, 0x11223344u, 0, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(w[i], expect[i]) << i;
  // After nine words, 36 bytes, comes a 16-bit value and then two bytes that must be zero, so that
  // no leftover memory is sent.
  std::uint16_t tail;
  std::memcpy(&tail, gDispatched.data() + 36, 2);
  EXPECT_EQ(tail, 38);
  EXPECT_EQ(gDispatched[38], 0);
  EXPECT_EQ(gDispatched[39], 0);
}
