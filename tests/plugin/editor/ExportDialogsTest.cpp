// The exports through the editor: the file selectors' prepare and export commands, the
// automatic export's folder after a dialog, and an export failure shown as an alert.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "controls/pickers/IFileSelectorControl_SVG.h"
#include "meter/ExportWorker.h"
#include "meter/MeasurementExport.h"
#include "platform/wsys/Services.h"
#include "tests/plugin/ExportTestUtil.h"
#include "tests/plugin/MeterTestUtil.h"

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
  k_->mControlIdx.mExportSelectorIdx[ControlIndices::kLogExportSelector] = editor->AppendControl(log);
  k_->mControlIdx.mExportSelectorIdx[ControlIndices::kCsvExportSelector] = editor->AppendControl(csv);
  k_->mHistory.Append(RecordA());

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
  k_->WaitForExports();
  EXPECT_EQ(k_->mLogExportPath, chosenLog);
  EXPECT_EQ(k_->mCsvExportPath, chosenCsv);
  EXPECT_EQ(ReadFile(chosenLog).rfind("--- Korvanelle LogFile", 0), 0u);
  EXPECT_EQ(ReadFile(chosenCsv).rfind("Time,", 0), 0u);

  // The automatic export goes into the chosen log's folder, also after a cancelled dialog,
  // which writes nothing and empties the path.
  log->mFileName.clear();
  k_->HandleParamChange(kCmdExportLog);
  EXPECT_TRUE(k_->mLogExportPath.empty());
  k_->mAutoExportPending = true;
  k_->RunAutoExport();
  k_->WaitForExports();
  std::vector<std::string> logs, csvs;
  ExportedFiles(dir_ + "/chosen", &logs, &csvs, "run1.log");
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_EQ(csvs.size(), 1u);
  EXPECT_TRUE(k_->TakeExportFailures().empty());
}

// Failures are told: the folder that is no folder, the root, a file that cannot be created;
// the dialog export and the automatic export both reach the editor's next refresh.
TEST_F(ExportTest, ExportFailuresAreReportedAndLeaveNoFile) {
  kvexport::ExportJob job(100);
  job.automatic = true;
  std::ofstream(Path("plain")) << "x";
  const struct {
    std::string folder;
    const char* reason;
  } folders[] = {{Path("plain"), "Not a directory"},
                 {Path("missing"), "No such file or directory"},
                 {"/", "no export folder"},
                 {"", "no export folder"}};
  for (const auto& f : folders) {
    SCOPED_TRACE(f.folder);
    job.folder = f.folder;
    const kvexport::WriteOutcome r = kvexport::WriteJobFile(job, kvexport::FileKind::kCsv);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, f.reason);
  }
  EXPECT_EQ(ReadFile(Path("plain")), "x");

  k_->mHistory.Append(RecordA());
  k_->WriteCsvFile(dir_ + "/missing/run.csv");
  k_->mAutoExportFolder = Path("plain");
  k_->mAutoExportPending = true;
  k_->RunAutoExport();
  k_->WaitForExports();
  const std::vector<std::string> failures = k_->TakeExportFailures();
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(failures[0], "The export of the CSV file failed: " + dir_ +
                             "/missing/run.csv: No such file or directory");
  EXPECT_NE(failures[1].find("The automatic export of the log file failed: " + Path("plain") +
                             "/Korvanelle-Log-"),
            std::string::npos);
  EXPECT_NE(failures[1].find(": Not a directory"), std::string::npos);
  EXPECT_NE(failures[2].find("automatic export of the CSV file failed"), std::string::npos);
  EXPECT_TRUE(k_->TakeExportFailures().empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));

  // The editor's refresh shows a failure as an alert with the path and the reason, once.
  wsys::SystemServices().Reset();
  k_->WriteLogFile(dir_ + "/missing/run.log");
  k_->WaitForExports();
  k_->OnEditorIdle();
  k_->OnEditorIdle();
  const auto& alerts = wsys::SystemServices().mAlerts;
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].header, "Export");
  EXPECT_EQ(alerts[0].message, "The export of the log file failed: " + dir_ +
                                   "/missing/run.log: No such file or directory");
}

}  // namespace
