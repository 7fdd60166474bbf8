// Frames per second of the first signal path: each weighting type, the true-peak detector
// at each oversampling factor, the limiter, and the K-weighting plus true-peak path that
// every measured channel runs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/PeakLimiter.h"
#include "dsp/TruePeakDetector.h"
#include "dsp/WeightingFilter.h"

namespace {

// Each benchmark prepares its processors and one interleaved block outside the timed loop, then
// replays that same block on every iteration, frame by frame and channel by channel. Filter,
// detector and limiter state carries over from one iteration to the next, so the figures describe
// continuous running rather than a cold start. An item is one frame whatever the channel count, so
// eight channels do more work per item than two. Results feed a running sum or a held peak that is
// handed to DoNotOptimize once per block, which keeps the work from being discarded.
constexpr int kBlock = 512;

// A block of interleaved test audio: a tone mix with some noise-like content.
std::vector<double> TestBlock(int channels)
{
  std::vector<double> v(static_cast<size_t>(kBlock) * channels);
  uint32_t seed = 12345;
  for (int n = 0; n < kBlock; ++n) {
    for (int c = 0; c < channels; ++c) {
      seed = seed * 1664525u + 1013904223u;
      // The top 24 bits of the seed give a value in [0, 1), so the noise lies in [-0.05, 0.05) and
      // a sample never exceeds 0.55 in magnitude.
      const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.1;
      // Each channel's tone is shifted by c radians. The block spans 512 * 0.05 = 25.6 radians,
      // about 4.07 cycles, so the tone jumps where the block repeats.
      v[n * channels + c] = 0.5 * std::sin(0.05 * n + c) + noise;
    }
  }
  return v;
}

void BM_Weighting(benchmark::State& state)
{
  const uint32_t type = static_cast<uint32_t>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  std::vector<WeightingFilter> filters(channels);
  for (WeightingFilter& f : filters) f.Init(type, 48000.0, 20.0, 1, 20000.0, 1);
  const std::vector<double> in = TestBlock(channels);
  double sink = 0.0;
  for (auto _ : state) {
    for (int n = 0; n < kBlock; ++n)
      for (int c = 0; c < channels; ++c) sink += filters[c].ProcessSample(in[n * channels + c]);
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  // The type also indexes the name table, so the registered range must stay within it.
  state.SetLabel(std::string(kWeightingTypeNames[type]) + ", frames/s");
}
BENCHMARK(BM_Weighting)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {2, 8}});

void BM_TruePeak(benchmark::State& state)
{
  const double rate = static_cast<double>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  std::vector<TruePeakDetector> detectors(channels);
  for (TruePeakDetector& d : detectors) d.Init(rate);
  const std::vector<double> in = TestBlock(channels);
  for (auto _ : state) {
    for (int n = 0; n < kBlock; ++n)
      for (int c = 0; c < channels; ++c) detectors[c].ProcessSample(in[n * channels + c]);
    // The return values are dropped in the loop; the held peak of the first channel is what gets
    // observed.
    benchmark::DoNotOptimize(detectors[0].mPeakHold);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.SetLabel(std::to_string(detectors[0].Factor()) + "x, frames/s");
}
BENCHMARK(BM_TruePeak)->ArgsProduct({{48000, 96000, 192000}, {2, 8}});

void BM_Limiter(benchmark::State& state)
{
  const uint32_t mode = static_cast<uint32_t>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  PeakLimiter limiter;
  limiter.Init(48000.0, 122, 1, 1);
  PeakLimiterSettings settings;
  settings.ceilingDb = -3.0;
  settings.outputLevelDb = -3.0;
  settings.peakMode = mode;
  limiter.Configure(settings);
  limiter.Reset();
  const std::vector<double> in = TestBlock(channels);
  double sink = 0.0;
  for (auto _ : state) {
    for (int n = 0; n < kBlock; ++n) {
      // The limiter takes a whole frame at once, through a pointer to its first channel.
      limiter.ProcessFrame(&in[n * channels], channels);
      sink += limiter.mOutput[0];
    }
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.SetLabel(mode == 0 ? "sample peak, frames/s" : "true peak, frames/s");
}
BENCHMARK(BM_Limiter)->ArgsProduct({{0, 1}, {2, 8}});

// The per-channel measuring path at 48 kHz: K-weighting and fourfold true peak.
void BM_KWeightingPlusTruePeak(benchmark::State& state)
{
  const int channels = static_cast<int>(state.range(0));
  std::vector<WeightingFilter> filters(channels);
  std::vector<TruePeakDetector> detectors(channels);
  for (int c = 0; c < channels; ++c) {
    filters[c].Init(kWeightingK, 48000.0);
    detectors[c].Init(48000.0);
  }
  const std::vector<double> in = TestBlock(channels);
  double power = 0.0;
  for (auto _ : state) {
    for (int n = 0; n < kBlock; ++n) {
      for (int c = 0; c < channels; ++c) {
        const double x = in[n * channels + c];
        const double w = filters[c].ProcessSample(x);
        power += w * w;
        // The detector gets the unweighted sample x, not w, so the two stages run side by side
        // rather than in a chain.
        detectors[c].ProcessSample(x);
      }
    }
    benchmark::DoNotOptimize(power);
    benchmark::DoNotOptimize(detectors[0].mPeakHold);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.SetLabel("frames/s");
}
BENCHMARK(BM_KWeightingPlusTruePeak)->Arg(1)->Arg(2)->Arg(6)->Arg(8);

}  // namespace
