// The hand-over of a finished run to the automatic export at a synchronised start, while a
// reader keeps the history (the graph drawing), and the dialog export's copy taken beside the
// running measurement: every run is written whole, nothing of the next run gets in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin/MeterTestUtil.h"

namespace fs = std::filesystem;
using metertest::SetParam;
using metertest::TransportMeter;

namespace {

struct Blocks {
  explicit Blocks(int frames) : in(2, std::vector<double>(frames)), out(in) {
    for (auto& c : in) inPtr.push_back(c.data());
    for (auto& c : out) outPtr.push_back(c.data());
    for (int i = 0; i < frames; ++i) in[0][i] = in[1][i] = 0.1 * ((i % 48) < 24 ? 1.0 : -1.0);
  }
  std::vector<std::vector<double>> in, out;
  std::vector<double*> inPtr, outPtr;
};

// The data lines of every CSV of the folder ("No Data" files count as 0), sorted.
std::vector<int> CsvRecordCounts(const std::string& dir) {
  std::vector<int> counts;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("Korvanelle-LMData-", 0) != 0) continue;
    std::ifstream in(e.path());
    int lines = 0;
    std::string first;
    for (std::string line; std::getline(in, line); ++lines) {
      if (lines == 0) first = line;
    }
    counts.push_back(first.rfind("Time,", 0) == 0 ? lines - 1 : 0);
  }
  std::sort(counts.begin(), counts.end());
  return counts;
}

int CountFiles(const std::string& dir, const char* prefix) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    n += e.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

class ExportHandOverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
  void SetUp() override {
    dir_ = (fs::temp_directory_path() /
            ("kv-handover-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    metertest::SetUpStereo(k_);
    SetParam(k_, kSync, 1);
    SetParam(k_, kAutoExportLogCSV, 1);
    k_.mAutoExportFolder = dir_ + "/";
  }
  void TearDown() override {
    k_.WaitForExports();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Ten blocks of 480 frames: one history tick at 48 kHz.
  void Tick(int ticks) {
    for (int i = 0; i < ticks * 10; ++i) k_.ProcessAudioBlock(b_.inPtr.data(), b_.outPtr.data(), 480);
  }
  int RunRecords() {
    std::lock_guard<std::recursive_mutex> lock(k_.mPlugLock);
    return k_.mHistory.Count();
  }

  std::string dir_;
  TransportMeter k_;
  Blocks b_{480};
};

// 40 runs of different lengths, each ended by a stop and a new start while a reader keeps the
// history, as the graph does for its drawing pass: every run is written, each CSV holding
// exactly its run's records.
TEST_F(ExportHandOverTest, EveryRunIsWrittenWhileAReaderKeepsTheHistory) {
  k_.mRunning = true;
  Tick(1);
  std::vector<int> expected;
  for (int run = 0; run < 40; ++run) {
    Tick(3 + run);
    expected.push_back(RunRecords());
    k_.mRunning = false;
    Tick(1);
    {
      std::unique_lock<std::recursive_mutex> lock(k_.mPlugLock);
      HistoryList::Keep keep(k_.mHistory);
      lock.unlock();
      k_.mRunning = true;
      k_.ProcessAudioBlock(b_.inPtr.data(), b_.outPtr.data(), 480);  // the synchronised start
      lock.lock();
    }
    // The worker has four slots: each run is written before the next ends, so that none is
    // refused for want of a slot (the subject here is the reader's keep).
    k_.WaitForExports();
  }
  k_.WaitForExports();
  for (const std::string& failure : k_.TakeExportFailures()) ADD_FAILURE() << failure;
  std::vector<int> counts = CsvRecordCounts(dir_);
  // The first start ends an empty run.
  ASSERT_FALSE(counts.empty());
  if (counts.front() == 0) counts.erase(counts.begin());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(counts, expected);
  EXPECT_EQ(CountFiles(dir_, "Korvanelle-Log-"), CountFiles(dir_, "Korvanelle-LMData-"));
}

// A tool-bar export while the measurement goes on and a reader keeps the history: the file
// holds the records of the moment it was asked for, and the measurement loses none.
TEST_F(ExportHandOverTest, ADialogExportCopiesTheRunOfItsMomentBesideTheMeasurement) {
  SetParam(k_, kSync, 0);
  SetParam(k_, kPlay, 1);
  Tick(200);
  const int records = RunRecords();
  ASSERT_GE(records, 190);
  const std::string csv = dir_ + "/toolbar.csv";
  std::atomic<bool> stop{false};
  // The export takes the run of this moment; the measurement runs on while the worker copies.
  k_.WriteCsvFile(csv);
  std::thread audio([&] {
    while (!stop.load()) k_.ProcessAudioBlock(b_.inPtr.data(), b_.outPtr.data(), 480);
  });
  k_.WaitForExports();
  stop = true;
  audio.join();
  for (const std::string& failure : k_.TakeExportFailures()) ADD_FAILURE() << failure;
  std::ifstream in(csv);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines - 1, records);
  EXPECT_GE(RunRecords(), records);
  EXPECT_FALSE(k_.mHistory.IsKept());
}

// A reset while the export's copy keeps the run: the new run starts empty at once, the export
// still writes the old run whole, and the old records go when the copy is done.
TEST_F(ExportHandOverTest, AResetDuringTheCopyStartsEmptyAndTheExportKeepsItsRun) {
  SetParam(k_, kSync, 0);
  SetParam(k_, kPlay, 1);
  Tick(30);
  const int records = RunRecords();
  const std::string csv = dir_ + "/reset.csv";
  {
    // Holding the mutex keeps the worker from copying until the reset is done.
    std::lock_guard<std::recursive_mutex> lock(k_.mPlugLock);
    k_.WriteCsvFile(csv);
    k_.HandleParamChange(kCmdResetMeasurement);
    EXPECT_EQ(RunRecords(), 0);
  }
  k_.WaitForExports();
  std::ifstream in(csv);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines - 1, records);
  EXPECT_EQ(k_.mHistory.Count(), 0);  // the old run went with the copy's keep
}

// The data lines of a CSV file.
int CsvLines(const std::string& path) {
  std::ifstream in(path);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines - 1;
}

// A state restored while a tool-bar export keeps the history for its copy: the meter takes the
// state's records at once (and measures on after them), and the export writes the run of its
// moment whole.
TEST_F(ExportHandOverTest, ARestoreDuringTheCopyTakesTheStateAndTheExportKeepsItsRun) {
  SetParam(k_, kSync, 0);
  SetParam(k_, kPlay, 1);
  IByteBuffer state;
  {
    TransportMeter other;
    metertest::SetUpStereo(other);
    SetParam(other, kSync, 0);
    SetParam(other, kPlay, 1);
    for (int i = 0; i < 50 * 10; ++i) other.ProcessAudioBlock(b_.inPtr.data(), b_.outPtr.data(), 480);
    ASSERT_EQ(other.mHistory.Count(), 50);
    ASSERT_TRUE(other.SaveState(&state));
  }
  Tick(30);
  const int records = RunRecords();
  ASSERT_EQ(records, 30);
  const std::string csv = dir_ + "/restore.csv";
  {
    // Holding the mutex keeps the worker from finishing its copy before the restore.
    std::lock_guard<std::recursive_mutex> lock(k_.mPlugLock);
    k_.WriteCsvFile(csv);
    ASSERT_TRUE(k_.mHistory.IsKept());
    EXPECT_EQ(k_.LoadState(&state, 0), state.Size());
    EXPECT_TRUE(k_.LastRestore().accepted) << k_.LastRestore().reason;
    EXPECT_EQ(RunRecords(), 50);
  }
  Tick(5);
  EXPECT_EQ(RunRecords(), 55);
  k_.WaitForExports();
  for (const std::string& failure : k_.TakeExportFailures()) ADD_FAILURE() << failure;
  EXPECT_EQ(CsvLines(csv), records);
  EXPECT_FALSE(k_.mHistory.IsKept());
  EXPECT_EQ(RunRecords(), 55);
}

// The same while the worker copies a long history step by step beside the restore, the
// restore coming at once, a little later or near the end of the copy: the state's records win
// and the file holds the whole run of its moment.
TEST_F(ExportHandOverTest, ARestoreBesideALongCopyTakesTheStateAndTheExportKeepsItsRun) {
  SetParam(k_, kSync, 0);
  SetParam(k_, kPlay, 1);
  Tick(4);
  IByteBuffer state;
  ASSERT_TRUE(k_.SaveState(&state));
  constexpr int kRun = 60000;  // about 470 copy steps
  const std::string csv = dir_ + "/long.csv";
  for (int delayMs : {0, 1, 5}) {
    {
      std::lock_guard<std::recursive_mutex> lock(k_.mPlugLock);
      const HistoryRecord newest = *k_.mHistory.Newest();
      while (k_.mHistory.Count() < kRun) ASSERT_TRUE(k_.mHistory.Append(newest));
    }
    k_.WriteCsvFile(csv);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    EXPECT_EQ(k_.LoadState(&state, 0), state.Size());
    EXPECT_TRUE(k_.LastRestore().accepted) << k_.LastRestore().reason;
    EXPECT_EQ(RunRecords(), 4);
    k_.WaitForExports();
    for (const std::string& failure : k_.TakeExportFailures()) ADD_FAILURE() << failure;
    EXPECT_EQ(CsvLines(csv), kRun) << delayMs;
    EXPECT_EQ(RunRecords(), 4);
  }
}

}  // namespace
