// The graph view in the meter's editor: its scrolling turned on again by a synchronised start
// (from the main thread, for the switch and the host too), its controls, gestures on the graph
// through the handler, and scrolling repaints that leave no trails.
#include <gtest/gtest.h>

#include <vector>

#include "controls/buttons/ISwitchControl_Ext.h"
#include "controls/graph/IGraphControl.h"
#include "controls/menus/IMyPopupMenu_SVG1.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IByteBuffer.h"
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

// Under a host's transport, with a settings root of its own.
class GraphViewTransportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

// The meter under a host transport, noting each value of the graph's scrolling the host is told
// and whether the plug-in mutex was held at that moment.
class ScrollWatchMeter : public TransportMeter {
 public:
  ScrollWatchMeter() {
    metertest::SetUpStereo(*this);
    SetParam(*this, kSync, 1);
  }
  void NotifyHostParamValue(int idx, double normalized) override {
    if (idx == kGraph_Scroll) {
      told.push_back(GetParam(idx)->mValue);
      heldWhenTold.push_back(LockHeld());
    }
    TransportMeter::NotifyHostParamValue(idx, normalized);
  }
  bool LockHeld() { return metertest::MutexHeld(mPlugLock); }
  void Blocks(int n) {
    for (int i = 0; i < n; ++i) ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  }
  // The transport stopped for a block and started again: a synchronised start.
  void StartAgain() {
    mRunning = false;
    Blocks(1);
    mRunning = true;
    Blocks(1);
  }
  void ClearTold() {
    told.clear();
    heldWhenTold.clear();
  }
  IGraphControl* Graph() {
    return dynamic_cast<IGraphControl*>(Controller().EditorControl(Controller().mGraphControlIdx));
  }
  IControl* RunStopSwitch() {
    const int idx = Controller().mSetupPageLists[EditorController::kGraphViewList][23];
    return Controller().EditorControl(idx);
  }
  // The scrolling as the parameter, the setting, the graph and the run/stop switch hold it.
  struct Shown {
    double param;
    int setting;
    int graph;
    double runStop;
    bool operator==(const Shown&) const = default;
  };
  Shown ScrollShown() {
    return {GetParam(kGraph_Scroll)->mValue, Controller().SettingInt(kGraph_Scroll),
            Graph()->View().Scroll(), RunStopSwitch()->mValue};
  }
  static constexpr Shown kRunning{1.0, 1, 1, 1.0};
  static constexpr Shown kStopped{0.0, 0, 0, 0.0};

  Buffers b{2, 480};
  std::vector<double> told;
  std::vector<bool> heldWhenTold;
};

// A graph the user stopped during one run follows the newest record again when the next run
// starts: the block leaves that to the next call on the main thread, which turns the scrolling
// on through its parameter, so that the switch and the host's control show it too.
TEST_F(GraphViewTransportTest, ASynchronisedStartTurnsTheScrollingOnAtTheNextMainThreadCall) {
  struct Case {
    const char* call;
    void (*apply)(ScrollWatchMeter& k);
    bool outsideTheMutex;  // the handler holds it while it tells the host
  };
  const Case cases[] = {
      {"the editor's tick", [](ScrollWatchMeter& k) { k.OnEditorIdle(); }, true},
      {"the host's idle", [](ScrollWatchMeter& k) { k.OnHostIdle(); }, true},
      {"a parameter change", [](ScrollWatchMeter& k) { SetParam(k, kGraph_Timescale, 3); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ScrollWatchMeter k;
    ASSERT_NE(k.Graph(), nullptr);
    ASSERT_EQ(k.RunStopSwitch()->mParamIdx, kGraph_Scroll);
    k.mRunning = true;
    k.Blocks(20);
    k.OnEditorIdle();
    k.SetParameterFromHostControl(kGraph_Scroll, 0.0);
    ASSERT_EQ(k.ScrollShown(), ScrollWatchMeter::kStopped);
    k.ClearTold();
    k.StartAgain();
    ASSERT_EQ(k.GetMeter().History().Count(), 1);
    // The audio thread writes neither the parameter nor the setting and tells the host nothing.
    EXPECT_EQ(k.ScrollShown(), ScrollWatchMeter::kStopped);
    EXPECT_TRUE(k.told.empty());
    c.apply(k);
    EXPECT_EQ(k.ScrollShown(), ScrollWatchMeter::kRunning);
    EXPECT_EQ(k.told, std::vector<double>{1.0});
    if (c.outsideTheMutex) {
      EXPECT_EQ(k.heldWhenTold, std::vector<bool>{false});
    }
    // Applied once: a later tick changes nothing.
    k.OnEditorIdle();
    EXPECT_EQ(k.told.size(), 1u);
  }
}

// A stop the user makes after a start and before the editor's tick stays: the start's request
// comes first, the user's stop after it.
TEST_F(GraphViewTransportTest, AUserStopBeforeTheTickStays) {
  struct Case {
    const char* stop;
    void (*apply)(ScrollWatchMeter& k);
  };
  const Case cases[] = {
      {"the host's control",
       [](ScrollWatchMeter& k) { k.SetParameterFromHostControl(kGraph_Scroll, 0.0); }},
      {"the run/stop switch", [](ScrollWatchMeter& k) { k.RunStopSwitch()->ApplyValueFromUser(0.0); }},
      {"the graph's control-wheel",
       [](ScrollWatchMeter& k) {
         IGraphControl* g = k.Graph();
         IMouseMod control;
         control.control = true;
         g->HandleMouseWheel((g->Layout().Plot().left + g->Layout().Plot().right) / 2,
                             (g->Layout().Plot().top + g->Layout().Plot().bottom) / 2, &control, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    ScrollWatchMeter k;
    SetParam(k, kDisplayMode, 1);
    k.mRunning = true;
    k.Blocks(20);
    k.OnEditorIdle();
    ASSERT_EQ(k.ScrollShown(), ScrollWatchMeter::kRunning);
    k.StartAgain();
    k.ClearTold();
    c.apply(k);
    k.OnEditorIdle();
    k.OnHostIdle();
    EXPECT_EQ(k.ScrollShown(), ScrollWatchMeter::kStopped);
    // What the host was told last, if anything, is the stop.
    if (!k.told.empty()) {
      EXPECT_EQ(k.told.back(), 0.0);
    }
  }
}

// A state restored after a start and before the tick keeps the scrolling it holds.
TEST_F(GraphViewTransportTest, AStateRestoredBeforeTheTickKeepsItsScrolling) {
  IByteBuffer chunk;
  {
    ScrollWatchMeter saved;
    SetParam(saved, kGraph_Scroll, 0);
    ASSERT_TRUE(saved.SaveState(&chunk));
  }
  ScrollWatchMeter k;
  k.mRunning = true;
  k.Blocks(20);
  k.OnEditorIdle();
  k.StartAgain();
  ASSERT_EQ(k.LoadState(&chunk, 0), chunk.Size());
  k.OnEditorIdle();
  const ScrollWatchMeter::Shown shown = k.ScrollShown();
  EXPECT_EQ(shown.param, 0.0);
  EXPECT_EQ(shown.setting, 0);
  EXPECT_EQ(shown.graph, 0);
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
  const int x = (graph->Layout().Plot().left + graph->Layout().Plot().right) / 2;
  const int y = (graph->Layout().Plot().top + graph->Layout().Plot().bottom) / 2;
  SetParam(*k, kGraph_Timescale, 2);
  graph->HandleMouseWheel(x, y, &none, 1);
  EXPECT_EQ(k->Controller().SettingInt(kGraph_Timescale), 3);
  EXPECT_DOUBLE_EQ(graph->Settings().TimeFactor(), 2.0);
  SetParam(*k, kMaxVal_lm, 0.0);
  SetParam(*k, kMinVal_lm, -36.0);
  graph->HandleMouseWheel(x, y, &shift, 1);
  EXPECT_EQ(k->Controller().Setting(kMaxVal_lm), 1.0);
  EXPECT_EQ(k->Controller().Setting(kMinVal_lm), -37.0);
  EXPECT_EQ(graph->Settings().Scale().Top(), 1.0);
  graph->HandleMouseDown(x, y, &none);
  graph->HandleMouseDrag(x, y + 4, 0, 4, &none);
  graph->HandleMouseUp(x, y + 4, &none);
  EXPECT_EQ(k->Controller().Setting(kMaxVal_lm), 2.0);
  // The control-wheel stops the graph at the newest record.
  graph->HandleMouseWheel(x, y, &control, 1);
  EXPECT_EQ(k->GetParam(kGraph_Scroll)->mValue, 0.0);
  EXPECT_EQ(graph->View().Scroll(), 0);
  EXPECT_EQ(graph->View().FrozenEnd(), k->GetMeter().History().Count());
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
