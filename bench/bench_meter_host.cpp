// The meter module's whole block processing as a host drives it: the module is loaded from
// its shared library and rendered through the host driver in host blocks of 512 frames, with
// play, the true-peak limiter (off in a second case, to show the measuring path alone) and
// dialogue gating on and every channel of the instance measured. Every block is timed on its own, so that the work that runs in some blocks only
// (history, automation and editor ticks, momentary and short-term hops, the dialogue gate's
// speech detector, which runs at 32, 44.1 and 48 kHz) shows as the slowest block against the
// median one.
//
// Counters: items_per_second (frames), xRealTime (audio seconds rendered per second of
// rendering, of the timed pass), and of each block's smallest time over three passes of the
// same audio on fresh instances: medianBlockUs, p99BlockUs, slowestBlockUs and
// slowestOverMedian; rawSlowestOverMedian is the timed pass's own slowest over its median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/MeterModule.h"
#include "platform/hostdriver/HostDriver.h"

namespace {

constexpr int kHostBlock = 512;
constexpr double kWarmUpSeconds = 1.0;
// Enough audio for many history ticks (100 ms), editor refresh ticks and loudness hops, and
// for the 3 s short-term window to fill.
constexpr double kTimedSeconds = 20.0;

using kvbench::MeterModule;

// A deterministic test programme of a whole number of host blocks (about one second),
// played in a loop: per channel a 997 Hz tone plus white noise, each at -23 dBFS RMS (about
// -20 dBFS together), the tone's phase and the noise seed differing between channels. For
// 10 ms of each loop the tone rises to full scale, so that the limiter also reduces gain.
std::vector<std::vector<float>> TestProgramme(int channels, double rate) {
  const long blocks = static_cast<long>(std::ceil(rate / kHostBlock));
  const std::size_t frames = static_cast<std::size_t>(blocks * kHostBlock);
  const double toneAmp = 0.1;                       // RMS 0.0707
  const double noiseAmp = 0.0707 * std::sqrt(3.0);  // uniform in [-a, a]: RMS a / sqrt(3)
  const std::size_t burstStart = frames / 2;
  const std::size_t burstEnd = burstStart + static_cast<std::size_t>(0.010 * rate);
  const double w = 2.0 * M_PI * 997.0 / rate;
  std::vector<std::vector<float>> data(static_cast<std::size_t>(channels),
                                       std::vector<float>(frames));
  for (int c = 0; c < channels; ++c) {
    std::uint32_t state = 0x9E3779B9u * static_cast<std::uint32_t>(c + 1);
    const double phase = 0.7 * c;
    auto& ch = data[static_cast<std::size_t>(c)];
    for (std::size_t i = 0; i < frames; ++i) {
      // xorshift32: the same noise on every run.
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const double noise = (static_cast<double>(state) / 4294967295.0) * 2.0 - 1.0;
      const bool burst = i >= burstStart && i < burstEnd;
      const double tone = (burst ? 1.0 : toneAmp) * std::sin(w * static_cast<double>(i) + phase);
      ch[i] = static_cast<float>(tone + noiseAmp * noise);
    }
  }
  return data;
}

// One instance rendering the test programme block by block, set up and warmed up.
class MeterRun {
 public:
  MeterRun(kvhost::HostModule& module, int channels, double rate, bool limiter, std::string* error)
      : mChannels(channels), mProgramme(TestProgramme(channels, rate)) {
    kvhost::InstanceOptions options;
    options.numChannels = channels;
    options.sampleRate = rate;
    options.hostBlockSize = kHostBlock;
    mInst = kvhost::HostInstance::Create(module, options, error);
    if (!mInst) {
      *error = "cannot create the meter instance: " + *error;
      return;
    }
    // The channel configuration selects the channels that are measured and limited (the
    // others pass through): all of the instance's channels here, each at unity weight.
    const bool stereo = channels == 2;
    const std::pair<const char*, const char*> settings[] = {
        {"Channel Config", stereo ? "Stereo" : "7.1/8.0 Ch"},
        {"Channel Routing", stereo ? "2.0 Stereo" : "(1:1)"},
        {"Play", "1"},
        {"Enable Limiter", limiter ? "On" : "Off"},
        {"Peak Mode", "True Peak"},
        {"Gating mode", "Dial"},
    };
    for (const auto& [name, text] : settings) {
      const long ctl = mInst->FindControl(name);
      if (ctl <= 0 || mInst->SetControlFromText(ctl, text) != hostlib::kNoErr || mInst->ControlText(ctl) != text) {
        *error = std::string("cannot set '") + name + "' to '" + text + "'";
        mInst.reset();
        return;
      }
    }
    mLoopBlocks = static_cast<long>(mProgramme[0].size()) / kHostBlock;
    mOut.assign(static_cast<std::size_t>(channels), std::vector<float>(kHostBlock));
    mIn.resize(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) mOutPtr.push_back(mOut[static_cast<std::size_t>(c)].data());
    const long warmUpBlocks = static_cast<long>(std::ceil(kWarmUpSeconds * rate / kHostBlock));
    for (long b = 0; b < warmUpBlocks; ++b) RenderNext();
  }

  bool Ready() const { return mInst != nullptr; }

  void RenderNext() {
    const std::size_t offset = static_cast<std::size_t>((mBlock % mLoopBlocks) * kHostBlock);
    for (int c = 0; c < mChannels; ++c)
      mIn[static_cast<std::size_t>(c)] = mProgramme[static_cast<std::size_t>(c)].data() + offset;
    mInst->Render(mIn.data(), mOutPtr.data(), kHostBlock);
    ++mBlock;
  }

  // Seconds of the next block's rendering.
  double TimeNext() {
    const auto t0 = std::chrono::steady_clock::now();
    RenderNext();
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(mOutPtr[0][kHostBlock - 1]);
    return std::chrono::duration<double>(t1 - t0).count();
  }

 private:
  int mChannels;
  std::vector<std::vector<float>> mProgramme;
  std::unique_ptr<kvhost::HostInstance> mInst;
  long mLoopBlocks = 1;
  long mBlock = 0;
  std::vector<std::vector<float>> mOut;
  std::vector<float*> mIn;
  std::vector<float*> mOutPtr;
};

// Median and slowest of a list of block times.
struct BlockStats {
  double median, p99, slowest;
};

BlockStats StatsOf(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return {seconds[seconds.size() / 2], seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)],
          seconds.back()};
}

// Passes of the same timed blocks on fresh instances after the timed one: each block's cost
// is the smallest of its passes, which removes the interruptions that hit a block by chance
// (timer interrupts of this virtual machine cost tens of microseconds, about once a
// millisecond, and other processes share the cores) and keeps what every pass pays.
constexpr int kExtraPasses = 2;

void RenderMeter(benchmark::State& state, bool limiter) {
  const int channels = static_cast<int>(state.range(0));  // 2 or 8
  const double rate = static_cast<double>(state.range(1));

  std::string error;
  kvhost::HostModule* module = MeterModule(&error);
  if (!module) {
    state.SkipWithError(("cannot open the meter module: " + error).c_str());
    return;
  }
  MeterRun run(*module, channels, rate, limiter, &error);
  if (!run.Ready()) {
    state.SkipWithError(error.c_str());
    return;
  }

  // One entry per timed block; the iteration count is fixed by the registration.
  std::vector<double> blockSeconds(static_cast<std::size_t>(state.max_iterations));
  std::size_t timed = 0;
  for (auto _ : state) {
    const double s = run.TimeNext();
    if (timed < blockSeconds.size()) blockSeconds[timed++] = s;
  }
  blockSeconds.resize(timed);
  if (blockSeconds.empty()) return;

  std::vector<double> fastest = blockSeconds;
  for (int pass = 0; pass < kExtraPasses; ++pass) {
    MeterRun again(*module, channels, rate, limiter, &error);
    if (!again.Ready()) break;
    for (double& best : fastest) best = std::min(best, again.TimeNext());
  }

  double total = 0.0;
  for (double s : blockSeconds) total += s;
  const BlockStats raw = StatsOf(blockSeconds);
  const BlockStats best = StatsOf(fastest);
  const double frames = static_cast<double>(timed) * kHostBlock;

  state.SetItemsProcessed(static_cast<std::int64_t>(frames));
  state.counters["xRealTime"] = (frames / total) / rate;
  state.counters["medianBlockUs"] = best.median * 1e6;
  state.counters["p99BlockUs"] = best.p99 * 1e6;
  state.counters["slowestBlockUs"] = best.slowest * 1e6;
  state.counters["slowestOverMedian"] = best.slowest / best.median;
  state.counters["rawSlowestOverMedian"] = raw.slowest / raw.median;
}

void BM_MeterHostRender(benchmark::State& state) { RenderMeter(state, true); }
// The same with the limiter off: the measuring path alone.
void BM_MeterHostRenderLimiterOff(benchmark::State& state) { RenderMeter(state, false); }

// The rendering is timed block by block, so every run is of a fixed number of blocks: the
// same length of audio at each rate.
benchmark::IterationCount TimedBlocks(int rate) {
  return static_cast<benchmark::IterationCount>(std::ceil(kTimedSeconds * rate / kHostBlock));
}

}  // namespace

BENCHMARK(BM_MeterHostRender)
    ->ArgNames({"channels", "rate"})
    ->Args({2, 48000})
    ->Args({8, 48000})
    ->Iterations(TimedBlocks(48000))
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeterHostRender)
    ->ArgNames({"channels", "rate"})
    ->Args({2, 192000})
    ->Args({8, 192000})
    ->Iterations(TimedBlocks(192000))
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeterHostRenderLimiterOff)
    ->ArgNames({"channels", "rate"})
    ->Args({8, 48000})
    ->Iterations(TimedBlocks(48000))
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeterHostRenderLimiterOff)
    ->ArgNames({"channels", "rate"})
    ->Args({8, 192000})
    ->Iterations(TimedBlocks(192000))
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
