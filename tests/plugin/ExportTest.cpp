// The exports through the plug-in object: the CSV separator's text under the decimal comma, the
// trigger parameter, and the settings folder the plug-in gives its meter for the automatic
// exports. The exports themselves are the meter's (tests/meter/MeterExportTest.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/plugin/ExportTestUtil.h"
#include "tests/plugin/MeterTestUtil.h"

using exporttest::ExportTest;
using metertest::SetParam;

namespace fs = std::filesystem;

namespace {

// With the decimal comma the separator's "," choice tells that ";" is written.
TEST_F(ExportTest, TheSeparatorTextTellsOfTheSemicolonWithTheDecimalComma) {
  const IParam* separator = k_->GetParam(kExport_CSVSeparator);
  ASSERT_STREQ(separator->GetDisplayTextForValue(0), "Comma (,)");
  SetParam(*k_, kExport_DecimalFormat, 1.0);
  EXPECT_STREQ(separator->GetDisplayTextForValue(0), "; (dec. comma)");
  EXPECT_STREQ(separator->GetDisplayTextForValue(1), "Semi. (;)");
  SetParam(*k_, kExport_DecimalFormat, 0.0);
  EXPECT_STREQ(separator->GetDisplayTextForValue(0), "Comma (,)");
}

// Without a pending automatic export the trigger parameter writes nothing.
TEST_F(ExportTest, AutoExportThroughTriggerParameter) {
  k_->GetMeter().SetAutoExportFolder(dir_);
  SetParam(*k_, kTrigger, 0.0);
  SetParam(*k_, kTrigger, 1.0);
  k_->GetMeter().WaitForExports();
  k_->GetMeter().RunAutoExport();
  k_->GetMeter().WaitForExports();
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_FALSE(k_->GetMeter().AutoExportPending());
}

// Before any log dialog the automatic export writes into the settings folder.
TEST_F(ExportTest, AutoExportBeforeAnyDialogUsesTheSettingsFolder) {
  ASSERT_FALSE(k_->mProductFolder.empty());
  ASSERT_TRUE(k_->GetMeter().AutoExportFolder().empty());
  SynchronisedStart();
  k_->GetMeter().WaitForExports();
  int logs = 0, csvs = 0;
  for (const auto& e : fs::directory_iterator(k_->mProductFolder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("Korvanelle-Log-", 0) == 0) ++logs;
    if (name.rfind("Korvanelle-LMData-", 0) == 0) ++csvs;
    if (name.rfind("Korvanelle-", 0) == 0) fs::remove(e.path());
  }
  EXPECT_EQ(logs, 1);
  EXPECT_EQ(csvs, 1);
}

}  // namespace
