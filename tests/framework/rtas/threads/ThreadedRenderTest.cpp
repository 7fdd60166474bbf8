// Host control changes from a second thread while the audio thread renders (the plug-in
// mutex serialises them); run under ThreadSanitizer by scripts/tsan-host.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "tests/framework/rtas/HostTestUtil.h"

TEST(ThreadedRenderTest, ControlChangesWhileRendering) {
  auto module = hosttest::OpenTestModule();
  ASSERT_TRUE(module);
  kvhost::InstanceOptions o;
  o.numChannels = 2;
  o.hostBlockSize = 64;
  std::string error;
  auto inst = kvhost::HostInstance::Create(*module, o, &error);
  ASSERT_TRUE(inst) << error;
  const long controls = inst->NumControls();

  std::atomic<bool> stop{false};
  std::atomic<long> changes{0};
  std::thread editor([&] {
    std::mt19937 rng(99);
    std::uniform_int_distribution<long> ctl(1, controls);
    std::uniform_int_distribution<std::int32_t> value(0, hostlib::kControlMax);
    while (!stop.load()) {
      inst->SetControlValue(ctl(rng), value(rng));
      changes.fetch_add(1);
    }
  });

  hosttest::Planar in = hosttest::TestSignal(2, 256);
  hosttest::Planar out(2, 256);
  bool finite = true;
  for (int b = 0; b < 3000 || changes.load() < 200; ++b) {
    inst->Render(in.At(0), out.At(0), 1 + b % 256);
    for (float v : out.data[0]) finite = finite && std::isfinite(v);
  }
  stop = true;
  editor.join();
  EXPECT_TRUE(finite);
  EXPECT_GE(changes.load(), 200);
  // Latency is read by the host on its main thread while the block may change it.
  EXPECT_TRUE(inst->Latency() == 0 || inst->Latency() == 64);
}
