// The meter's allocations: a construction that fails part-way (an allocation refused at some
// point of it) releases everything it had made, and the block processing allocates nothing
// once set up. Replaces the global operator new and delete, so it is an executable of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <new>

#include "tests/plugin/MeterTestUtil.h"
#include "tests/support/alloc/CountingAllocator.h"

using metertest::TransportMeter;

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
  EXPECT_GT(k->GetMeter().History().Count(), 100);
}


// A synchronised start with the automatic export hands the finished run to the export worker
// without an allocation: the only one is the new run's first chunk of records. The worker is
// held in a writer meanwhile, so that every allocation counted is the audio thread's.
TEST(MeterBlockPath, ASynchronisedStartWithItsExportAllocatesOnlyTheNewRunsChunk) {
  metertest::UseTempSettingsRoot();
  metertest::UseSourceResources();
  TransportMeter k;
  metertest::SetUpStereo(k);
  metertest::SetParam(k, kAutoExportLogCSV, 1);
  metertest::SetParam(k, kSync, 1);
  std::atomic<bool> held{false}, release{false};
  k.GetMeter().SetExportWriter([&](const kvexport::ExportJob& job, kvexport::FileKind kind) {
    held = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return kvexport::WriteJobFile(job, kind);
  });
  metertest::Buffers b(2, 512);
  for (int i = 0; i < 512; ++i) b.in[0][i] = b.in[1][i] = 0.3 * std::sin(0.01 * i);
  k.mRunning = true;  // the first start: its export holds the worker
  for (int i = 0; i < 200; ++i) k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 512);
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  k.mRunning = false;
  k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 512);
  ASSERT_GT(k.GetMeter().History().Count(), 20);
  const int finished = k.GetMeter().History().Count();

  const long before = kvtest::AllocationCount();
  k.mRunning = true;
  for (int i = 0; i < 50; ++i) k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 512);
  const long made = kvtest::AllocationCount() - before;
  release = true;
  k.GetMeter().WaitForExports();
  EXPECT_EQ(made, 1);
  EXPECT_LT(k.GetMeter().History().Count(), finished);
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
