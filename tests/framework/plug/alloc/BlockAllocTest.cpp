// The block path allocates nothing: the global operator
// new and delete of this test executable count while a block is processed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "tests/support/HostlessPlug.h"
#include "tests/support/alloc/CountingAllocator.h"

namespace {

// A plug-in whose block processing changes its latency, as the meter does when the limiter
// is switched (127 frames on, 0 off).
class LatencyPlug : public HostlessPlug {
 public:
  LatencyPlug()
      : HostlessPlug(4, "1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8", 1, "E", "P", "M", 0x010000, 1, 2, 0) {
    for (int i = 0; i < 4; ++i) GetParam(i)->SetupDouble("p", 0.0, 0.0, 1.0, 0.01);
    // As the host adapter's constructor.
    CreateLatencyDelayLine(NInChannels(), NOutChannels(), 0);
    ConnectInputChannels(0, NInChannels(), true);
    ConnectOutputChannels(0, NOutChannels(), true);
    ChangeBlockSize(1024);
  }
  void ProcessAudioBlock(double** inputs, double** outputs, int nFrames) override {
    SetLatencySamples(mWantLatency);
    for (int c = 0; c < NOutChannels(); ++c)
      for (int f = 0; f < nFrames; ++f) outputs[c][f] = 0.5 * inputs[c][f];
  }
  double QueryTempo() override { return 0; }
  void QueryTimeSignature(int*, int*) override {}
  bool ResizeEditor(int, int, int) override { return false; }

  int mWantLatency = 0;
};

TEST(BlockPath, AllocatesNothing) {
  LatencyPlug plug;
  std::vector<std::vector<float>> in(8, std::vector<float>(1024, 0.25f));
  std::vector<std::vector<float>> out(8, std::vector<float>(1024));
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
  const long before = kvtest::AllocationCount();
  for (int k = 0; k < 50; ++k) {
    plug.mWantLatency = (k / 5) % 2 ? 127 : 0;  // switches inside the block path
    block(k % 3 == 0, 1024 - k);
  }
  EXPECT_EQ(kvtest::AllocationCount() - before, 0);
  EXPECT_EQ(plug.mHostLatency, 127);
  EXPECT_EQ(plug.mLatencyDelay->mLength, 127);
}

TEST(BlockPath, CountingWorks) {
  // The vector escapes through a volatile pointer, so that the compiler cannot leave its
  // allocations out.
  static std::vector<int>* volatile escaped = nullptr;
  const long before = kvtest::AllocationCount();
  escaped = new std::vector<int>(10);
  const long after = kvtest::AllocationCount();
  delete escaped;
  EXPECT_GE(after - before, 2);
}

}  // namespace
