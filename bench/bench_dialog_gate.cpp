// Frames per second of the dialogue gate with its speech detector at 48 kHz, mono and stereo
// (and mono at 44.1 kHz, whose 160/441 resampler is the dearest):
// per frame the mono dialogue sample is formed from the channels (the mean of the selected
// channels) and collected into the 100 ms input block; every 4800 frames the gate
// judges the block. Reported as items (frames) per second. Also the cost of a gate reset
// (a copy of the primed detector).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/DialogGate.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 4800;
constexpr double kRate44 = 44100.0;

// Ten seconds of amplitude-modulated noise (speech-like envelope, never zeroed as silence),
// one column per channel.
std::vector<double> MakeInput(int channels, size_t frames, double rate) {
  std::vector<double> x(frames * (size_t)channels);
  uint64_t s = 12345;
  for (size_t i = 0; i < frames; ++i) {
    const double env = 0.3 * (0.6 + 0.4 * std::sin(2.0 * 3.14159265358979 * 4.0 * (double)i / rate));
    for (int c = 0; c < channels; ++c) {
      s = s * 6364136223846793005ull + 1442695040888963407ull;
      const double w = (double)(s >> 11) * (2.0 / 9007199254740992.0) - 1.0;
      x[i * (size_t)channels + (size_t)c] = env * w;
    }
  }
  return x;
}

// Args: channel count, sample rate.
void GateFrames(benchmark::State& state) {
  const int channels = (int)state.range(0);
  const double rate = (double)state.range(1);
  const int blockLength = (int)(100 * 0.001 * rate);
  const size_t frames = (size_t)rate * 10;
  const std::vector<double> input = MakeInput(channels, frames, rate);
  DialogGate gate;
  gate.Init(36000, rate, blockLength);
  std::vector<float> block((size_t)blockLength, 0.0f);
  int index = 0;
  const double inv = 1.0 / channels;
  int64_t processed = 0;
  int speech = 0;
  for (auto _ : state) {
    const double* x = input.data();
    for (size_t f = 0; f < frames; ++f, x += channels) {
      double d = 0.0;
      for (int c = 0; c < channels; ++c) d += x[c];
      block[(size_t)index] = (float)(d * inv);
      if (++index >= blockLength) {
        index = 0;
        speech += gate.ProcessBlock(1e-3, block.data());
      }
    }
    processed += (int64_t)frames;
  }
  benchmark::DoNotOptimize(speech);
  state.SetItemsProcessed(processed);
  state.counters["frames/s"] = benchmark::Counter((double)processed, benchmark::Counter::kIsRate);
}
BENCHMARK(GateFrames)
    ->ArgNames({"channels", "rate"})
    ->Args({1, (int64_t)kRate})
    ->Args({2, (int64_t)kRate})
    ->Args({1, (int64_t)kRate44})
    ->Unit(benchmark::kMillisecond);

void GateReset(benchmark::State& state) {
  DialogGate gate;
  gate.Init(36000, kRate, kBlock);
  for (auto _ : state) {
    gate.Reset();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(GateReset)->Unit(benchmark::kMicrosecond);

void GateInit(benchmark::State& state) {
  DialogGate gate;
  for (auto _ : state) {
    gate.Init(36000, kRate, kBlock);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(GateInit)->Unit(benchmark::kMicrosecond);

}  // namespace
