// Transport and host rules of the meter: the synchronised start and the hosts that take a
// changed latency at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin/MeterTestUtil.h"

using metertest::Buffers;
using metertest::SetParam;

using metertest::TransportMeter;

namespace {


// The exported files of a folder: the number of logs, and the line count of each CSV.
struct Exported {
  int logs = 0;
  std::vector<int> csvLines;
};
Exported ExportedIn(const std::filesystem::path& folder) {
  Exported e;
  for (const auto& f : std::filesystem::directory_iterator(folder)) {
    const std::string name = f.path().filename().string();
    if (name.rfind("Korvanelle-Log-", 0) == 0) ++e.logs;
    if (name.rfind("Korvanelle-LMData-", 0) == 0) {
      std::ifstream in(f.path());
      int lines = 0;
      for (std::string line; std::getline(in, line);) ++lines;
      e.csvLines.push_back(lines);
    }
  }
  return e;
}

class MeterHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

TEST_F(MeterHostTest, SynchronisedStartRestartsOnceWithoutEditorControls) {
  TransportMeter k;
  metertest::SetUpStereo(k);
  // The automatic export writes into a folder of this test alone.
  const std::filesystem::path exports =
      std::filesystem::temp_directory_path() / ("kv-sync-export-" + std::to_string(getpid()));
  std::filesystem::create_directories(exports);
  Meter& m = k.GetMeter();
  m.SetAutoExportFolder(exports.string() + "/");
  SetParam(k, kAutoExportLogCSV, 1);
  SetParam(k, kSync, 1);
  SetParam(k, kGraph_Scroll, 0);
  // The TP Max alert on at -20 dBTP, in true-peak mode: the first run's input (-6 dBTP) is
  // above it at every record, the quiet input after the start (-40 dBTP) below it.
  SetParam(k, kTruePeak_mode, 1);
  SetParam(k, kTP_Max_Mode, metertest::TextIndex(kTP_Max_Mode, "On"));
  SetParam(k, kTP_Max_Level, -20.0);
  // The editor layout has recorded no controls: stale indices must not be followed.
  k.Controller().mGraphControlIdx = 5000;
  k.Controller().mTriggerControlIdx = 5001;
  Buffers b(2, 480);
  for (auto& v : b.in) std::fill(v.begin(), v.end(), 0.5);

  k.mRunning = true;  // first measuring run
  for (int i = 0; i < 30; ++i) k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  ASSERT_GT(m.History().Count(), 1);
  // That first start exported the empty measurement before it; its files carry the second
  // they were written in, which the export below need not share.
  m.WaitForExports();
  for (const auto& f : std::filesystem::directory_iterator(exports)) std::filesystem::remove(f.path());
  ASSERT_GT(m.Measured().alerts[kAlertTPMax].mCount, 0);
  k.mRunning = false;  // stopped: not measuring, the clock stands still
  const std::int64_t clock = m.Measured().clock.Frames();
  const int records = m.History().Count();
  k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  EXPECT_FALSE(m.Measured().measuring);
  EXPECT_EQ(m.Measured().clock.Frames(), clock);
  EXPECT_EQ(m.History().Count(), records);

  for (auto& v : b.in) std::fill(v.begin(), v.end(), 0.01);
  k.mRunning = true;  // the start: export request consumed, then a full restart
  k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  EXPECT_FALSE(m.AutoExportPending());
  m.WaitForExports();
  // One log and one CSV, holding the measurement that ended there: a header line and a line
  // per record.
  const Exported first = ExportedIn(exports);
  EXPECT_EQ(first.logs, 1);
  EXPECT_EQ(first.csvLines, std::vector<int>{1 + records});
  EXPECT_EQ(m.History().Count(), 1);  // the fresh measurement's first record
  EXPECT_EQ(m.Measured().alerts[kAlertTPMax].mCount, 0);
  // The graph's scrolling is turned on by the host's idle on the main thread, not by the block.
  EXPECT_EQ(k.GetParam(kGraph_Scroll)->mValue, 0.0);
  k.OnHostIdle();
  EXPECT_EQ(k.Controller().SettingInt(kGraph_Scroll), 1);
  EXPECT_DOUBLE_EQ(k.GetParam(kGraph_Scroll)->mValue, 1.0);
  EXPECT_EQ(m.Measured().clock.Frames(), 480);
  // Running on restarts nothing.
  for (int i = 0; i < 20; ++i) k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  EXPECT_GT(m.History().Count(), 1);
  EXPECT_EQ(m.Measured().clock.Frames(), 21 * 480);
  std::error_code ec;
  std::filesystem::remove_all(exports, ec);
}

// A state saved right after a synchronised start, before any idle call of the host, holds the
// graph's scrolling the start asked for, as the host's control shows it once the editor's
// request is applied: the save applies it first.
TEST_F(MeterHostTest, AStateSavedRightAfterASynchronisedStartHoldsTheGraphsScrolling) {
  TransportMeter k;
  metertest::SetUpStereo(k);
  SetParam(k, kSync, 1);
  SetParam(k, kGraph_Scroll, 0);
  Buffers b(2, 480);
  k.mRunning = false;
  k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  k.mRunning = true;  // the synchronised start
  k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  ASSERT_EQ(k.GetParam(kGraph_Scroll)->mValue, 0.0);
  IByteBuffer saved;
  ASSERT_TRUE(k.SaveState(&saved));
  EXPECT_EQ(k.GetParam(kGraph_Scroll)->mValue, 1.0);
  TransportMeter restored;
  metertest::SetUpStereo(restored);
  SetParam(restored, kGraph_Scroll, 0);
  EXPECT_EQ(restored.LoadState(&saved, 0), saved.Size());
  EXPECT_EQ(restored.GetParam(kGraph_Scroll)->mValue, 1.0);
}

// The export of a finished run is written on the export worker: a synchronised start and the
// audio blocks after it never wait for a writer, however slow, and the file holds the run that
// ended. A second start while the first export is still written queues its own export.
TEST_F(MeterHostTest, AudioBlocksDoNotWaitForASlowExportWriter) {
  TransportMeter k;
  metertest::SetUpStereo(k);
  const std::filesystem::path exports =
      std::filesystem::temp_directory_path() / ("kv-slow-export-" + std::to_string(getpid()));
  std::filesystem::remove_all(exports);
  std::filesystem::create_directories(exports);
  Meter& m = k.GetMeter();
  m.SetAutoExportFolder(exports.string() + "/");
  SetParam(k, kAutoExportLogCSV, 1);
  SetParam(k, kSync, 1);
  Buffers b(2, 480);
  for (auto& v : b.in) std::fill(v.begin(), v.end(), 0.25);

  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::atomic<int> writes{0};
  m.SetExportWriter([&](const kvexport::ExportJob& job, kvexport::FileKind kind) {
    ++writes;
    gate.wait();
    return kvexport::WriteJobFile(job, kind);
  });

  k.mRunning = true;  // first run (its start exports the empty measurement before it)
  for (int i = 0; i < 60; ++i) k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  const int firstRun = m.History().Count();
  ASSERT_GT(firstRun, 1);
  k.mRunning = false;
  k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);

  // The writer is stuck on its first file before the next starts come: on a loaded machine the
  // worker may not have picked up the job yet, and the blocks would then never meet it.
  for (int i = 0; i < 3000 && writes.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (writes.load() == 0) {
    open.set_value();  // nothing may stay stuck behind a failed test
    FAIL() << "the worker never took the first export";
  }

  // Two more starts and their blocks, on a thread of their own, while the writer is stuck.
  auto blocks = std::async(std::launch::async, [&] {
    k.mRunning = true;
    for (int i = 0; i < 20; ++i) k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
    k.mRunning = false;
    k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
    k.mRunning = true;
    for (int i = 0; i < 20; ++i) k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  });
  const auto status = blocks.wait_for(std::chrono::seconds(30));
  open.set_value();  // let the writer go in any case, so that nothing hangs
  blocks.wait();
  EXPECT_EQ(status, std::future_status::ready) << "an audio block waited for the writer";
  EXPECT_GE(writes.load(), 1);
  m.WaitForExports();
  EXPECT_TRUE(m.TakeExportFailures().empty());

  // Three starts: three logs and three CSVs, none replacing another. The first run's CSV has a
  // header and one line per record of that run.
  const Exported three = ExportedIn(exports);
  EXPECT_EQ(three.logs, 3);
  ASSERT_EQ(three.csvLines.size(), 3u);
  EXPECT_EQ(std::count(three.csvLines.begin(), three.csvLines.end(), 1 + firstRun), 1);
  std::error_code ec;
  std::filesystem::remove_all(exports, ec);
}

TEST_F(MeterHostTest, LatencyGoesToTheHostAtOnceOnlyForTheNamedHosts) {
  struct Case {
    int hostId;
    int latencyAtOnce;
  };
  for (const Case c : {Case{21, 127}, Case{26, 127}, Case{7, 127}, Case{32, 127}, Case{40, 127},
                       Case{-1, 0}, Case{29, 0}}) {
    std::unique_ptr<Korvanelle> k(CreateKorvanelle());
    k->mHostId = c.hostId;
    SetParam(*k, kEnableLimiter, 1);
    EXPECT_EQ(k->GetLatency(), c.latencyAtOnce) << c.hostId;
  }
}

TEST_F(MeterHostTest, TransportHookRestartsOnlyUnderItsHostWithSync) {
  struct Case {
    int hostId;
    bool started;
    int sync;
    bool restarts;
  };
  for (const Case c : {Case{29, true, 1, true}, Case{29, false, 1, false},
                       Case{29, true, 0, false}, Case{21, true, 1, false}}) {
    std::unique_ptr<Korvanelle> k(CreateKorvanelle());
    k->SetChannelCounts(2, 2);
    SetParam(*k, kSync, c.sync);
    Buffers b(2, 512);
    for (int i = 0; i < 20; ++i) k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 512);
    const int records = k->GetMeter().History().Count();
    ASSERT_GT(records, 1);
    k->mHostId = c.hostId;
    k->OnTransportStateChange(c.started);
    EXPECT_EQ(k->GetMeter().History().Count(), c.restarts ? 0 : records) << c.hostId;
  }
}

}  // namespace
