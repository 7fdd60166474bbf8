// A state restored by the plug-in while a dialog export's copy keeps the history: the meter
// takes the state's records at once and measures on after them, and the export writes the run
// of its moment whole. (The hand-over of a run to the automatic export and the dialog export
// beside the measurement are the meter's: tests/meter/MeterExportHandOverTest.cpp.)
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin/MeterTestUtil.h"
#include "tests/support/SquareBlocks.h"
#include "tests/support/MeterHistory.h"

namespace fs = std::filesystem;
using metertest::SetParam;
using metertest::TransportMeter;

namespace {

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
    k_.GetMeter().SetAutoExportFolder(dir_ + "/");
  }
  void TearDown() override {
    k_.GetMeter().WaitForExports();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Ten blocks of 480 frames: one history tick at 48 kHz.
  void Tick(int ticks) {
    for (int i = 0; i < ticks * 10; ++i) k_.ProcessAudioBlock(b_.inPtr.data(), b_.outPtr.data(), 480);
  }
  int RunRecords() {
    std::lock_guard<std::recursive_mutex> lock(k_.mPlugLock);
    return k_.GetMeter().History().Count();
  }

  std::string dir_;
  TransportMeter k_;
  SquareBlocks b_{480};
};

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
    ASSERT_EQ(other.GetMeter().History().Count(), 50);
    ASSERT_TRUE(other.SaveState(&state));
  }
  Tick(30);
  const int records = RunRecords();
  ASSERT_EQ(records, 30);
  const std::string csv = dir_ + "/restore.csv";
  {
    // Holding the mutex keeps the worker from finishing its copy before the restore.
    std::lock_guard<std::recursive_mutex> lock(k_.mPlugLock);
    k_.GetMeter().WriteCsvFile(csv);
    ASSERT_TRUE(k_.GetMeter().History().IsKept());
    EXPECT_EQ(k_.LoadState(&state, 0), state.Size());
    EXPECT_TRUE(k_.LastRestore().accepted) << k_.LastRestore().reason;
    EXPECT_EQ(RunRecords(), 50);
  }
  Tick(5);
  EXPECT_EQ(RunRecords(), 55);
  k_.GetMeter().WaitForExports();
  for (const std::string& failure : k_.GetMeter().TakeExportFailures()) ADD_FAILURE() << failure;
  EXPECT_EQ(CsvLines(csv), records);
  EXPECT_FALSE(k_.GetMeter().History().IsKept());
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
    HistoryRecord newest;
    {
      std::lock_guard<std::recursive_mutex> lock(k_.mPlugLock);
      const HistoryList& history = k_.GetMeter().History();
      newest = *history.At(history.Count() - 1);
    }
    ASSERT_TRUE(metertest::FillHistory(k_.GetMeter(), kRun, newest));
    ASSERT_EQ(RunRecords(), kRun);
    k_.GetMeter().WriteCsvFile(csv);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    EXPECT_EQ(k_.LoadState(&state, 0), state.Size());
    EXPECT_TRUE(k_.LastRestore().accepted) << k_.LastRestore().reason;
    EXPECT_EQ(RunRecords(), 4);
    k_.GetMeter().WaitForExports();
    for (const std::string& failure : k_.GetMeter().TakeExportFailures()) ADD_FAILURE() << failure;
    EXPECT_EQ(CsvLines(csv), kRun) << delayMs;
    EXPECT_EQ(RunRecords(), 4);
  }
}

}  // namespace
