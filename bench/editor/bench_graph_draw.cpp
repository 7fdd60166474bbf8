// The graph view with a full day of history (864000 records): one frame of the graph (the graph
// and what lies under it repainted) with a one-hour and a 24-hour span in view, at 100 % and
// 300 %, both a frame whose window did not move since the last one (most frames: the window
// moves once a step, 12 s at the one-hour span) and one whose window moved, their CPU time that
// of every thread (the graph's layer workers among them: run on one core with taskset, the time
// of the frame); and the longest wait of a simulated audio thread for the plug-in mutex while
// the graph is drawn at 60 frames per second.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

#include "bench/support/DayOfRecords.h"
#include "controls/graph/IGraphControl.h"
#include "framework/graphics/IGraphics.h"
#include "tests/plugin/MeterTestUtil.h"

namespace {

using kvbench::kDayRecords;
constexpr int kThirtySeconds = 2;  // "30 s", the default
constexpr int kOneHour = 11;       // "1 hr"
constexpr int kOneDay = 17;        // "24 hr"

// A day of records (or the first `records` of it) put into the meter's history as a state
// restore puts them.
bool FillDay(Meter& meter, int records = kDayRecords) {
  HistoryList list(meter.History().Capacity());
  for (int i = 0; i < records; ++i) {
    if (!list.Append(kvbench::DayRecord(i))) return false;
  }
  return metertest::PutHistory(meter, list);
}

struct GraphMeter {
  std::unique_ptr<metertest::HostedMeter> k;
  IGraphControl* graph = nullptr;
};

// The graph meter at the GUI scale of display text index scaleIndex with the time scale of
// index timescale and a day of history (or its first `records`); no meter when the day does not
// fit in memory.
GraphMeter MakeGraphMeter(int scaleIndex, int timescale, int records = kDayRecords) {
  static const std::string root = metertest::UseTempSettingsRoot();
  GraphMeter m;
  m.k = metertest::MakeHostedMeter();
  m.k->OnEditorOpened();
  m.k->GetParam(kGUIScale)->mValue = scaleIndex;
  m.k->HandleParamChange(kGUIScale);
  m.k->OnEditorIdle();
  m.k->Editor()->CreateDrawBitmaps();
  if (!FillDay(m.k->GetMeter(), records)) return {};
  metertest::SetParam(*m.k, kDisplayMode, 1);
  metertest::SetParam(*m.k, kGraph_Timescale, timescale);
  for (int p : {kGraph_LRA, kGraph_PLR, kGraph_AlertLM, kGraph_LoudnessTarget})
    metertest::SetParam(*m.k, p, 1);
  const EditorController& controller = m.k->Controller();
  m.graph = dynamic_cast<IGraphControl*>(controller.EditorControl(controller.mGraphControlIdx));
  IGraphics* g = m.k->Editor();
  g->MarkAllControlsDirty(false);
  IRECT area;
  if (g->NeedsRedraw(&area)) g->Draw(&area);
  return m;
}

// Whether the set-up gave a graph over the day; else the benchmark is skipped with the reason.
bool Ready(benchmark::State& state, const GraphMeter& m) {
  if (m.k && m.graph) return true;
  state.SkipWithError("no graph over a day of history (out of memory?)");
  return false;
}

void PaintGraph(IGraphics* g, IGraphControl* graph) {
  graph->MarkDirty(false);
  IRECT area;
  if (g->NeedsRedraw(&area)) g->Draw(&area);
}

// Args: GUI scale index (2 "100%", 10 "300%"), time-scale index.
void BM_GraphFrame(benchmark::State& state) {
  GraphMeter m = MakeGraphMeter(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!Ready(state, m)) return;
  IGraphics* g = m.k->Editor();
  for (auto _ : state) PaintGraph(g, m.graph);
  state.SetLabel(std::to_string(m.graph->Layout().Plot().W()) + " x " +
                 std::to_string(m.graph->Layout().Plot().H()) + " plot, " +
                 std::to_string(m.k->GetMeter().History().Count()) + " records");
}
BENCHMARK(BM_GraphFrame)
    ->MeasureProcessCPUTime()
    ->Args({2, kOneHour})
    ->Args({2, kOneDay})
    ->Args({10, kOneHour})
    ->Args({10, kOneDay})
    ->Unit(benchmark::kMillisecond);

// A frame in which the window moved by one step (the stopped view moved back and forth by one
// step each frame), so that nothing of the last frame's curves can be reused: the frame of a
// scrolling graph whenever the newest record starts a new step.
void BM_GraphFrameWindowMoves(benchmark::State& state) {
  GraphMeter m = MakeGraphMeter(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!Ready(state, m)) return;
  IGraphics* g = m.k->Editor();
  m.graph->SetScroll(0);
  const int step = std::max(static_cast<int>(m.graph->Settings().TimeFactor()), 1);
  bool back = false;
  for (auto _ : state) {
    m.graph->MoveView(back ? -step : step);
    back = !back;
    PaintGraph(g, m.graph);
  }
}
BENCHMARK(BM_GraphFrameWindowMoves)
    ->MeasureProcessCPUTime()
    ->Args({2, kOneHour})
    ->Args({2, kOneDay})
    ->Args({10, kOneHour})
    ->Args({10, kOneDay})
    ->Unit(benchmark::kMillisecond);

// A frame after the meter took a new record (a tenth of a second of audio, not timed), with
// half a day of history and the view following the newest record: the frame of a graph whose
// overview strip is drawn anew over the whole history, at the default 30 s span and at one hour.
void BM_GraphFrameAfterARecord(benchmark::State& state) {
  GraphMeter m = MakeGraphMeter(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                kDayRecords / 2);
  if (!Ready(state, m)) return;
  {
    // The records measured next follow the history in time, as after a state restore.
    std::lock_guard<std::recursive_mutex> lock(m.k->mPlugLock);
    m.k->GetMeter().ContinueAfterRestore();
  }
  IGraphics* g = m.k->Editor();
  long t = 0;
  for (auto _ : state) {
    state.PauseTiming();
    metertest::FeedSine(*m.k, 0.1, &t);
    state.ResumeTiming();
    PaintGraph(g, m.graph);
  }
  const HistoryList& h = m.k->GetMeter().History();
  state.SetLabel(std::to_string(h.Count()) + " records, the last at " +
                 std::to_string(RecordTime(*h.At(h.Count() - 1)) / 10) + " s");
}
BENCHMARK(BM_GraphFrameAfterARecord)
    ->MeasureProcessCPUTime()
    ->Args({2, kThirtySeconds})
    ->Args({2, kOneHour})
    ->Args({10, kThirtySeconds})
    ->Unit(benchmark::kMillisecond);

// The graph's own drawing alone, without the editor's pass around it.
void BM_GraphDrawOnly(benchmark::State& state) {
  GraphMeter m = MakeGraphMeter(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!Ready(state, m)) return;
  IGraphics* g = m.k->Editor();
  for (auto _ : state) m.graph->Draw(g);
}
BENCHMARK(BM_GraphDrawOnly)->Args({2, kOneHour})->Args({2, kOneDay})->Unit(benchmark::kMillisecond);

// An audio thread takes the mutex for each 1 ms block while `drawFrame` runs 60 times a
// second; the longest time it waited for the mutex is the counter max_wait_us.
template <typename DrawFrame>
void MeasureAudioWait(benchmark::State& state, GraphMeter& m, DrawFrame drawFrame) {
  // The first frames after the set-up also repaint the controls beneath the graph, which the
  // set-up left to be drawn; the frames measured are those of a graph drawing on its own.
  for (int i = 0; i < 3; ++i) drawFrame();
  std::atomic<bool> run{true};
  std::atomic<long long> maxWaitNs{0};
  std::thread audio([&] {
    while (run.load()) {
      // Only a block that found the mutex taken waits; the time until it has it is the wait.
      // It spins for the mutex: a thread blocked in the lock is woken by the scheduler, on a
      // busy machine up to milliseconds after the unlock, which would measure the scheduler
      // rather than how long the mutex was held against the block.
      if (m.k->mPlugLock.try_lock()) {
        m.k->mPlugLock.unlock();
      } else {
        const auto before = std::chrono::steady_clock::now();
        while (!m.k->mPlugLock.try_lock()) {
        }
        std::lock_guard<std::recursive_mutex> lock(m.k->mPlugLock, std::adopt_lock);
        const long long waited = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now() - before)
                                     .count();
        if (waited > maxWaitNs.load()) maxWaitNs.store(waited);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const auto frame = std::chrono::microseconds(16667);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    drawFrame();
    std::this_thread::sleep_until(start + frame);
  }
  run = false;
  audio.join();
  state.counters["max_wait_us"] = maxWaitNs.load() / 1000.0;
}

// The graph painted through the editor's pass.
void BM_AudioWaitWhileGraphDraws(benchmark::State& state) {
  GraphMeter m = MakeGraphMeter(2, static_cast<int>(state.range(0)));
  if (!Ready(state, m)) return;
  IGraphics* g = m.k->Editor();
  MeasureAudioWait(state, m, [&] { PaintGraph(g, m.graph); });
}
// The same with the graph drawn alone (not through the editor's pass).
void BM_AudioWaitGraphAlone(benchmark::State& state) {
  GraphMeter m = MakeGraphMeter(2, static_cast<int>(state.range(0)));
  if (!Ready(state, m)) return;
  IGraphics* g = m.k->Editor();
  MeasureAudioWait(state, m, [&] { m.graph->Draw(g); });
}
BENCHMARK(BM_AudioWaitGraphAlone)->Arg(kOneDay)->Iterations(60)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AudioWaitWhileGraphDraws)
    ->Arg(kOneHour)
    ->Arg(kOneDay)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// A tool-bar export of the day's history (the CSV, written by the export worker) while the
// audio thread runs: its longest wait for the mutex is the export's copy step.
void BM_AudioWaitDuringDialogExport(benchmark::State& state) {
  GraphMeter m = MakeGraphMeter(2, kOneDay);
  if (!Ready(state, m)) return;
  const std::string csv = "/tmp/kv-bench-export-" + std::to_string(::getpid()) + ".csv";
  MeasureAudioWait(state, m, [&] {
    m.k->GetMeter().WriteCsvFile(csv);
    m.k->GetMeter().WaitForExports();
  });
  std::remove(csv.c_str());
  state.SetLabel(std::to_string(m.k->GetMeter().History().Count()) + " records");
}
BENCHMARK(BM_AudioWaitDuringDialogExport)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
