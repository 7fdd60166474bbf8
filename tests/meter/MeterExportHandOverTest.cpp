// The meter's hand-over of a finished run to the automatic export at a synchronised start,
// while a reader keeps the history (the graph drawing), and the dialog export's copy taken
// beside the running measurement: every run is written whole, nothing of the next run gets in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "history/KeptHistory.h"
#include "tests/meter/ExportRecords.h"
#include "tests/meter/HistoryActs.h"
#include "tests/meter/MeterPlug.h"
#include "tests/support/SquareBlocks.h"

namespace fs = std::filesystem;

namespace {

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

// The data lines of a CSV file.
int CsvLines(const std::string& path) {
  std::ifstream in(path);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines - 1;
}

// The meter with Sync and the automatic export on, exporting into a folder of the test's.
class MeterExportHandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() /
            ("kv-meter-handover-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    m_.ApplySetting(kSync, 1);
    m_.ApplySetting(kAutoExportLogCSV, 1);
    m_.SetAutoExportFolder(dir_ + "/");
    m_.SetTransport(false);
  }
  void TearDown() override {
    m_.WaitForExports();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Block() { m_.Process(b_.inPtr.data(), b_.outPtr.data(), 480); }
  // Ten blocks of 480 frames: one history tick at 48 kHz.
  void Tick(int ticks) {
    for (int i = 0; i < ticks * 10; ++i) Block();
  }
  int RunRecords() {
    std::lock_guard<std::recursive_mutex> lock(m_.mutex);
    return m_.History().Count();
  }

  std::string dir_;
  MeterPlug m_;
  SquareBlocks b_{480};
};

// 40 runs of different lengths, each ended by a stop and a new start while a reader keeps the
// history, as the graph does for its drawing pass: every run is written, each CSV holding
// exactly its run's records.
TEST_F(MeterExportHandOverTest, EveryRunIsWrittenWhileAReaderKeepsTheHistory) {
  m_.SetTransport(true);
  Tick(1);
  std::vector<int> expected;
  for (int run = 0; run < 40; ++run) {
    Tick(3 + run);
    expected.push_back(RunRecords());
    m_.SetTransport(false);
    Tick(1);
    {
      std::unique_lock<std::recursive_mutex> lock(m_.mutex);
      KeptHistory keep;
      ASSERT_TRUE(keep.Take(m_.History(), m_.mutex));
      lock.unlock();
      m_.SetTransport(true);
      Block();  // the synchronised start
      lock.lock();
    }
    // The worker has four slots: each run is written before the next ends, so that none is
    // refused for want of a slot (the subject here is the reader's keep).
    m_.WaitForExports();
  }
  m_.WaitForExports();
  for (const std::string& failure : m_.TakeExportFailures()) ADD_FAILURE() << failure;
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
TEST_F(MeterExportHandOverTest, ADialogExportCopiesTheRunOfItsMomentBesideTheMeasurement) {
  m_.ApplySetting(kSync, 0);
  m_.ApplySetting(kPlay, 1);
  Tick(200);
  const int records = RunRecords();
  ASSERT_GE(records, 190);
  const std::string csv = dir_ + "/toolbar.csv";
  std::atomic<bool> stop{false};
  // The export takes the run of this moment; the measurement runs on while the worker copies.
  m_.WriteCsvFile(csv);
  std::thread audio([&] {
    while (!stop.load()) Block();
  });
  m_.WaitForExports();
  stop = true;
  audio.join();
  for (const std::string& failure : m_.TakeExportFailures()) ADD_FAILURE() << failure;
  std::ifstream in(csv);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines - 1, records);
  EXPECT_GE(RunRecords(), records);
  EXPECT_FALSE(m_.History().IsKept());
}

// A reset while the export's copy keeps the run: the new run starts empty at once, the export
// still writes the old run whole, and the old records go when the copy is done.
TEST_F(MeterExportHandOverTest, AResetDuringTheCopyStartsEmptyAndTheExportKeepsItsRun) {
  m_.ApplySetting(kSync, 0);
  m_.ApplySetting(kPlay, 1);
  Tick(30);
  const int records = RunRecords();
  const std::string csv = dir_ + "/reset.csv";
  {
    // Holding the mutex keeps the worker from copying until the reset is done.
    std::lock_guard<std::recursive_mutex> lock(m_.mutex);
    m_.WriteCsvFile(csv);
    m_.ResetMeasurement();
    EXPECT_EQ(RunRecords(), 0);
  }
  m_.WaitForExports();
  EXPECT_EQ(CsvLines(csv), records);
  EXPECT_EQ(m_.History().Count(), 0);  // the old run went with the copy's keep
}

// The records a dialog export keeps are the ones of the moment it was asked for, whatever
// happens before the worker comes to copy them (it is busy with an earlier export here): the
// file is the one an export at rest of that moment writes.
TEST_F(MeterExportHandOverTest, ADialogExportWritesItsMomentWhateverHappensBeforeItsCopy) {
  for (const metertest::HistoryAct& row : metertest::kHistoryActs) {
    SCOPED_TRACE(row.what);
    MeterPlug m("/tmp/", metertest::kActsCapacity);
    SquareBlocks b(480);
    ASSERT_TRUE(metertest::PrepareForActs(m, b));
    const std::string atRest = dir_ + "/at-rest.csv", kept = dir_ + "/kept.csv",
                      first = dir_ + "/first.csv";
    m.WriteCsvFile(atRest);
    m.WaitForExports();
    // The worker writes `first` only once the act is done; `kept` waits behind it.
    std::binary_semaphore actDone(0);
    m.SetExportWriter([&](const kvexport::ExportJob& job, kvexport::FileKind kind) {
      if (job.path == first) actDone.acquire();
      return kvexport::WriteJobFile(job, kind);
    });
    m.WriteCsvFile(first);
    m.WriteCsvFile(kept);
    row.act(m, b);
    actDone.release();
    m.WaitForExports();
    for (const std::string& failure : m.TakeExportFailures()) ADD_FAILURE() << failure;
    EXPECT_EQ(exporttest::FileText(kept), exporttest::FileText(atRest));
    EXPECT_GT(CsvLines(kept), metertest::kActsCapacity - 1);
  }
}

}  // namespace
