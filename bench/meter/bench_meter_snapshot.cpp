// The meter's snapshot for the editor with an empty, a short and a full day's history: the
// snapshot copies fixed-size fields only, so the three should take the same time.
#include <benchmark/benchmark.h>

#include "tests/meter/MeterPlug.h"
#include "tests/support/MeterHistory.h"

namespace {

void BM_TakeSnapshot(benchmark::State& state) {
  MeterPlug meter;
  meter.FeedSine(-23.0, 1.0);
  if (!metertest::FillHistory(meter, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the history could not take the records");
    return;
  }
  for (auto _ : state) {
    MeterSnapshot s = meter.TakeSnapshot();
    benchmark::DoNotOptimize(s);
  }
  state.counters["records"] = static_cast<double>(meter.History().Count());
}
BENCHMARK(BM_TakeSnapshot)->Arg(0)->Arg(1000)->Arg(HistoryList::kDefaultCapacity);

}  // namespace
