// The meter's allocations: a construction that fails part-way (an allocation refused at some
// point of it) releases everything it had made, and the block processing allocates nothing
// once set up. Replaces the global operator new and delete, so it is an executable of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/plugin/MeterTestUtil.h"
#include "tests/support/alloc/CountingAllocator.h"

namespace {

// Every setting that gives the block processing work: all eight channels measured, true-peak
// limiter, dialogue gating, pre-gain, automation outputs; at 48 kHz the speech detector runs.
TEST(MeterBlockPath, AllocatesNothingOnceSetUp) {
  metertest::UseTempSettingsRoot();
  metertest::UseSourceResources();
  std::unique_ptr<Korvanelle> k(CreateKorvanelle());
  k->SetChannelCounts(8, 8);
  k->SetSampleRate(48000.0);
  k->Reset();
  const int eightChannels = metertest::TextIndex(kChannelConfig, "7.1/8.0 Ch");
  ASSERT_GE(eightChannels, 0);
  metertest::SetParam(*k, kChannelConfig, eightChannels);
  metertest::SetParam(*k, kEnableLimiter, 1);
  metertest::SetParam(*k, kTruePeak_mode, 1);
  metertest::SetParam(*k, kGate_mode, metertest::TextIndex(kGate_mode, "Dial"));
  metertest::SetParam(*k, kPreGain, 2.0);
  metertest::SetParam(*k, kWriteAutomationData, 1);
  metertest::Buffers b(8, 512);
  for (int c = 0; c < 8; ++c) {
    for (int i = 0; i < 512; ++i) b.in[c][i] = 0.3 * std::sin(0.01 * (c + 1) * i);
  }
  // The first blocks take the first history record, whose chunk of records is made then.
  for (int i = 0; i < 4; ++i) k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 512);
  const long before = kvtest::AllocationCount();
  for (int i = 0; i < 1000; ++i) k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 512);
  EXPECT_EQ(kvtest::AllocationCount() - before, 0);  // 10.7 s: 106 records, all in that chunk
  EXPECT_GT(k->mHistory.Count(), 100);
}

TEST(MeterConstruction, AFailurePartWayReleasesWhatWasMade) {
  metertest::UseTempSettingsRoot();
  metertest::UseSourceResources();
  // A first construction fills the process-wide caches (fonts, tables, detector images).
  delete CreateKorvanelle();
  const long before = kvtest::AllocationCount();
  delete CreateKorvanelle();
  const long total = kvtest::AllocationCount() - before;
  ASSERT_GT(total, 100);
  const long live = kvtest::LiveAllocations();
  int failed = 0;
  constexpr int kSteps = 64;
  for (int step = 0; step < kSteps; ++step) {
    const long allow = total * step / kSteps;
    kvtest::FailAllocationsAfter(allow);
    Korvanelle* k = nullptr;
    try {
      k = CreateKorvanelle();
    } catch (const std::bad_alloc&) {
      ++failed;
    }
    kvtest::FailAllocationsAfter(-1);
    delete k;
    EXPECT_EQ(kvtest::LiveAllocations(), live) << "allocation " << allow << " of " << total << " refused";
  }
  EXPECT_GT(failed, kSteps / 2);
}

}  // namespace
