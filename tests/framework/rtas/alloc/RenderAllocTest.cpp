// The render path allocates nothing once the instance is set up: every block shape the
// battery uses, bypass switches, MIDI and a running transport, counted by replacing the
// global operator new (the module loaded into this process allocates through it too).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#include "tests/framework/rtas/HostTestUtil.h"
#include "tests/support/alloc/CountingAllocator.h"

TEST(RenderAllocTest, RenderingAllocatesNothingAfterSetUp) {
  auto module = hosttest::OpenTestModule();
  ASSERT_TRUE(module);
  for (int channels : {1, 2, 8}) {
    kvhost::InstanceOptions o;
    o.numChannels = channels;
    o.hostBlockSize = 64;
    std::string error;
    auto inst = kvhost::HostInstance::Create(*module, o, &error);
    ASSERT_TRUE(inst) << error;
    ASSERT_EQ(inst->SetControlFromText(inst->FindControl("Latency"), "On"), 0);
    kvhost::Transport t;
    t.running = true;
    inst->SetTransport(t);
    const long frames = 3000;
    hosttest::Planar in = hosttest::TestSignal(channels, frames);
    hosttest::Planar out(channels, frames);
    std::mt19937 rng(7);
    std::uniform_int_distribution<long> len(1, 200);

    const long before = kvtest::AllocationCount();
    long done = 0;
    for (int b = 0; done < frames; ++b) {
      const long n = std::min(b % 5 == 0 ? 1L : len(rng), frames - done);
      if (b % 4 == 0) inst->SetBypass(b % 8 == 0);
      inst->Midi().Queue(b % 2, 0, 0x90, 60, 100);
      inst->Render(in.At(done), out.At(done), n);
      done += n;
    }
    EXPECT_EQ(kvtest::AllocationCount() - before, 0) << channels << " channels";

    // The counter does see what the module allocates (a chunk build does).
    std::vector<std::uint8_t> chunk;
    chunk.reserve(1 << 16);
    const long beforeSave = kvtest::AllocationCount();
    ASSERT_EQ(inst->SaveState(&chunk), 0);
    EXPECT_GT(kvtest::AllocationCount() - beforeSave, 0);
  }
}
