// The graph view in the meter's editor: its controls, gestures on the graph through the
// handler, and scrolling repaints that leave no trails.
#include <gtest/gtest.h>

#include <vector>

#include "controls/buttons/ISwitchControl_Ext.h"
#include "controls/graph/IGraphControl.h"
#include "controls/menus/IMyPopupMenu_SVG1.h"
#include "framework/graphics/IGraphics.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::Buffers;
using metertest::SetParam;
using metertest::TransportMeter;

namespace {

class GraphViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
  void SetUp() override {
    k = metertest::MakeHostedMeter();
    k->OnEditorOpened();
    k->OnEditorIdle();
    SetParam(*k, kDisplayMode, 1);
    graph = dynamic_cast<IGraphControl*>(
        k->Controller().EditorControl(k->Controller().mGraphControlIdx));
    ASSERT_NE(graph, nullptr);
  }
  std::unique_ptr<metertest::HostedMeter> k;
  IGraphControl* graph = nullptr;
};

// A graph stopped during one run follows the newest record again when the next run starts,
// as its scroll parameter says.
// Under a host's transport, with a settings root of its own.
class GraphViewTransportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

TEST_F(GraphViewTransportTest, SynchronisedStartSetsTheGraphScrollingAgain) {
  TransportMeter k;
  metertest::SetUpStereo(k);
  SetParam(k, kSync, 1);
  Buffers b(2, 480);
  k.mRunning = true;
  for (int i = 0; i < 20; ++i) k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  SetParam(k, kGraph_Scroll, 0);
  auto* graph =
      dynamic_cast<IGraphControl*>(k.Controller().EditorControl(k.Controller().mGraphControlIdx));
  ASSERT_NE(graph, nullptr);
  ASSERT_EQ(graph->mScroll, 0);
  k.mRunning = false;
  k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  k.mRunning = true;
  k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  EXPECT_EQ(k.GetParam(kGraph_Scroll)->mValue, 1.0);
  // The audio thread leaves the graph to the editor's tick.
  EXPECT_EQ(graph->mScroll, 0);
  k.OnEditorIdle();
  EXPECT_EQ(graph->mScroll, 1);
}

}  // namespace

TEST_F(GraphViewTest, ViewListHoldsItsControlsInBuildOrder) {
  const std::vector<int>& list = k->Controller().mSetupPageLists[EditorController::kGraphViewList];
  ASSERT_EQ(list.size(), 24u);
  EXPECT_EQ(list[1], k->Controller().mGraphControlIdx);
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_EQ(list[i], list[i - 1] + 1);
  IControl* distMenu = k->Controller().EditorControl(list[3]);
  IControl* timeMenu = k->Controller().EditorControl(list[4]);
  ASSERT_NE(dynamic_cast<IMyPopupMenu_SVG1*>(distMenu), nullptr);
  EXPECT_EQ(distMenu->mParamIdx, kDistribution_mode);
  EXPECT_EQ(timeMenu->mParamIdx, kGraph_Timescale);
  EXPECT_EQ(timeMenu->mTooltip, "Time scale");
  const int switchParams[] = {kGraph_IL, kGraph_SL, kGraph_ML, kGraph_LRA,
                              kGraph_PLR, kGraph_PSR, kGraph_AlertLM, kGraph_AlertPeak,
                              kGraph_AlertRange, kGraph_LoudnessTarget, kGraph_DialogPresence,
                              kGraph_Store};
  for (int s = 0; s < 12; ++s)
    EXPECT_EQ(k->Controller().EditorControl(list[11 + s])->mParamIdx, switchParams[s]) << s;
  IControl* runStop = k->Controller().EditorControl(list[23]);
  ASSERT_NE(dynamic_cast<ISwitchControl_Ext*>(runStop), nullptr);
  EXPECT_EQ(runStop->mParamIdx, kGraph_Scroll);
  EXPECT_EQ(runStop->mTooltip, "Run/stop graph");
  EXPECT_FALSE(graph->mHide);
}

TEST_F(GraphViewTest, GesturesOnTheGraphChangeTheGraphSettings) {
  long t = 0;
  metertest::FeedSine(*k, 3.0, &t);
  IMouseMod none, shift, control;
  shift.shift = true;
  control.control = true;
  const int x = (graph->mPlotRect.left + graph->mPlotRect.right) / 2;
  const int y = (graph->mPlotRect.top + graph->mPlotRect.bottom) / 2;
  SetParam(*k, kGraph_Timescale, 2);
  graph->HandleMouseWheel(x, y, &none, 1);
  EXPECT_EQ(k->Controller().SettingInt(kGraph_Timescale), 3);
  EXPECT_DOUBLE_EQ(graph->mTimeFactor, 2.0);
  SetParam(*k, kMaxVal_lm, 0.0);
  SetParam(*k, kMinVal_lm, -36.0);
  graph->HandleMouseWheel(x, y, &shift, 1);
  EXPECT_EQ(k->Controller().Setting(kMaxVal_lm), 1.0);
  EXPECT_EQ(k->Controller().Setting(kMinVal_lm), -37.0);
  EXPECT_EQ(graph->mMaxLevel, 1.0);
  graph->HandleMouseDown(x, y, &none);
  graph->HandleMouseDrag(x, y + 4, 0, 4, &none);
  graph->HandleMouseUp(x, y + 4, &none);
  EXPECT_EQ(k->Controller().Setting(kMaxVal_lm), 2.0);
  // The control-wheel stops the graph at the newest record.
  graph->HandleMouseWheel(x, y, &control, 1);
  EXPECT_EQ(k->GetParam(kGraph_Scroll)->mValue, 0.0);
  EXPECT_EQ(graph->mScroll, 0);
  EXPECT_EQ(graph->mFrozenEnd, k->GetMeter().History().Count());
}

TEST_F(GraphViewTest, ScrollingRepaintsEqualAFullRepaint) {
  // Records arrive and the graph is repainted alone, tick after tick, with the time labels
  // above it and the level labels left of it moving; the editor then equals a full repaint.
  SetParam(*k, kGraph_Timescale, 0);
  IGraphics* g = k->Editor();
  g->CreateDrawBitmaps();
  auto paint = [g] {
    IRECT area;
    if (g->NeedsRedraw(&area)) g->Draw(&area);
  };
  g->MarkAllControlsDirty(false);
  paint();
  long t = 0;
  for (int tick = 0; tick < 12; ++tick) {
    metertest::FeedSineAt(*k, 0.25, tick % 2 ? -20.0 : -30.0, &t);
    SetParam(*k, kMaxVal_lm, tick % 3 ? 0.0 : 3.0);  // the labels move too
    graph->MarkDirty(false);
    paint();
  }
  const kvimg::Bitmap* b = g->GetDrawBitmap();
  std::vector<kvimg::Pixel> incremental;
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x) incremental.push_back(b->At(x, y));
  g->MarkAllControlsDirty(false);
  IRECT all(0, 0, g->Width(), g->Height());
  g->Draw(&all);
  int differ = 0;
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x)
      differ += b->At(x, y) != incremental[static_cast<std::size_t>(y * b->Width() + x)];
  EXPECT_EQ(differ, 0);
}
