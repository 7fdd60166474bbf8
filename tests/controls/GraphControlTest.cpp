// The history graph's drawing pass: it keeps both history lists for the whole walk, so an
// emptying asked for meanwhile waits until the pass is over, and it draws without the plug-in
// mutex, so the audio thread never waits for the drawing.
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "controls/graph/IGraphControl.h"
#include "history/HistoryList.h"
#include "tests/support/ControlsTestPlug.h"

namespace {

// Whether a thread other than the caller can take the mutex right now.
bool OtherThreadCanLock(std::recursive_mutex* m) {
  return std::async(std::launch::async, [m] {
           if (!m->try_lock()) return false;
           m->unlock();
           return true;
         }).get();
}

// A graph that records, from inside its drawing, what the pass holds; it may also empty the
// running list there through the list's owner (the graph reads it only), as the audio thread's
// reset would.
class ProbeGraph : public IGraphControl {
 public:
  using IGraphControl::IGraphControl;

  bool DrawGraph(IGraphics* graphics) override {
    ++mPasses;
    mHistoryKept = mHistoryList && mHistoryList->IsKept();
    mMemoryKept = mMemoryList && mMemoryList->IsKept();
    mOthersLocked = mPlugMutex && !OtherThreadCanLock(mPlugMutex);
    if (mClearInside) {
      mClearInside->Clear();
      mCountAfterClear = mHistoryList->Count();
      mKeptAfterClear = mFrame.history.Count();
    }
    return IGraphControl::DrawGraph(graphics);
  }

  int mPasses = 0;
  bool mHistoryKept = false;
  bool mMemoryKept = false;
  bool mOthersLocked = false;
  // The owner's running list, emptied from inside the drawing; null: left alone.
  HistoryList* mClearInside = nullptr;
  int mCountAfterClear = -1;
  int mKeptAfterClear = -1;  // the records the pass reads after the emptying
};

HistoryRecord RecordAt(double shortTerm) {
  HistoryRecord r;
  r.shortTerm = shortTerm;
  return r;
}

}  // namespace

TEST(GraphControlTest, DrawKeepsBothListsWithoutHoldingTheMutexAndReleasesThem) {
  ControlsFixture f;
  HistoryList history(1000), memory(1000);
  for (int i = 0; i < 50; ++i) {
    history.Append(RecordAt(-40.0 + i * 0.5));
    memory.Append(RecordAt(-30.0));
  }
  auto* graph = f.Add(new ProbeGraph(f.plug, IRECT(10, 10, 390, 190), 226, 1.0, 0, &history,
                                     &memory, &f.plug->mPlugLock));
  ASSERT_TRUE(graph->Draw(f.graphics));
  EXPECT_EQ(graph->mPasses, 1);
  EXPECT_TRUE(graph->mHistoryKept);
  EXPECT_TRUE(graph->mMemoryKept);
  EXPECT_FALSE(graph->mOthersLocked);
  EXPECT_FALSE(history.IsKept());
  EXPECT_FALSE(memory.IsKept());
  EXPECT_TRUE(OtherThreadCanLock(&f.plug->mPlugLock));
  EXPECT_EQ(history.Count(), 50);
}

TEST(GraphControlTest, AnEmptyingDuringTheWalkEmptiesTheListAndThePassDrawsWhatItKept) {
  ControlsFixture f;
  HistoryList history(1000), memory(1000);
  for (int i = 0; i < 20; ++i) {
    history.Append(RecordAt(-20.0));
    memory.Append(RecordAt(-25.0));
  }
  auto* graph = f.Add(new ProbeGraph(f.plug, IRECT(10, 10, 390, 190), 226, 1.0, 0, &history,
                                     &memory, &f.plug->mPlugLock));
  graph->mClearInside = &history;
  f.PaintAll();  // the editor's own pass, which lets go of the mutex while the graph draws
  EXPECT_EQ(graph->mPasses, 1);
  EXPECT_FALSE(graph->mOthersLocked);
  EXPECT_EQ(graph->mCountAfterClear, 0);   // empty at once for every reader
  EXPECT_EQ(graph->mKeptAfterClear, 20);  // but the pass reads the records it kept
  EXPECT_EQ(history.Count(), 0);
  EXPECT_FALSE(history.IsKept());         // and lets them go when it ends
  EXPECT_EQ(memory.Count(), 20);
  EXPECT_TRUE(OtherThreadCanLock(&f.plug->mPlugLock));
}

TEST(GraphControlTest, WithoutMemoryOrListsTheGraphStillDraws) {
  ControlsFixture f;
  HistoryList history(100);
  history.Append(RecordAt(-10.0));
  auto* graph = f.Add(new ProbeGraph(f.plug, IRECT(10, 10, 200, 100), 226, 1.0, 0, &history,
                                     nullptr, &f.plug->mPlugLock));
  EXPECT_TRUE(graph->Draw(f.graphics));
  EXPECT_TRUE(graph->mHistoryKept);
  EXPECT_FALSE(history.IsKept());
  ProbeGraph bare(nullptr, IRECT(0, 0, 50, 50), 226, 1.0, 0);
  EXPECT_TRUE(bare.Draw(f.graphics));
  EXPECT_TRUE(bare.Draw(nullptr));
}

TEST(GraphControlTest, HoverFollowsTheMouseAndAsksForARefresh) {
  ControlsFixture f;
  HistoryList history(100);
  auto* graph = f.Add(new IGraphControl(f.plug, IRECT(100, 10, 300, 190), ControlsTestPlug::kCommand,
                                        1.0, 0, &history));
  IMouseMod mod;
  graph->HandleMouseOver(150, 50, &mod);
  EXPECT_TRUE(graph->mHover);
  ASSERT_EQ(f.plug->mChanges.size(), 1u);
  EXPECT_EQ(f.plug->mChanges[0].idx, ControlsTestPlug::kCommand);
  EXPECT_EQ(graph->mActionCode, 0);  // only set while the command is handled
  graph->HandleMouseOut();
  EXPECT_FALSE(graph->mHover);
  EXPECT_EQ(graph->mMouseX, -1);
}
