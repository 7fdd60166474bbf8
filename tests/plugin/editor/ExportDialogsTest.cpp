// The exports through the editor: the file selectors' prepare and export commands, the
// automatic export's folder after a dialog, and an export failure shown as an alert. (The
// failures the meter notes are the meter's tests: tests/meter/MeterExportTest.cpp.)
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "controls/pickers/IFileSelectorControl_SVG.h"
#include "platform/wsys/Services.h"
#include "tests/plugin/ExportTestUtil.h"
#include "tests/plugin/MeterTestUtil.h"
#include "tests/support/MeterHistory.h"

using exporttest::ExportedFiles;
using exporttest::ExportTest;
using exporttest::RecordA;
using exporttest::StampNow;
using metertest::ReadFile;

namespace {

// The export commands of the two selectors, with the dialog's answer put into the selector as
// the platform's dialog leaves it; the automatic export follows the last confirmed log dialog.
TEST_F(ExportTest, ExportCommandsAndTheAutomaticExportFolder) {
  IGraphics* editor = k_->Editor();
  ASSERT_NE(editor, nullptr);
  auto* log = new IFileSelectorControl_SVG(k_.get(), IRECT(0, 0, 10, 10), kCmdExportLog,
                                           kCmdPrepareLogExport, nullptr, 1, "", "log");
  auto* csv = new IFileSelectorControl_SVG(k_.get(), IRECT(0, 0, 10, 10), kCmdExportCsv,
                                           kCmdPrepareCsvExport, nullptr, 1, "", "csv");
  ControlIndices& indices = k_->Controller().mControlIdx;
  indices.mExportSelectorIdx[ControlIndices::kLogExportSelector] = editor->AppendControl(log);
  indices.mExportSelectorIdx[ControlIndices::kCsvExportSelector] = editor->AppendControl(csv);
  HistoryList run;
  ASSERT_TRUE(run.Append(RecordA()));
  ASSERT_TRUE(metertest::PutHistory(k_->GetMeter(), run));

  // The prepare commands propose time-stamped names without folder or extension.
  const std::string before = StampNow();
  k_->HandleParamChange(kCmdPrepareLogExport);
  k_->HandleParamChange(kCmdPrepareCsvExport);
  const std::string after = StampNow();
  static const std::regex kLogName("Korvanelle-Log-(\\d{8}-\\d{6})");
  static const std::regex kCsvName("Korvanelle-LMData-(\\d{8}-\\d{6})");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(log->mFileName, m, kLogName)) << log->mFileName;
  EXPECT_LE(before, m[1].str());
  EXPECT_LE(m[1].str(), after);
  EXPECT_TRUE(std::regex_match(csv->mFileName, kCsvName)) << csv->mFileName;

  // Confirmed dialogs: each file is written as chosen, an existing one replaced.
  std::filesystem::create_directories(dir_ + "/chosen");
  const std::string chosenLog = dir_ + "/chosen/run1.log";
  const std::string chosenCsv = dir_ + "/run1.csv";
  std::ofstream(chosenCsv) << "old";
  log->mFileName = chosenLog;
  log->mDirectory = dir_ + "/chosen/";
  csv->mFileName = chosenCsv;
  csv->mDirectory = dir_ + "/";
  k_->HandleParamChange(kCmdExportLog);
  k_->HandleParamChange(kCmdExportCsv);
  k_->GetMeter().WaitForExports();
  EXPECT_EQ(ReadFile(chosenLog).rfind("--- Korvanelle LogFile", 0), 0u);
  EXPECT_EQ(ReadFile(chosenCsv).rfind("Time,", 0), 0u);
  EXPECT_EQ(k_->GetMeter().AutoExportFolder(), dir_ + "/chosen/");

  // The automatic export goes into the chosen log's folder, also after a cancelled dialog,
  // which writes nothing and leaves that folder.
  log->mFileName.clear();
  k_->HandleParamChange(kCmdExportLog);
  k_->GetMeter().WaitForExports();
  EXPECT_EQ(k_->GetMeter().AutoExportFolder(), dir_ + "/chosen/");
  std::vector<std::string> logs, csvs;
  ExportedFiles(dir_ + "/chosen", &logs, &csvs, "run1.log");
  EXPECT_TRUE(logs.empty());
  EXPECT_TRUE(csvs.empty());
  SynchronisedStart();
  k_->GetMeter().WaitForExports();
  ExportedFiles(dir_ + "/chosen", &logs, &csvs, "run1.log");
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_EQ(csvs.size(), 1u);
  EXPECT_TRUE(k_->GetMeter().TakeExportFailures().empty());
}

// An export failure reaches the editor's refresh, which shows it as an alert with the path and
// the reason, once.
TEST_F(ExportTest, AnExportFailureIsShownOnceAsAnAlert) {
  HistoryList run;
  ASSERT_TRUE(run.Append(RecordA()));
  ASSERT_TRUE(metertest::PutHistory(k_->GetMeter(), run));
  wsys::SystemServices().Reset();
  k_->GetMeter().WriteLogFile(dir_ + "/missing/run.log");
  k_->GetMeter().WaitForExports();
  k_->OnEditorIdle();
  k_->OnEditorIdle();
  const auto& alerts = wsys::SystemServices().mAlerts;
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].header, "Export");
  EXPECT_EQ(alerts[0].message, "The export of the log file failed: " + dir_ +
                                   "/missing/run.log: No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
}

}  // namespace
