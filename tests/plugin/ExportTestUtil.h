#pragma once
// The fixture of the export tests that need the plug-in object: its parameter handler, the
// editor's export commands and file selectors; the records are the meter's export tests'.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "tests/meter/ExportRecords.h"
#include "tests/plugin/MeterTestUtil.h"

namespace exporttest {

class ExportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }

  void SetUp() override {
    dir_ = (std::filesystem::temp_directory_path() /
            ("kv-export-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    k_ = metertest::MakeMeterOf<metertest::TransportMeter>(2, 48000.0);
  }
  void TearDown() override {
    k_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Path(const char* name) const { return dir_ + "/" + name; }

  // One block of silence through the plug-in, as the host runs it (under the plug-in mutex).
  void Block() {
    metertest::Buffers b(2, 480);
    std::lock_guard<std::recursive_mutex> lock(k_->mPlugLock);
    k_->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  }

  // A synchronised start of the measurement with the automatic export on: Sync on, a block
  // with the host's transport stopped, then one with it running.
  void SynchronisedStart() {
    metertest::SetParam(*k_, kSync, 1.0);
    metertest::SetParam(*k_, kAutoExportLogCSV, 1.0);
    k_->mRunning = false;
    Block();
    k_->mRunning = true;
    Block();
  }

  std::string dir_;
  // The plug-in under a host transport the test drives (stopped until a test starts it).
  std::unique_ptr<metertest::TransportMeter> k_;
};

}  // namespace exporttest
