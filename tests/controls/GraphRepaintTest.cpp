// The history graph repainted as the editor repaints it, frame after frame, gives the picture a
// graph made anew and painted once in the same state gives, pixel for pixel: after new records
// while it follows the newest one, after the stopped view moved, after a zoom and after a
// change of its settings, at 100 % and 300 % GUI scale, and with records narrower than a pixel;
// and the picture is the same whether its layers are drawn on one core or on several.
#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/graph/IGraphControl.h"
#include "controls/kit/ControlRect.h"
#include "framework/graphics/IPanelControl.h"
#include "history/HistoryList.h"
#include "tests/support/ControlsTestPlug.h"

namespace {

// Record i of a history whose levels, ratios, flags and markers keep changing.
HistoryRecord Varied(int i) {
  HistoryRecord r;
  r.timerHours = i / 36000;
  r.timerMinutes = (i / 600) % 60;
  r.timerSeconds = (i / 10) % 60;
  r.timerTenths = i % 10;
  r.shortTerm = -30.0 + 10.0 * std::sin(i / 97.0) + 4.0 * std::sin(i * 1.7);
  r.momentary = r.shortTerm + 3.0 * std::sin(i / 5.0);
  r.integrated = r.integratedLevelGated = -24.0 + std::sin(i / 3000.0);
  r.rangeLow = r.shortTerm - 4.0;
  r.rangeHigh = r.shortTerm + 3.0;
  r.plr = 12.0 + 5.0 * std::sin(i / 50.0);
  r.psr = 8.0 + 3.0 * std::sin(i / 31.0);
  r.peakMode = (i / 300) % 3 == 2 ? 0 : 1;
  r.alertFlags[5] = (i / 7) % 5 == 0;    // SL Max
  r.alertFlags[4] = (i / 300) % 2 == 0;  // SL Min
  r.alertFlags[8] = i % 53 == 0;         // true peak
  r.marked = i % 1709 == 3;
  r.dialogPresent = (i / 900) % 2;
  if (i % 777 == 5) r.shortTerm = std::nan("");
  return r;
}

// An editor of the graph view's size at a GUI scale, with a panel beneath its graphs.
struct Editor {
  explicit Editor(double scale)
      : scale(scale), f(static_cast<int>(900 * scale), static_cast<int>(460 * scale)) {
    const IColor panel(255, 30, 40, 50);
    f.graphics->AppendControl(new IPanelControl(
        f.plug, kvctl::ResizeRuleOf(IRECT(0, 0, f.graphics->Width(), f.graphics->Height())),
        panel));
  }
  const kvimg::Bitmap& Picture() const { return *f.graphics->GetDrawBitmap(); }
  double scale;
  ControlsFixture f;
};

// How a scene's memory differs from its history: its short-term level `offset` dB from the
// history's, and kept of the first two thirds of the records or of every one.
struct MemoryOfScene {
  double offset = -6.0;
  bool ofEvery = false;
};

// A graph made anew in an editor, over lists of its own, with every curve, band, tick and line
// shown, a distribution and a memory.
struct Scene {
  Scene(Editor& editor, int records, int timescale, MemoryOfScene memoryOf = {})
      : e(editor), memoryOf(memoryOf) {
    for (int i = 0; i < records; ++i) Append(i, records);
    graph =
        e.f.Add(new IGraphControl(e.f.plug, IRECT(360, 94, 792, 422), ControlsTestPlug::kCommand,
                                  1.0, 0, &history, &memory, &e.f.plug->mPlugLock));
    if (e.scale != 1.0) graph->Rescale(e.scale, e.scale);
    graph->SetScale(0.0, 0.0, -60.0, -23.0, 12.0, 12.0, 0);
    graph->SetTimeScale(timescale);
    graph->SetDistributionMode(2);
    for (int c = 0; c < static_cast<int>(GraphCurve::kCount); ++c)
      graph->ShowCurve(static_cast<GraphCurve>(c), 1);
  }
  void Append(int i, int records) {
    history.Append(Varied(i));
    if (memoryOf.ofEvery || i < records * 2 / 3) {
      HistoryRecord m = Varied(i);
      m.shortTerm += memoryOf.offset;
      memory.Append(m);
    }
  }
  // A frame as the editor paints it: the refresh marks the graph, the dirty area is painted.
  void Frame() {
    graph->MarkDirty(false);
    IRECT area;
    if (e.f.graphics->NeedsRedraw(&area)) e.f.graphics->Draw(&area);
  }

  Editor& e;
  MemoryOfScene memoryOf;
  HistoryList history{8000};
  HistoryList memory{8000};
  IGraphControl* graph = nullptr;  // the editor's
};

// "the same" when two pictures of one size are the same pixel for pixel, else where they
// differ first.
std::string Difference(const kvimg::Bitmap& a, const kvimg::Bitmap& b) {
  for (int y = 0; y < a.Height(); ++y) {
    if (std::memcmp(a.Row(y), b.Row(y),
                    sizeof(kvimg::Pixel) * static_cast<std::size_t>(a.Width())) == 0)
      continue;
    for (int x = 0; x < a.Width(); ++x)
      if (a.At(x, y) != b.At(x, y))
        return "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  }
  return "the same";
}

// A change of the graph's state; the records the scene holds are given (it may append more).
using Change = std::function<void(Scene&)>;

// Applies the changes one by one to a scene painted frame after frame, and after each compares
// its picture with that of a graph made anew in another editor, given every change so far and
// painted once (the graphs made before it there hidden).
void ExpectRepaintsAsFresh(double scale, int records, int timescale,
                           const std::vector<std::pair<std::string, Change>>& changes,
                           MemoryOfScene memoryOf = {}) {
  Editor repaintedEditor(scale), freshEditor(scale);
  Scene repainted(repaintedEditor, records, timescale, memoryOf);
  repaintedEditor.f.PaintAll();
  std::vector<std::unique_ptr<Scene>> fresh;
  for (std::size_t k = 0; k < changes.size(); ++k) {
    changes[k].second(repainted);
    repainted.Frame();
    if (!fresh.empty()) fresh.back()->graph->SetHidden(true);
    fresh.push_back(std::make_unique<Scene>(freshEditor, records, timescale, memoryOf));
    for (std::size_t j = 0; j <= k; ++j) changes[j].second(*fresh.back());
    freshEditor.f.PaintAll();
    EXPECT_EQ(Difference(repaintedEditor.Picture(), freshEditor.Picture()), "the same")
        << changes[k].first << " at " << scale * 100 << " %";
  }
}

// Records [from, to) appended in one change.
std::pair<std::string, Change> Records(int from, int to, int records) {
  return {"records " + std::to_string(from) + " to " + std::to_string(to - 1), [=](Scene& s) {
            for (int i = from; i < to; ++i) s.Append(i, records);
          }};
}

}  // namespace

TEST(GraphRepaintTest, NewRecordsWhileFollowing) {
  for (const double scale : {1.0, 3.0}) {
    // 30 s: the window moves at every record.
    ExpectRepaintsAsFresh(scale, 3000, 2, {Records(3000, 3001, 3000), Records(3001, 3002, 3000)});
    // 5 min: the window moves at every tenth record and stays in between.
    ExpectRepaintsAsFresh(scale, 3000, 7,
                          {Records(3000, 3001, 3000), Records(3001, 3009, 3000),
                           Records(3009, 3010, 3000), Records(3010, 3011, 3000)});
  }
}

TEST(GraphRepaintTest, NewRecordsWhileFollowingWithoutBands) {
  // No band shown: the curves alone are composited, over the last composite cleared where they
  // do not write. The memory curve, kept of every record, runs high above the others, so that a
  // strip of columns holds rows no curve inks between them; whole windows of new records move
  // every curve elsewhere.
  const std::pair<std::string, Change> bandsOff = {"no bands", [](Scene& s) {
                                                     for (GraphCurve c :
                                                          {GraphCurve::kLRA,
                                                           GraphCurve::kDialogPresence,
                                                           GraphCurve::kPLR, GraphCurve::kPSR})
                                                       s.graph->ShowCurve(c, 0);
                                                   }};
  for (const double scale : {1.0, 3.0})
    ExpectRepaintsAsFresh(scale, 4500, 2,
                          {bandsOff, Records(4500, 4800, 6000), Records(4800, 4801, 6000),
                           Records(4801, 5100, 6000), Records(5100, 5101, 6000)},
                          MemoryOfScene{24.0, true});
}

TEST(GraphRepaintTest, RecordsNarrowerThanAPixel) {
  // A 10 min span: twenty records to a segment and a dozen or more to a pixel column.
  for (const double scale : {1.0, 3.0})
    ExpectRepaintsAsFresh(scale, 7000, 8,
                          {Records(7000, 7001, 7000), Records(7001, 7019, 7000),
                           Records(7019, 7020, 7000), Records(7020, 7045, 7000)});
}

TEST(GraphRepaintTest, AScrollAZoomAndSettings) {
  const IColor zones[IGraphControl::kNumZones] = {ColorRed, ColorGreen, ColorBlue, ColorWhite,
                                                  ColorBlack};
  const double splits[IGraphControl::kNumSplits] = {-10.0, -20.0, -30.0, -40.0};
  const std::vector<std::pair<std::string, Change>> changes = {
      {"stopped", [](Scene& s) { s.graph->SetScroll(0); }},
      {"moved back a record", [](Scene& s) { s.graph->MoveView(-1); }},
      {"moved back far", [](Scene& s) { s.graph->MoveView(-1234); }},
      {"moved forward", [](Scene& s) { s.graph->MoveView(77); }},
      Records(6000, 6001, 6000),
      {"zoomed out", [](Scene& s) { s.graph->SetTimeScale(9); }},
      {"zoomed in", [](Scene& s) { s.graph->SetTimeScale(3); }},
      {"the readout at the pointer",
       [](Scene& s) {
         IMouseMod mod;
         const IRECT& plot = s.graph->Layout().Plot();
         s.graph->HandleMouseUp((plot.left + 2 * plot.right) / 3, (plot.top + plot.bottom) / 2,
                                &mod);
       }},
      {"the memory curve and the PLR band off",
       [](Scene& s) {
         s.graph->ShowCurve(GraphCurve::kMemory, 0);
         s.graph->ShowCurve(GraphCurve::kPLR, 0);
       }},
      {"another scale", [](Scene& s) { s.graph->SetScale(0.0, -6.0, -48.0, -23.0, 9.0, 6.0, 1); }},
      {"other colours",
       [&](Scene& s) { s.graph->SetZones(zones, splits, s.graph->Settings().LineColours()); }},
      {"another distribution", [](Scene& s) { s.graph->SetDistributionMode(5); }},
      {"following again", [](Scene& s) { s.graph->SetScroll(1); }},
  };
  ExpectRepaintsAsFresh(1.0, 6000, 5, changes);
  // At 300 % a scroll, a record while stopped, a zoom and a setting.
  ExpectRepaintsAsFresh(3.0, 6000, 5,
                        {changes[0], changes[2], changes[4], changes[5], changes[9], changes[12]});
}

TEST(GraphRepaintTest, OnePictureWhateverTheCoresTheWorkersHave) {
  // On a single core the graph runs its layer jobs on the editor's thread alone, with workers
  // on several threads at once. Both give the same pixels.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one core: no workers to compare with";
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  for (const double scale : {1.0, 3.0}) {
    Editor alone(scale), withWorkers(scale);
    Scene a(alone, 4000, 7), b(withWorkers, 4000, 7);
    auto paintBoth = [&](const char* what) {
      std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        alone.f.PaintAll();
      }).join();
      withWorkers.f.PaintAll();
      EXPECT_EQ(Difference(alone.Picture(), withWorkers.Picture()), "the same")
          << what << " at " << scale * 100 << " %";
    };
    paintBoth("a fresh paint");
    for (Scene* s : {&a, &b})
      for (int i = 4000; i < 4010; ++i) s->Append(i, 4000);
    paintBoth("the window moved");
    for (Scene* s : {&a, &b}) s->graph->SetScale(0.0, -12.0, -42.0, -23.0, 9.0, 6.0, 0);
    paintBoth("another scale");
  }
}
