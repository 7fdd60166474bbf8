// The draw cycle holds the plug-in mutex, so the audio thread's control updates never meet a
// control that is being tested or drawn; it lets the mutex go while a control that draws
// without it draws, and does not draw the unchanged controls beneath such a control again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "tests/support/GfxTestPlug.h"

namespace {

// True when another thread could take the plug-in mutex right now.
bool MutexFreeForOthers(IPlugBase* plug) {
  return std::async(std::launch::async, [plug] {
           if (!plug->mPlugLock.try_lock()) return false;
           plug->mPlugLock.unlock();
           return true;
         }).get();
}

class LockProbe : public ProbeControl {
 public:
  using ProbeControl::ProbeControl;
  bool NeedsRedraw() override {
    mFreeInTest = MutexFreeForOthers(mPlug);
    return ProbeControl::NeedsRedraw();
  }
  bool Draw(IGraphics* g) override {
    mFreeInDraw = MutexFreeForOthers(mPlug);
    return ProbeControl::Draw(g);
  }
  void MarkDirty(bool pushParamToPlug) override {
    mFreeInMark = MutexFreeForOthers(mPlug);
    ProbeControl::MarkDirty(pushParamToPlug);
  }
  bool mFreeInTest = true;
  bool mFreeInDraw = true;
  bool mFreeInMark = true;
};

// A control whose drawing, once armed, waits until another thread has taken and released the
// plug-in mutex (for two seconds at most, so that a pass holding the mutex fails the test
// instead of hanging it).
class VisitedControl : public ProbeControl {
 public:
  VisitedControl(IPlugBase* plug, IRECT r, bool withoutLock)
      : ProbeControl(plug, r), mWithoutLock(withoutLock) {}
  bool DrawsWithoutPlugLock() const override { return mWithoutLock; }
  bool Draw(IGraphics* g) override {
    if (mArmed) {
      // The visitor stays with the control: a pass that holds the mutex lets it in afterwards.
      IPlugBase* plug = mPlug;
      mVisitor = std::async(std::launch::async, [plug] {
        const std::lock_guard<std::recursive_mutex> lock(plug->mPlugLock);
      });
      const bool visited =
          mVisitor.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
      (visited ? mVisited : mKeptOut) += 1;
    }
    return ProbeControl::Draw(g);
  }
  bool mWithoutLock;
  bool mArmed = false;
  int mVisited = 0;
  int mKeptOut = 0;
  std::future<void> mVisitor;
};

// The back buffer's pixels within r (all of them by default).
std::vector<kvimg::Pixel> BackBuffer(IGraphics* g, IRECT r = IRECT()) {
  const kvimg::Bitmap* b = g->GetDrawBitmap();
  if (r.Empty()) r = IRECT(0, 0, b->Width(), b->Height());
  std::vector<kvimg::Pixel> pixels;
  for (int y = r.top; y < r.bottom; ++y)
    pixels.insert(pixels.end(), b->Row(y) + r.left, b->Row(y) + r.right);
  return pixels;
}

// The back buffer within r after all controls are painted afresh.
std::vector<kvimg::Pixel> FullRepaint(EditorFixture& f, IRECT r = IRECT()) {
  f.graphics->MarkAllControlsDirty(false);
  f.graphics->Tick();
  return BackBuffer(f.graphics, r);
}

}  // namespace

TEST(EditorLockingTest, RedrawTestAndDrawHoldThePlugInMutex) {
  EditorFixture f;
  auto* c = new LockProbe(f.plug, IRECT(0, 0, 10, 10), 3);
  f.graphics->AppendControl(c);
  ASSERT_TRUE(MutexFreeForOthers(f.plug));
  ASSERT_TRUE(f.graphics->Tick());
  EXPECT_FALSE(c->mFreeInTest);
  EXPECT_FALSE(c->mFreeInDraw);
  EXPECT_TRUE(MutexFreeForOthers(f.plug));  // and releases it afterwards
}

// The window's glue marks every control when the window opens or the host asks for a redraw;
// the dirty marks are the audio thread's too.
TEST(EditorLockingTest, MarkingEveryControlHoldsThePlugInMutex) {
  EditorFixture f;
  auto* c = new LockProbe(f.plug, IRECT(0, 0, 10, 10), 3);
  f.graphics->AppendControl(c);
  f.graphics->MarkAllControlsDirty(false);
  EXPECT_FALSE(c->mFreeInMark);
  EXPECT_TRUE(MutexFreeForOthers(f.plug));
}

TEST(EditorLockingTest, AudioThreadUpdatesWhileTheEditorDraws) {
  EditorFixture f;
  ProbeControl* c = f.Add(IRECT(0, 0, 50, 50), 3);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    for (int i = 1; i <= 2000; ++i) {
      std::lock_guard<std::recursive_mutex> lock(f.plug->mPlugLock);
      f.graphics->SetParameterFromPlugAndNotify(3, (i % 100) / 100.0, true);
    }
    done.store(true);
  });
  for (int i = 0; i < 100 || !done.load(); ++i) f.graphics->Tick();
  audio.join();
  EXPECT_GT(c->mDraws, 0);
  EXPECT_DOUBLE_EQ(c->mValue, 0.0);  // the last value pushed, 2000 % 100 / 100
  EXPECT_DOUBLE_EQ(f.plug->GetParam(3)->mValue, 0.0);
}

// The graph's case: a translucent control that draws without the mutex, repainted on every
// frame over a slow control beneath it. Its frames put back the pixels beneath it instead of
// drawing that control again, so the audio thread is never kept waiting on them, and the
// picture is the one a full repaint gives (a repaint over its own last pixels would darken
// it), also after the control beneath has changed.
TEST(EditorLockingTest, FramesOfAControlDrawnWithoutTheMutexDoNotRedrawWhatLiesBeneath) {
  EditorFixture f;
  auto* beneath = new VisitedControl(f.plug, IRECT(0, 0, 200, 100), false);
  auto* graph = new VisitedControl(f.plug, IRECT(40, 20, 160, 80), true);
  graph->mColor = IColor(128, 255, 0, 0);
  beneath->mColor = IColor(255, 0, 0, 255);
  f.graphics->AppendControl(beneath);
  f.graphics->AppendControl(graph);
  ASSERT_TRUE(f.graphics->Tick());
  for (const IColor& look : {IColor(255, 0, 0, 255), IColor(255, 0, 160, 0)}) {
    if (!(beneath->mColor == look)) {
      beneath->mColor = look;
      beneath->MarkDirty(false);
      ASSERT_TRUE(f.graphics->Tick());
    }
    beneath->mArmed = graph->mArmed = true;
    const int beneathDraws = beneath->mDraws;
    for (int frame = 0; frame < 3; ++frame) {
      graph->MarkDirty(false);
      ASSERT_TRUE(f.graphics->Tick());
    }
    beneath->mArmed = graph->mArmed = false;
    EXPECT_EQ(graph->mVisited, 3);
    EXPECT_EQ(beneath->mKeptOut, 0);
    EXPECT_EQ(beneath->mDraws, beneathDraws);
    const std::vector<kvimg::Pixel> frames = BackBuffer(f.graphics);
    EXPECT_TRUE(frames == FullRepaint(f));
    graph->mVisited = 0;
  }
}

// A control beneath that changes and is painted in an area that leaves part of the graph out
// shows its new look all over the graph's next frame, as when everything beneath is drawn.
TEST(EditorLockingTest, AControlBeneathRepaintedElsewhereShowsItsNewLookUnderTheNextFrames) {
  EditorFixture f;
  f.graphics->AddBackgroundPanel(&ColorWhite);
  ProbeControl* beneath = f.Add(IRECT(20, 10, 100, 60));
  auto* graph = new VisitedControl(f.plug, IRECT(40, 20, 160, 80), true);
  graph->mColor = IColor(128, 255, 0, 0);
  f.graphics->AppendControl(graph);
  ASSERT_TRUE(f.graphics->Tick());
  graph->MarkDirty(false);
  ASSERT_TRUE(f.graphics->Tick());
  // The control beneath changes and is painted in an area that leaves most of the graph out.
  beneath->mColor = ColorBlue;
  beneath->MarkDirty(false);
  IRECT area(0, 0, 60, 60);
  f.graphics->Draw(&area);
  graph->MarkDirty(false);
  ASSERT_TRUE(f.graphics->Tick());
  const std::vector<kvimg::Pixel> frames = BackBuffer(f.graphics, graph->mRECT);
  EXPECT_TRUE(frames == FullRepaint(f, graph->mRECT));
}
