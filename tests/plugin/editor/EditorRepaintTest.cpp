// The meter's editor as its timer repaints it: after each kind of change (readouts and bars
// under new audio, an LED, a meter colour, a readout colour, the GUI scale, the view, new
// records with the graph following, a zoom and a scroll of the graph, its colours and curves)
// the editor equals the editor painted whole, and a refresh that changes nothing paints
// nothing, whatever it marked.
#include <gtest/gtest.h>

#include <functional>

#include "controls/meters/IMeterControl.h"
#include "framework/graphics/IGraphics.h"
#include "tests/plugin/MeterTestUtil.h"
#include "tests/support/WholePaint.h"

using metertest::SetParam;
using metertest::TextIndex;

namespace {

class EditorRepaintTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
  void SetUp() override {
    k = metertest::MakeHostedMeter();
    k->OnEditorOpened();
    k->OnEditorIdle();
    g = k->Editor();
    g->CreateDrawBitmaps();
    Frames(3);
  }

  // One tick of the editor's timer: the idle refresh, then the paint of what it changed with
  // a sixtieth of a second of the tone at level before it. True when something was painted.
  bool Frame(double level = -23.0) {
    const int records = k->GetMeter().History().Count();
    metertest::FeedSineAt(*k, 1.0 / 60.0, level, &t);
    newRecord = k->GetMeter().History().Count() != records;
    k->OnEditorIdle();
    g = k->Editor();
    IRECT area;
    if (!g->NeedsRedraw(&area)) return false;
    g->Draw(&area);
    return true;
  }
  // n ticks and then as many as it takes to end on one that brought no history record: the
  // editor shows what its last refresh took from the meter, and a record may come between two
  // of the meter's refresh requests, while a whole paint reads the graph's lists as they are.
  void Frames(int n, double level = -23.0) {
    for (int i = 0; i < n || newRecord; ++i) Frame(level);
  }

  // Ticks until one that brought a history record (Frames then goes on to the next that
  // brought none).
  void FramesToANewRecord(double level) {
    for (int i = 0; i < 120; ++i) {
      Frame(level);
      if (newRecord) return;
    }
    FAIL() << "no history record in two seconds";
  }
  // One wheel notch over the middle of the graph's plot (with the control key: a scroll).
  void Wheel(bool control, int notches) {
    const IControl* graph = k->Controller().EditorControl(k->Controller().mGraphControlIdx);
    ASSERT_NE(graph, nullptr);
    const IRECT& r = graph->mRECT;
    IMouseMod mod;
    mod.control = control;
    g->HandleMouseWheel((r.left + r.right) / 2, (r.top + r.bottom) / 2, &mod, notches);
  }

  IMeterControl* Bar(int slot) const {
    return dynamic_cast<IMeterControl*>(
        k->Controller().EditorControl(k->Controller().mControlIdx.mMeterControlIdx[slot]));
  }

  std::unique_ptr<metertest::HostedMeter> k;
  IGraphics* g = nullptr;
  long t = 0;
  bool newRecord = false;
};

TEST_F(EditorRepaintTest, EachKindOfChangeRepaintsAsAWholePaint) {
  struct Case {
    const char* what;
    std::function<void(EditorRepaintTest&)> change;
    double level;  // of the tone while the change is painted
  };
  auto set = [](int idx, double value) {
    return [idx, value](EditorRepaintTest& f) { SetParam(*f.k, idx, value); };
  };
  const Case cases[] = {
      {"readouts and bars rise", [](EditorRepaintTest&) {}, -12.0},
      {"readouts and bars fall", [](EditorRepaintTest&) {}, -40.0},
      {"an LED lights",
       [](EditorRepaintTest& f) {
         SetParam(*f.k, kSL_Max_Level, -30.0);
         SetParam(*f.k, kSL_Max_Mode, TextIndex(kSL_Max_Mode, "Auto"));
       },
       -20.0},
      {"a meter colour", set(kColor_MeterSplit4_lmc, 0x30C060), -20.0},
      {"a readout colour", set(kColor_Text_ILc, 0xE0A020), -20.0},
      {"the GUI scale", set(kGUIScale, TextIndex(kGUIScale, "150%")), -25.0},
      {"the graph view", set(kDisplayMode, 1), -25.0},
      {"a new record with the graph following",
       [](EditorRepaintTest& f) { f.FramesToANewRecord(-15.0); }, -15.0},
      {"a zoom of the graph's time", [](EditorRepaintTest& f) { f.Wheel(false, 1); }, -22.0},
      {"a scroll: the graph stops", [](EditorRepaintTest& f) { f.Wheel(true, 1); }, -22.0},
      {"a scroll back in time", [](EditorRepaintTest& f) { f.Wheel(true, 1); }, -30.0},
      {"a zone colour in the graph", set(kColor_MeterSplit2_lmc, 0x20E0E0), -30.0},
      {"a curve shown", set(kGraph_SL, 1), -26.0},
      {"the graph at 300 %", set(kGUIScale, TextIndex(kGUIScale, "300%")), -20.0},
      {"the meter view again", set(kDisplayMode, 0), -18.0},
      {"the meter view at 50 %", set(kGUIScale, TextIndex(kGUIScale, "50%")), -14.0},
  };
  for (const Case& c : cases) {
    c.change(*this);
    Frames(8, c.level);
    EXPECT_EQ(painttest::PixelsAWholePaintChanges(g), 0) << c.what;
    Frames(2, c.level);  // and on from the whole paint
    EXPECT_EQ(painttest::PixelsAWholePaintChanges(g), 0) << c.what << ", after a whole paint";
  }
}

// A steady tone: only the time readout moves, so only its part of the editor is painted; the
// bars the refresh marks again and again keep their looks and are not painted.
TEST_F(EditorRepaintTest, UnderASteadyToneOnlyTheTimeIsRepainted) {
  Frames(300, -20.0);  // five seconds: the short-term window and the peaks have settled
  const ControlIndices& c = k->Controller().mControlIdx;
  const IRECT time = k->Controller().EditorControl(c.mTimeValueControlIdx)->mRECT;
  IRECT painted;
  int marked = 0;
  for (int i = 0; i < 30; ++i) {
    metertest::FeedSineAt(*k, 1.0 / 60.0, -20.0, &t);
    k->OnEditorIdle();
    marked += Bar(ControlIndices::kSLMeter)->NeedsRedraw();
    IRECT area;
    if (g->NeedsRedraw(&area)) {
      painted = painted.Union(area);
      g->Draw(&area);
    }
  }
  EXPECT_GT(marked, 5) << "the refresh marks the bars";
  EXPECT_FALSE(painted.Empty()) << "the time moved on";
  EXPECT_TRUE(painted.Intersects(time));
  EXPECT_LE(painted.W() * painted.H(), 2 * time.W() * time.H());
  for (int slot : {ControlIndices::kSLMeter, ControlIndices::kMLMeter, ControlIndices::kFirstPeakMeter})
    EXPECT_FALSE(painted.Intersects(Bar(slot)->mRECT)) << slot;
}

// The graph view under a steady tone: the refresh marks the graph at every tick, but it is
// painted only at a tick that shows it a new record; between two records it keeps its pixels.
TEST_F(EditorRepaintTest, TheGraphIsPaintedOnlyWhenItShowsANewRecord) {
  SetParam(*k, kDisplayMode, 1);
  Frames(120, -20.0);
  const IControl* graph = k->Controller().EditorControl(k->Controller().mGraphControlIdx);
  ASSERT_NE(graph, nullptr);
  int shown = k->GetMeter().History().Count();
  int paintsWithRecord = 0, paintsWithout = 0, records = 0;
  for (int i = 0; i < 60; ++i) {
    metertest::FeedSineAt(*k, 1.0 / 60.0, -20.0, &t);
    k->OnEditorIdle();
    IRECT area;
    const bool marked = const_cast<IControl*>(graph)->NeedsRedraw();
    if (!g->NeedsRedraw(&area)) continue;
    const bool graphPainted = area.Intersects(graph->mRECT);
    const int count = k->GetMeter().History().Count();
    // A tick the refresh marked the graph in and that brought records since its last paint.
    const bool newRecord = marked && count != shown;
    if (graphPainted) {
      newRecord ? ++paintsWithRecord : ++paintsWithout;
      shown = count;
    }
    records += newRecord;
    g->Draw(&area);
  }
  EXPECT_GE(records, 5);
  EXPECT_EQ(paintsWithRecord, records);
  EXPECT_EQ(paintsWithout, 0);
}

}  // namespace
