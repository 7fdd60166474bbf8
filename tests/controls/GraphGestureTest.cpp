// The history graph's gestures: which action code each sends, and how the stopped view moves.
#include <gtest/gtest.h>

#include <vector>

#include "controls/graph/IGraphControl.h"
#include "history/HistoryList.h"
#include "tests/support/ControlsTestPlug.h"

namespace {

// Records the graph's action code at every command it sends; a stop-scrolling code stops the
// graph as the handler would.
class ActionPlug : public ControlsTestPlug {
 public:
  void HandleParamChange(int paramIdx) override {
    ControlsTestPlug::HandleParamChange(paramIdx);
    if (!mGraph) return;
    mCodes.push_back(mGraph->ActionCode());
    if (mGraph->ActionCode() == IGraphControl::kActionStopScroll) mGraph->SetScroll(0);
  }
  IGraphControl* mGraph = nullptr;
  std::vector<int> mCodes;
};

struct GestureFixture {
  GestureFixture() {
    plug = new ActionPlug();
    graphics = new IGraphicsHeadless(plug, 900, 460, 60);
    plug->BindEditor(graphics);
    HistoryRecord r;
    for (int i = 0; i < 5000; ++i) history.Append(r);
    graph = new IGraphControl(plug, IRECT(360, 94, 792, 422), ControlsTestPlug::kCommand, 1.0, 0,
                              &history, nullptr, &plug->mPlugLock);
    graphics->AppendControl(graph);
    plug->mGraph = graph;
  }
  ~GestureFixture() { delete plug; }
  std::vector<int> Codes() {
    std::vector<int> c = plug->mCodes;
    plug->mCodes.clear();
    return c;
  }
  HistoryList history{10000};
  ActionPlug* plug;
  IGraphicsHeadless* graphics;
  IGraphControl* graph;
};

IMouseMod Mod(bool shift, bool control) {
  IMouseMod m;
  m.shift = shift;
  m.control = control;
  return m;
}

using Codes = std::vector<int>;

}  // namespace

TEST(GraphGestureTest, ActionCodesWhileScrolling) {
  IMouseMod none = Mod(false, false), shift = Mod(true, false);
  GestureFixture f;
  f.graph->HandleMouseWheel(500, 200, &none, 1);
  f.graph->HandleMouseWheel(500, 200, &none, -2);
  EXPECT_EQ(f.Codes(), (Codes{2, 3}));
  f.graph->HandleMouseWheel(500, 200, &shift, 1);
  f.graph->HandleMouseWheel(500, 200, &shift, -1);
  EXPECT_EQ(f.Codes(), (Codes{6, 7}));
  // A vertical drag latches vertical: down sends 4, up 5, and sideways moves nothing after.
  f.graph->HandleMouseDown(500, 200, &none);
  f.graph->HandleMouseDrag(501, 205, 1, 5, &none);
  f.graph->HandleMouseDrag(510, 200, 9, -5, &none);
  f.graph->HandleMouseUp(510, 200, &none);
  EXPECT_EQ(f.Codes(), (Codes{4, 5}));
  EXPECT_EQ(f.graph->View().Scroll(), 1);
  // Equal sizes latch nothing and send nothing.
  f.graph->HandleMouseDown(500, 200, &none);
  f.graph->HandleMouseDrag(503, 203, 3, 3, &none);
  EXPECT_TRUE(f.Codes().empty());
  // A horizontal drag stops scrolling, and the same call moves the stopped view.
  f.graph->HandleMouseDrag(507, 204, 4, 1, &none);
  EXPECT_EQ(f.Codes(), (Codes{1}));
  EXPECT_EQ(f.graph->View().Scroll(), 0);
  EXPECT_EQ(f.graph->View().ViewEnd(), 5000 - 4);
  f.graph->HandleMouseUp(507, 204, &none);
  // Outside the plot and the strip nothing is sent.
  f.graph->HandleMouseDrag(100, 50, 5, 0, &none);
  EXPECT_TRUE(f.Codes().empty());
}

TEST(GraphGestureTest, ControlWheelAndOverviewDragStopScrolling) {
  IMouseMod none = Mod(false, false), control = Mod(false, true);
  {
    GestureFixture f;
    f.graph->HandleMouseWheel(500, 200, &control, 1);
    EXPECT_EQ(f.Codes(), (Codes{1}));
    EXPECT_EQ(f.graph->View().FrozenEnd(), 5000);
  }
  {
    GestureFixture f;
    f.graph->HandleMouseDown(500, 410, &none);  // the overview strip
    EXPECT_EQ(f.Codes(), (Codes{1}));
  }
}

TEST(GraphGestureTest, StoppedViewMovesByStepsWithinItsLimits) {
  IMouseMod none = Mod(false, false), control = Mod(false, true);
  GestureFixture f;
  f.graph->SetTimeScale(7);  // factor 10: 20 records a drag pixel
  f.graph->SetScroll(0);
  ASSERT_EQ(f.graph->View().FrozenEnd(), 5000);
  struct Step {
    const char* what;
    int x, y, dX;
    bool wheel;
    int d;
    int expect;
  };
  // clang-format off
  for (const Step s : {
           Step{"plot drag right: older",   500, 200, 1, false, 0, 4980},
           Step{"plot drag left: newer",    500, 200, -1, false, 0, 5000},
           Step{"never past the newest",    500, 200, -3, false, 0, 5000},
           Step{"control-wheel back",       500, 200, 0, true, 1, 4840},
           Step{"overview drag right: newer", 500, 410, 2, false, 0, 4880},
           Step{"a long drag stops at 20",  500, 200, 400, false, 0, 20},
           Step{"control-wheel forward",    500, 200, 0, true, -1, 180},
           Step{"wheel outside the plot",   500, 410, 0, true, 3, 180},
       }) {
    // clang-format on
    if (s.wheel)
      f.graph->HandleMouseWheel(s.x, s.y, &control, s.d);
    else
      f.graph->HandleMouseDrag(s.x, s.y, s.dX, 0, &none);
    EXPECT_EQ(f.graph->View().ViewEnd(), s.expect) << s.what;
  }
  EXPECT_TRUE(f.Codes().empty());
  // Fewer records than the lowest end: the view end is the record count.
  HistoryList few(100);
  HistoryRecord r;
  for (int i = 0; i < 12; ++i) few.Append(r);
  IGraphControl overFew(f.plug, IRECT(360, 94, 792, 422), ControlsTestPlug::kCommand, 1.0, 0,
                        &few, nullptr, &f.plug->mPlugLock);
  overFew.SetTimeScale(7);
  overFew.SetScroll(0);
  overFew.HandleMouseDrag(500, 200, -1, 0, &none);
  EXPECT_EQ(overFew.View().ViewEnd(), 12);
}

TEST(GraphGestureTest, HoverOverThePlotOnlyAndLeavingClearsIt) {
  IMouseMod none;
  GestureFixture f;
  f.graph->HandleMouseOver(500, 200, &none);
  EXPECT_TRUE(f.graph->View().Hover());
  EXPECT_EQ(f.Codes(), (Codes{IGraphControl::kActionHover}));
  f.graph->HandleMouseOver(500, 410, &none);  // the overview strip is not the plot
  EXPECT_FALSE(f.graph->View().Hover());
  EXPECT_TRUE(f.Codes().empty());
  f.graph->HandleMouseOver(500, 200, &none);
  f.graph->HandleMouseOut();
  EXPECT_FALSE(f.graph->View().Hover());
  EXPECT_EQ(f.graph->View().MouseX(), -1);
  EXPECT_EQ(f.graph->View().MouseY(), -1);
}
