// The host's state chunk calls with a day of history in each list (864000 records of the running
// history and as many of the memory), while a render thread plays 512-frame blocks at 48 kHz in
// real time: how long the longest block took (its wait for the plug-in mutex included) while
// the host saved the state, and while it restored it. The module is loaded from its shared
// library and driven through the host driver, as a host drives it.
//
// Counters: longestBlockUs and medianBlockUs of the blocks rendered during the chunk calls that
// the scheduler did not preempt (a block preempted on a busy machine measures the machine, not
// the plug-in mutex: the block's thread counted an involuntary context switch), blocks (how
// many), preemptedBlocks and longestPreemptedBlockUs of the others, and callMs, the chunk call's
// own time.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/DayOfRecords.h"
#include "bench/support/MeterModule.h"
#include "history/HistoryRecord.h"
#include "history/StateChunkLayout.h"
#include "platform/hostdriver/HostDriver.h"
#include "platform/hostlib/HostFacing.h"


namespace {

constexpr int kHostBlock = 512;
constexpr double kRate = 48000.0;
using kvbench::kDayRecords;
using kvbench::MeterModule;


void PutWord(std::vector<std::uint8_t>* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t WordAt(const std::vector<std::uint8_t>& b, std::size_t pos) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[pos + i]) << (8 * i);
  return v;
}

// A day of records as one list of the chunk: its count and record images.
void PutDay(std::vector<std::uint8_t>* chunk) {
  PutWord(chunk, kDayRecords);
  std::uint8_t image[HistoryImage::kSize];
  for (int i = 0; i < kDayRecords; ++i) {
    EncodeHistoryRecord(kvbench::DayRecord(i), image);
    chunk->insert(chunk->end(), image, image + HistoryImage::kSize);
  }
}

// The host chunk of `fresh` (a new instance's saved state) with a day in each of its lists.
std::vector<std::uint8_t> DayChunk(const std::vector<std::uint8_t>& fresh) {
  const std::size_t state = hostlib::kChunkHeaderSize;
  const std::size_t paramLength = WordAt(fresh, state + 12);
  const std::size_t historyTag = state + 16 + paramLength;
  std::vector<std::uint8_t> day(fresh.begin(), fresh.begin() + static_cast<long>(historyTag));
  day.reserve(historyTag + 32 + 2 * static_cast<std::size_t>(kDayRecords) * HistoryImage::kSize);
  PutWord(&day, kStateTagHistory);
  PutWord(&day, 12 + 2 * kDayRecords * static_cast<std::uint32_t>(HistoryImage::kSize));
  PutWord(&day, kStateHistoryVersion);
  PutDay(&day);
  PutDay(&day);
  PutWord(&day, kStateTagEnd);
  PutWord(&day, 0);
  return day;
}

// A stereo instance that measures (no transport sync) with the true-peak limiter on, holding a
// day in each list; null (the benchmark skipped) when any step fails.
std::unique_ptr<kvhost::HostInstance> DayInstance(benchmark::State& state,
                                                  std::vector<std::uint8_t>* dayChunk) {
  std::string error;
  kvhost::HostModule* module = MeterModule(&error);
  if (!module) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  kvhost::InstanceOptions o;
  o.numChannels = 2;
  o.sampleRate = kRate;
  o.hostBlockSize = kHostBlock;
  auto inst = kvhost::HostInstance::Create(*module, o, &error);
  if (!inst || inst->SetControlFromText(inst->FindControl("Enable Limiter"), "On") != hostlib::kNoErr) {
    state.SkipWithError(inst ? "cannot turn the limiter on" : error.c_str());
    return nullptr;
  }
  std::vector<std::uint8_t> fresh;
  if (inst->SaveState(&fresh) != hostlib::kNoErr) {
    state.SkipWithError("the instance gave no state");
    return nullptr;
  }
  *dayChunk = DayChunk(fresh);
  if (inst->LoadState(*dayChunk) != hostlib::kNoErr) {
    state.SkipWithError("the instance refused the day's state");
    return nullptr;
  }
  return inst;
}

// Renders 512-frame blocks of a -20 dBFS tone in real time on a thread of its own and times
// each block; `during` is told whether a chunk call runs, and only those blocks are kept.
class Player {
 public:
  explicit Player(kvhost::HostInstance* inst) : mInst(inst) {
    mThread = std::thread([this] { Run(); });
  }
  ~Player() { Stop(); }
  void During(bool on) { mDuring = on; }
  struct Block {
    double us;
    bool preempted;
  };
  // The blocks timed during chunk calls so far (after the player stopped).
  std::vector<Block> Stop() {
    mStop = true;
    if (mThread.joinable()) mThread.join();
    return mTimes;
  }

 private:
  static long InvoluntarySwitches() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nivcsw;
  }

  void Run() {
    std::vector<std::vector<float>> in(2, std::vector<float>(kHostBlock));
    std::vector<std::vector<float>> out(2, std::vector<float>(kHostBlock));
    float* ip[2] = {in[0].data(), in[1].data()};
    float* op[2] = {out[0].data(), out[1].data()};
    const auto period = std::chrono::duration<double>(kHostBlock / kRate);
    auto next = std::chrono::steady_clock::now();
    long t = 0;
    // Touched before the first block, so that no block's time includes a page fault of the
    // benchmark's own.
    mTimes.assign(1 << 20, Block{0.0, false});
    std::size_t kept = 0;
    while (!mStop) {
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kHostBlock; ++i)
          in[c][i] = 0.1f * static_cast<float>(std::sin(0.1309 * static_cast<double>(t + i)));
      t += kHostBlock;
      const bool during = mDuring;
      const long switchesBefore = InvoluntarySwitches();
      const auto start = std::chrono::steady_clock::now();
      mInst->Render(ip, op, kHostBlock);
      const auto end = std::chrono::steady_clock::now();
      if (during && kept < mTimes.size())
        mTimes[kept++] = {std::chrono::duration<double, std::micro>(end - start).count(),
                          InvoluntarySwitches() != switchesBefore};
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
      std::this_thread::sleep_until(next);
    }
    mTimes.resize(kept);
  }

  kvhost::HostInstance* mInst;
  std::atomic<bool> mStop{false};
  std::atomic<bool> mDuring{false};
  std::vector<Block> mTimes;
  std::thread mThread;
};

void Report(benchmark::State& state, const std::vector<Player::Block>& blocks, double callMs,
            long calls) {
  std::vector<double> calm, preempted;
  for (const Player::Block& b : blocks) (b.preempted ? preempted : calm).push_back(b.us);
  if (calm.empty()) {
    state.SkipWithError("no block was rendered unpreempted during the chunk calls");
    return;
  }
  std::sort(calm.begin(), calm.end());
  state.counters["longestBlockUs"] = calm.back();
  state.counters["medianBlockUs"] = calm[calm.size() / 2];
  state.counters["blocks"] = static_cast<double>(calm.size());
  state.counters["preemptedBlocks"] = static_cast<double>(preempted.size());
  state.counters["longestPreemptedBlockUs"] =
      preempted.empty() ? 0.0 : *std::max_element(preempted.begin(), preempted.end());
  state.counters["callMs"] = callMs / static_cast<double>(calls);
}

// The host saves the state (size call and write, as a host does) while the audio plays.
void BM_LongestBlockWhileHostSaves(benchmark::State& state) {
  std::vector<std::uint8_t> day;
  auto inst = DayInstance(state, &day);
  if (!inst) return;
  day = {};
  Player player(inst.get());
  double callMs = 0.0;
  long calls = 0;
  std::vector<std::uint8_t> chunk;
  for (auto _ : state) {
    player.During(true);
    const auto start = std::chrono::steady_clock::now();
    const long r = inst->SaveState(&chunk);
    callMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    player.During(false);
    ++calls;
    if (r != hostlib::kNoErr) state.SkipWithError("the save failed");
    chunk = {};
  }
  Report(state, player.Stop(), callMs, calls);
}
BENCHMARK(BM_LongestBlockWhileHostSaves)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The host restores the day's state while the audio plays.
void BM_LongestBlockWhileHostRestores(benchmark::State& state) {
  std::vector<std::uint8_t> day;
  auto inst = DayInstance(state, &day);
  if (!inst) return;
  Player player(inst.get());
  double callMs = 0.0;
  long calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::uint8_t> copy = day;
    state.ResumeTiming();
    player.During(true);
    const auto start = std::chrono::steady_clock::now();
    const long r = inst->LoadState(std::move(copy));
    callMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    player.During(false);
    ++calls;
    if (r != hostlib::kNoErr) state.SkipWithError("the restore failed");
  }
  Report(state, player.Stop(), callMs, calls);
}
BENCHMARK(BM_LongestBlockWhileHostRestores)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
