// Speed of the loudness engine: frames per second for stereo and 5.1 at 48 kHz, and the
// steadiness of the per-block cost over a one-hour measurement in 512-frame blocks (the
// slowest block against the median block; the gating, range and peak statistics must not
// grow with the length of the measurement).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/ChannelRouting.h"
#include "dsp/LoudnessEngine.h"
#include "dsp/WeightingFilter.h"
#include "dsp/simd/IsaDispatch.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// Programme-like test material: noise whose level changes every 1.7 s over about 40 dB.
class Programme {
public:
  explicit Programme(int channels) : mChannels(channels) {}

  void Fill(double* frames, int count) {
    for (int i = 0; i < count; ++i, ++mFrame) {
      if (mFrame % 81600 == 0) {
        mStep = (mStep * 7 + 3) % 11;
        mGain = std::pow(10.0, (-45.0 + 4.0 * mStep) / 20.0);
      }
      for (int c = 0; c < mChannels; ++c) {
        mState = mState * 6364136223846793005ULL + 1442695040888963407ULL;
        const double u = static_cast<double>(mState >> 11) * (1.0 / 9007199254740992.0) - 0.5;
        frames[i * kMaxChannels + c] = mGain * 2.0 * u;
      }
      for (int c = mChannels; c < kMaxChannels; ++c) frames[i * kMaxChannels + c] = 0.0;
    }
  }

private:
  int mChannels;
  uint64_t mState = 12345;
  long long mFrame = 0;
  int mStep = 0;
  double mGain = 0.1;
};

inline void RunBlock(LoudnessEngine& e, const double* frames, int count, const ChannelConfigRow* row,
                     int truePeakMode) {
  for (int i = 0; i < count; ++i) {
    const double* f = frames + i * kMaxChannels;
    e.ProcessPeaks(f, row, truePeakMode);
    e.ProcessFrame(f, row, truePeakMode, true, 0.0);
  }
}

// args: channel config row, true-peak mode.
void BM_EngineFrames(benchmark::State& state) {
  const ChannelConfigRow* row = &ChannelConfigTable[state.range(0)];
  const int truePeakMode = static_cast<int>(state.range(1));
  auto engine = std::make_unique<LoudnessEngine>();
  engine->Init(kRate, 3000.0, 400.0, kGateG10);
  Programme programme(row->channelCount);
  // Ten seconds of material, reused.
  const int frames = 10 * 48000;
  std::vector<double> material(static_cast<size_t>(frames) * kMaxChannels);
  programme.Fill(material.data(), frames);
  int pos = 0;
  for (auto _ : state) {
    RunBlock(*engine, material.data() + static_cast<size_t>(pos) * kMaxChannels, kBlock, row, truePeakMode);
    pos += kBlock;
    if (pos + kBlock > frames) pos = 0;
  }
  benchmark::DoNotOptimize(engine->mIntegrator.mIntegrated);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
  state.SetLabel(std::string(ChannelConfigNames[state.range(0)]) + (truePeakMode ? ", true peak" : ", sample peak"));
}
BENCHMARK(BM_EngineFrames)
    ->ArgNames({"config", "truePeak"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({7, 0})
    ->Args({7, 1});

// One hour of stereo at 48 kHz in 512-frame blocks, five passes; each block's cost is the
// smallest of its passes (which removes interruptions by the system), then the slowest
// block is compared with the median block. The ratio should stay at most 3.
void BM_OneHourBlockCost(benchmark::State& state) {
  const ChannelConfigRow* row = &ChannelConfigTable[0];
  const int truePeakMode = static_cast<int>(state.range(0));
  constexpr int kPasses = 5;
  const long long blocks = 3600LL * 48000 / kBlock;
  std::vector<double> best(static_cast<size_t>(blocks), 1e30);
  std::vector<double> frames(static_cast<size_t>(kBlock) * kMaxChannels);
  auto engine = std::make_unique<LoudnessEngine>();
  for (auto _ : state) {
    for (int pass = 0; pass < kPasses; ++pass) {
      engine->Init(kRate, 3000.0, 400.0, kGateG10);
      Programme programme(2);
      for (long long b = 0; b < blocks; ++b) {
        programme.Fill(frames.data(), kBlock);
        const auto t0 = std::chrono::steady_clock::now();
        RunBlock(*engine, frames.data(), kBlock, row, truePeakMode);
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        if (us < best[static_cast<size_t>(b)]) best[static_cast<size_t>(b)] = us;
      }
    }
  }
  benchmark::DoNotOptimize(engine->mIntegrator.mIntegrated);
  std::vector<double> sorted = best;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  const auto slowestAt = std::max_element(best.begin(), best.end());
  const double slowest = *slowestAt;
  state.counters["slowest_block"] = static_cast<double>(slowestAt - best.begin());
  state.counters["median_us"] = median;
  state.counters["slowest_us"] = slowest;
  state.counters["slowest_over_median"] = slowest / median;
  std::sort(sorted.begin(), sorted.end());
  state.counters["p999_us"] = sorted[sorted.size() * 999 / 1000];
  state.counters["within_3x"] = slowest <= 3.0 * median ? 1.0 : 0.0;
  state.SetLabel(truePeakMode ? "stereo, true peak" : "stereo, sample peak");
}
BENCHMARK(BM_OneHourBlockCost)->ArgName("truePeak")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

namespace {

// The block path as the meter drives it: full readings (meters, sliding maximum, PSR), the
// engine K-weighting the channels itself, 512-frame blocks, under each instruction set.
// args: channel config row, rate, instruction set.
void BM_EngineBlocks(benchmark::State& state) {
  const ChannelConfigRow* row = &ChannelConfigTable[state.range(0)];
  const double rate = static_cast<double>(state.range(1));
  const kvsimd::Isa isa = static_cast<kvsimd::Isa>(state.range(2));
  if (!kvsimd::ForceIsa(isa)) {
    state.SkipWithError("this processor lacks the instruction set");
    return;
  }
  auto engine = std::make_unique<LoudnessEngine>();
  engine->Init(rate, 3000.0, 400.0, kGateDialog);
  WeightingFilter filters[kMaxChannels];
  for (WeightingFilter& f : filters) f.Init(kWeightingK, rate);
  Programme programme(row->channelCount);
  const int frames = 10 * 48000;
  std::vector<double> material(static_cast<size_t>(frames) * kMaxChannels);
  programme.Fill(material.data(), frames);
  // Channel by channel, as the meter hands its blocks to the engine.
  std::vector<double> planar(static_cast<size_t>(frames) * kMaxChannels);
  for (int c = 0; c < kMaxChannels; ++c)
    for (int i = 0; i < frames; ++i) planar[static_cast<size_t>(c) * frames + i] = material[static_cast<size_t>(i) * kMaxChannels + c];
  const ChannelList list = ChannelList::Of(row);
  int pos = 0;
  for (auto _ : state) {
    EngineBlock block;
    for (int c = 0; c < kMaxChannels; ++c) {
      block.peak[c] = planar.data() + static_cast<size_t>(c) * frames + pos;
      block.weighting[c] = &filters[c];
    }
    block.routing = RoutingWeightsRow(kWeightingK, 0);
    engine->ProcessBlock(block, list, kBlock, 1, true);
    pos += kBlock;
    if (pos + kBlock > frames) pos = 0;
  }
  benchmark::DoNotOptimize(engine->mIntegrator.mIntegrated);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
  state.counters["xRealTime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / rate, benchmark::Counter::kIsRate);
  state.SetLabel(std::string(ChannelConfigNames[state.range(0)]) + ", " + kvsimd::IsaName(isa));
}
BENCHMARK(BM_EngineBlocks)
    ->ArgNames({"config", "rate", "isa"})
    ->ArgsProduct({{0, 9}, {48000, 192000}, {0, 1, 2}});

}  // namespace
