// The block path allocates nothing: the global operator
// new and delete of this test executable count while a block is processed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "framework/plug/IPlugBase.h"

namespace {
// Both atomics are initialised at compile time, so they are ready even when operator new runs
// before main, during static initialisation.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

// Every replaced form of new ends here. The count is taken before the allocation, so a failed
// request counts too.
void* CountedAlloc(std::size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
  // malloc(0) may return null, which would look like a lack of memory, so an empty request asks
  // for one byte.
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t n) { return CountedAlloc(n); }
void* operator new[](std::size_t n) { return CountedAlloc(n); }
// This form must report failure as null; an exception leaving a noexcept function would end the
// program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(n);
  } catch (...) {
    return nullptr;
  }
}
// Since every new above takes its memory from malloc, each form of delete has to give it back with
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// A plug-in whose block processing changes its latency, as the meter does when the limiter
// is switched (127 frames on, 0 off).
class LatencyPlug : public IPlugBase {
 public:
  LatencyPlug()
      : IPlugBase(4, "1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8", 1, "E", "P", "M", 0x010000, 1, 2, 0) {
    for (int i = 0; i < 4; ++i) GetParam(i)->SetupDouble("p", 0.0, 0.0, 1.0, 0.01);
    // As the host adapter's constructor.
    CreateLatencyDelayLine(NInChannels(), NOutChannels(), 0);
    ConnectInputChannels(0, NInChannels(), true);
    ConnectOutputChannels(0, NOutChannels(), true);
    ChangeBlockSize(1024);
  }
  // The latency changes before the samples are written, inside the processing call, so the work of
  // a change falls within the count.
  void ProcessAudioBlock(double** inputs, double** outputs, int nFrames) override {
    SetLatencySamples(mWantLatency);
    for (int c = 0; c < NOutChannels(); ++c)
      for (int f = 0; f < nFrames; ++f) outputs[c][f] = 0.5 * inputs[c][f];
  }
  void NotifyHostTouchParam(int) override {}
  void NotifyHostParamValue(int, double) override {}
  void NotifyHostReleaseParam(int) override {}
  void NotifyHostAllParams() override {}
  int QuerySamplePosition() override { return 0; }
  double QueryTempo() override { return 0; }
  void QueryTimeSignature(int*, int*) override {}
  void QueryTransportInfo(ITransportInfo*) override {}
  bool ResizeEditor(int, int, int) override { return false; }
  bool SendMidiEvent(IMidiEvent*) override { return false; }

  int mWantLatency = 0;
};

TEST(BlockPath, AllocatesNothing) {
  LatencyPlug plug;
  std::vector<std::vector<float>> in(8, std::vector<float>(1024, 0.25f));
  std::vector<std::vector<float>> out(8, std::vector<float>(1024));
  // The pointers stay valid because the channel vectors are not resized after this.
  std::vector<float*> ip, op;
  for (auto& v : in) ip.push_back(v.data());
  for (auto& v : out) op.push_back(v.data());

  // The host adapter's normal and bypassed block, under the plug-in mutex.
  auto block = [&](bool bypass, int nFrames) {
    std::lock_guard<std::recursive_mutex> lock(plug.mPlugLock);
    plug.BindInputBuffers(0, plug.NInChannels(), ip.data(), nFrames);
    plug.BindOutputBuffers(0, plug.NOutChannels(), op.data());
    plug.mBypassed = bypass;
    if (bypass)
      plug.CopyInputsToOutputsFloat(nFrames);
    else
      plug.RunProcessBlockFloat(nFrames);
  };

  block(false, 512);  // warm-up outside the count
  gAllocations = 0;
  gCounting = true;
  // Blocks 0 to 4 ask for 0, 5 to 9 for 127, and so on in turn. Every third block is bypassed, and
  // the length falls from 1024 to 975. Block 49 is a normal one asking for 127, the value checked
  // below.
  for (int k = 0; k < 50; ++k) {
    plug.mWantLatency = (k / 5) % 2 ? 127 : 0;  // switches inside the block path
    block(k % 3 == 0, 1024 - k);
  }
  // Counting stops before the checks, which may allocate themselves.
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_EQ(plug.mHostLatency, 127);
  EXPECT_EQ(plug.mLatencyDelay->mLength, 127);
}

// Guards the test above: if the replaced operators were not in use, its count of 0 would prove
// nothing.
TEST(BlockPath, CountingWorks) {
  gAllocations = 0;
  gCounting = true;
  // The vector object is itself made with new, which gives one allocation for the object and one
  // for its ten ints.
  std::vector<int>* v = new std::vector<int>(10);
  gCounting = false;
  delete v;
  EXPECT_GE(gAllocations.load(), 2);
}

}  // namespace
