// Speed of kv-measure's path without the file: the measurer over a minute of stereo 48 kHz
// material held in memory (noise programme, and hard-clipped full-scale noise where every
// stretch reaches the true-peak maximum), and the block kernels it is made of, each under
// every instruction-set build (forced through the dispatcher). Counter xRealTime: seconds
// of audio per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsp/TruePeakDetector.h"
#include "dsp/WeightingFilter.h"
#include "dsp/simd/IsaDispatch.h"
#include "tools/measure/Measure.h"

namespace {

constexpr double kRate = 48000.0;

// Interleaved stereo: pink-ish noise with a slow level change, or white noise 12 dB over
// full scale clipped at +-1.
std::vector<double> Material(bool clipped, double seconds) {
  const long frames = static_cast<long>(kRate * seconds);
  std::vector<double> v(static_cast<size_t>(frames) * 2);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  double lp[2] = {0.0, 0.0};
  for (long i = 0; i < frames; ++i) {
    const double level = 0.3 + 0.25 * std::sin(2.0 * M_PI * static_cast<double>(i) / (37.0 * kRate));
    for (int c = 0; c < 2; ++c) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      const double u = static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0) * 2.0 - 1.0;
      double x;
      if (clipped) {
        x = 4.0 * u;
        x = x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x);
      } else {
        lp[c] = 0.97 * lp[c] + 0.03 * u;
        x = 0.25 * level * (0.5 * u + 4.0 * lp[c]);
      }
      v[static_cast<size_t>(i) * 2 + c] = x;
    }
  }
  return v;
}

bool ForceIsa(benchmark::State& state) {
  const kvsimd::Isa isa = static_cast<kvsimd::Isa>(state.range(0));
  if (!kvsimd::ForceIsa(isa)) {
    state.SkipWithError("this processor lacks the instruction set");
    return false;
  }
  state.SetLabel(kvsimd::IsaName(isa));
  return true;
}

void BM_Measurer(benchmark::State& state, bool clipped) {
  if (!ForceIsa(state)) return;
  static const std::vector<double> programme = Material(false, 60.0);
  static const std::vector<double> loud = Material(true, 60.0);
  const std::vector<double>& m = clipped ? loud : programme;
  const long long frames = static_cast<long long>(m.size() / 2);
  for (auto _ : state) {
    state.PauseTiming();  // set-up is not the measuring path
    auto measurer = std::make_unique<kvmeasure::Measurer>();
    std::string error;
    measurer->Init(kRate, 2, kvmeasure::Options{}, error);
    state.ResumeTiming();
    measurer->Process(m.data(), frames);
    benchmark::DoNotOptimize(measurer->GetResult().integrated.value);
  }
  state.counters["xRealTime"] =
      benchmark::Counter(static_cast<double>(frames) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}
void BM_MeasurerProgramme(benchmark::State& state) { BM_Measurer(state, false); }
void BM_MeasurerClipped(benchmark::State& state) { BM_Measurer(state, true); }
BENCHMARK(BM_MeasurerProgramme)->ArgName("isa")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeasurerClipped)->ArgName("isa")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// One channel's block true peak (fourfold), every frame's peak written out.
void BM_BlockTruePeak(benchmark::State& state) {
  if (!ForceIsa(state)) return;
  const std::vector<double> m = Material(true, 1.0);
  std::vector<double> x(m.size() / 2), peaks(2048);
  for (size_t i = 0; i < x.size(); ++i) x[i] = m[2 * i];
  TruePeakDetector d;
  d.Init(kRate);
  size_t pos = 0;
  for (auto _ : state) {
    if (pos + 2048 > x.size()) pos = 0;
    d.ProcessBlock(x.data() + pos, 2048, peaks.data());
    pos += 2048;
    benchmark::DoNotOptimize(peaks[2047]);
  }
  state.SetItemsProcessed(state.iterations() * 2048);
}
BENCHMARK(BM_BlockTruePeak)->ArgName("isa")->DenseRange(0, 2);

// K-weighting of several channels side by side.
void BM_BlockKWeighting(benchmark::State& state) {
  if (!ForceIsa(state)) return;
  const int channels = static_cast<int>(state.range(1));
  std::vector<WeightingFilter> filters(static_cast<size_t>(channels));
  std::vector<std::vector<double>> buf(static_cast<size_t>(channels), std::vector<double>(2048));
  std::vector<WeightingFilter*> f;
  std::vector<const double*> in;
  std::vector<double*> out;
  const std::vector<double> m = Material(false, 0.1);
  for (int c = 0; c < channels; ++c) {
    filters[static_cast<size_t>(c)].Init(kWeightingK, kRate);
    for (int i = 0; i < 2048; ++i) buf[static_cast<size_t>(c)][static_cast<size_t>(i)] = m[static_cast<size_t>(2 * i + c % 2)];
    f.push_back(&filters[static_cast<size_t>(c)]);
    in.push_back(buf[static_cast<size_t>(c)].data());
    out.push_back(buf[static_cast<size_t>(c)].data());
  }
  for (auto _ : state) {
    WeightingFilter::ProcessChannels(f.data(), channels, in.data(), out.data(), 2048);
    benchmark::DoNotOptimize(out[0][2047]);
  }
  state.SetItemsProcessed(state.iterations() * 2048);
}
BENCHMARK(BM_BlockKWeighting)->ArgNames({"isa", "channels"})->ArgsProduct({{0, 1, 2}, {2, 8}});

}  // namespace
