// The measurement exports: the CSV table, the log summary and the automatic export.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <ctime>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>

#include "meter/ExportWorker.h"
#include "meter/MeasurementExport.h"
#include "tests/plugin/ExportTestUtil.h"
#include "tests/plugin/MeterTestUtil.h"

using exporttest::ExportedFiles;
using exporttest::ExportTest;
using exporttest::RecordA;
using exporttest::RecordB;
using exporttest::StampNow;
using metertest::MakeMeter;
using metertest::ReadFile;
using metertest::SetParam;

namespace fs = std::filesystem;

namespace {

// Joins lines with CR LF after each, as the log writes them.
std::string CrLf(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* l : lines) {
    text += l;
    text += "\r\n";
  }
  return text;
}

TEST_F(ExportTest, EmptyHistoryWritesNoDataInBothFiles) {
  Columns({kCSVExport_IL, kCSVExport_SL, kCSVExport_AlertLM});
  SetParam(*k_, kGate_mode, 3.0);
  k_->mAlerts[kAlertILMax].mMode = AlertTrigger::kOn;
  k_->WriteCsvFile(Path("a.csv"));
  k_->WriteLogFile(Path("a.log"));
  k_->WaitForExports();
  EXPECT_EQ(ReadFile(Path("a.csv")), "No Data\r\n");
  EXPECT_EQ(ReadFile(Path("a.log")), "No Data\r\n");
}

struct CsvCase {
  const char* name;
  int gateMode, unitMode;
  double refOffset;
  int separator, decimal;
  std::vector<int> columns;
  const char* expected;
};

TEST_F(ExportTest, CsvTableOfTwoRecords) {
  const std::vector<int> all = [] {
    std::vector<int> v;
    for (int p = kCSVExport_IL; p <= kCSVExport_DIALPRESENT; ++p) v.push_back(p);
    return v;
  }();
  const std::vector<int> ilSlTp = {kCSVExport_IL, kCSVExport_SL, kCSVExport_TP};
  const CsvCase cases[] = {
      {"LUFS, comma, dot", 1, 1, 0.0, 0, 0, ilSlTp,
       "Time,IL (LUFS),SL (LUFS),TP (dBTP),\n"
       "00:01:23.4,-23.1,-22.8,-1.2,\n"
       "01:02:03.5,-143.3,-143.3,-144.0,\n"},
      {"reference offset shifts levels, not peaks", 1, 1, -23.0, 0, 0, ilSlTp,
       "Time,IL (LU),SL (LU),TP (dBTP),\n"
       "00:01:23.4,-0.1,0.2,-1.2,\n"
       "01:02:03.5,-120.3,-120.3,-144.0,\n"},
      {"semicolon with decimal comma", 1, 1, 0.0, 1, 1, ilSlTp,
       "Time;IL (LUFS);SL (LUFS);TP (dBTP);\n"
       "00:01:23,4;-23,1;-22,8;-1,2;\n"
       "01:02:03,5;-143,3;-143,3;-144,0;\n"},
      // A "," would split every number: the decimal comma always goes with ";".
      {"comma separator with decimal comma", 1, 1, 0.0, 0, 1, ilSlTp,
       "Time;IL (LUFS);SL (LUFS);TP (dBTP);\n"
       "00:01:23,4;-23,1;-22,8;-1,2;\n"
       "01:02:03,5;-143,3;-143,3;-144,0;\n"},
      {"semicolon with dot", 0, 2, 0.0, 1, 0, {kCSVExport_LRA, kCSVExport_PxR},
       "Time;LRA (LK);PLR (LK);PSR (LK);\n"
       "00:01:23.4;7.3;12.6;9.1;\n"
       "01:02:03.5;0.0;0.0;0.0;\n"},
      {"no columns", 2, 0, 0.0, 0, 0, {},
       "Time,\n00:01:23.4,\n01:02:03.5,\n"},
      {"dialogue gate, offset", 3, 1, -23.0, 0, 0,
       {kCSVExport_IL, kCSVExport_LRA, kCSVExport_SLMAX, kCSVExport_LRALOW},
       "Time,IL Dial (LU),IL (LU),LRA Dial (LU),LRA (LU),SL Max (LU),LRA Low (LU),\n"
       "00:01:23.4,-0.1,-1.2,7.3,8.4,2.5,-7.2,\n"
       "01:02:03.5,-120.3,-120.3,0.0,0.0,3.0,-8.0,\n"},
      {"every column, programme gate", 0, 0, 0.0, 0, 0, all,
       "Time,IL (dBFS),SL (dBFS),ML (dBFS),LRA (dB),PLR (dB),PSR (dB),TP (dBTP),Peak (dBFS),"
       "SL Max (dBFS),ML Max (dBFS),LRA Low (dBFS),LRA High (dBFS),TP Max (dBTP),"
       "Peak Max (dBFS),IL Min,IL Max,SL Min,SL Max,ML Min,ML Max,LRA Min,PLR Min,PSR Min,"
       "TP Over,Peak Over,Marked,Dialog,\n"
       "00:01:23.4,-23.1,-22.8,-21.9,7.3,12.6,9.1,-1.2,-1.5,-20.5,-18.2,-30.2,-22.9,-0.7,-0.9,"
       "1,0,0,1,0,0,0,0,1,1,0,1,0,\n"
       "01:02:03.5,-143.3,-143.3,-143.3,0.0,0.0,0.0,-144.0,-144.0,-20.0,-17.6,-31.0,-21.4,"
       "-0.3,-0.5,0,1,1,0,1,0,1,1,0,0,1,0,1,\n"},
      {"every column, dialogue gate", 3, 0, 0.0, 0, 0, all,
       "Time,IL Dial (dBFS),IL (dBFS),SL (dBFS),ML (dBFS),LRA Dial (dB),LRA (dB),PLR (dB),"
       "PSR (dB),TP (dBTP),Peak (dBFS),SL Max (dBFS),ML Max (dBFS),LRA Low (dBFS),"
       "LRA High (dBFS),TP Max (dBTP),Peak Max (dBFS),IL Dial Min,IL Dial Max,IL Min,IL Max,"
       "SL Min,SL Max,ML Min,ML Max,LRA Dial Min,LRA Min,PLR Min,PSR Min,TP Over,Peak Over,"
       "Marked,Dialog,\n"
       "00:01:23.4,-23.1,-24.2,-22.8,-21.9,7.3,8.4,12.6,9.1,-1.2,-1.5,-20.5,-18.2,-30.2,-22.9,"
       "-0.7,-0.9,1,0,0,1,0,1,0,0,0,1,0,1,1,0,1,0,\n"
       "01:02:03.5,-143.3,-143.3,-143.3,-143.3,0.0,0.0,0.0,0.0,-144.0,-144.0,-20.0,-17.6,"
       "-31.0,-21.4,-0.3,-0.5,0,1,1,0,1,0,1,0,1,0,1,0,0,1,0,1,\n"},
  };
  k_->mHistory.Append(RecordA());
  k_->mHistory.Append(RecordB());
  for (const CsvCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetParam(*k_, kGate_mode, c.gateMode);
    SetParam(*k_, kUnitMode, c.unitMode);
    SetParam(*k_, kRefOffset, c.refOffset);
    SetParam(*k_, kExport_CSVSeparator, c.separator);
    SetParam(*k_, kExport_DecimalFormat, c.decimal);
    for (int p = kCSVExport_IL; p <= kCSVExport_DIALPRESENT; ++p) SetParam(*k_, p, 0.0);
    for (int p : c.columns) SetParam(*k_, p, 1.0);
    k_->WriteCsvFile(Path("t.csv"));
    k_->WaitForExports();
    EXPECT_EQ(ReadFile(Path("t.csv")), c.expected);
  }
}

// A spreadsheet reader splits every exported CSV into the expected columns, for each separator
// and decimal mark the settings offer.
TEST_F(ExportTest, PythonsCsvReaderSplitsEveryCombination) {
  if (std::system("python3 -c pass") != 0) GTEST_SKIP() << "python3 is not available";
  const std::string script =
      (fs::path(__FILE__).parent_path() / "csv_columns.py").string();
  Columns({kCSVExport_IL, kCSVExport_SL, kCSVExport_LRA, kCSVExport_TP, kCSVExport_MARKED});
  k_->mHistory.Append(RecordA());
  k_->mHistory.Append(RecordB());
  const struct {
    int separator, decimal;
    const char* delimiter;
    const char* mark;
  } cases[] = {{0, 0, ",", "."}, {1, 0, ";", "."}, {0, 1, ";", ","}, {1, 1, ";", ","}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.separator) + "/" + std::to_string(c.decimal));
    SetParam(*k_, kExport_CSVSeparator, c.separator);
    SetParam(*k_, kExport_DecimalFormat, c.decimal);
    k_->WriteCsvFile(Path("p.csv"));
    k_->WaitForExports();
    const std::string out = Path("rows.txt");
    const std::string command = "python3 '" + script + "' '" + Path("p.csv") + "' '" +
                                c.delimiter + "' '" + c.mark +
                                "' Time 'IL (dBFS)' 'SL (dBFS)' 'LRA (dB)' 'TP (dBTP)' Marked > '" +
                                out + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(out);
    EXPECT_EQ(ReadFile(out), "2\n");
  }
}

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

TEST_F(ExportTest, CsvOfNegativeZeroOffsetKeepsFullScaleSuffix) {
  Columns({kCSVExport_IL});
  SetParam(*k_, kUnitMode, 1.0);
  k_->mHistory.Append(RecordA());
  k_->mSettingValues[kRefOffset] = -0.0;
  k_->WriteCsvFile(Path("z.csv"));
  k_->WaitForExports();
  EXPECT_EQ(ReadFile(Path("z.csv")), "Time,IL (LUFS),\n00:01:23.4,-23.1,\n");
}

// The record pair of the log tests: a measurement from 10:15:30.5 to 10:16:02.0.
void AddLogRecords(HistoryList* list, bool midnight) {
  HistoryRecord first;
  first.clockYear = 2021;
  first.clockMonth = 1;
  first.clockDay = 29;
  first.clockHour = midnight ? 23 : 10;
  first.clockMinute = midnight ? 59 : 15;
  first.clockSecond = midnight ? 50 : 30;
  first.clockTenths = midnight ? 0 : 5;
  first.timerTenths = midnight ? 0 : 1;
  first.integrated = -40.0;  // only the last record's results are shown
  HistoryRecord middle = first;
  HistoryRecord last = RecordA();
  last.clockYear = 2021;
  last.clockMonth = 1;
  last.clockDay = midnight ? 30 : 29;
  last.clockHour = midnight ? 0 : 10;
  last.clockMinute = midnight ? 0 : 16;
  last.clockSecond = midnight ? 10 : 2;
  last.clockTenths = 0;
  last.timerHours = 0;
  last.timerMinutes = midnight ? 0 : 1;
  last.timerSeconds = midnight ? 20 : 0;
  last.timerTenths = 0;
  last.psrMin = 8.0;
  last.dialogPercentage = 42.4;
  list->Append(first);
  list->Append(middle);
  list->Append(last);
}

void AllAlertsOff(Korvanelle& k) {
  for (int a = 0; a < kNumAlerts; ++a) {
    SetParam(k, kAlertSpecs[a].modeParam, 0.0);
  }
}

TEST_F(ExportTest, LogOfProgrammeGate) {
  SetParam(*k_, kGate_mode, 1.0);
  SetParam(*k_, kUnitMode, 1.0);
  SetParam(*k_, kRefOffset, 0.0);
  SetParam(*k_, kTruePeak_mode, 1.0);
  SetParam(*k_, kLoudness_Target, -23.0);
  SetParam(*k_, kPeak_Limit, -1.0);
  AllAlertsOff(*k_);
  // Listed in the file's order whatever the record order; an alert that is off is left out
  // (the dialogue-gate alerts are on but belong to gating mode 3).
  auto set = [this](int alert, uint32_t mode, double level, int count) {
    k_->mAlerts[alert].mMode = mode;
    k_->mAlerts[alert].mLevel = level;
    k_->mAlerts[alert].mCount = count;
  };
  set(kAlertDialogMin, AlertTrigger::kOn, 50.0, 2);
  set(kAlertTPMax, AlertTrigger::kAuto, -1.0, 1);
  set(kAlertPSRMin, AlertTrigger::kOn, 6.5, 0);
  set(kAlertILMax, AlertTrigger::kOn, -22.0, 3);
  set(kAlertILDialMin, AlertTrigger::kOn, -30.0, 9);
  set(kAlertLRADialMin, AlertTrigger::kOn, 3.0, 9);
  set(kAlertSLMin, AlertTrigger::kOff, -40.0, 9);
  AddLogRecords(&k_->mHistory, false);

  k_->WriteLogFile(Path("p.log"));
  k_->WaitForExports();
  EXPECT_EQ(ReadFile(Path("p.log")),
            CrLf({"--- Korvanelle LogFile ----------------",
                  "",
                  "Brindlecor Korvanelle",
                  "Version V2.0.13 Build: Jan 29 2021",
                  "",
                  "--- Settings ------------------------",
                  "",
                  "Gating mode                      : Program G8",
                  "Peak mode                        : TruePeak",
                  "Target Integrated Loudness (IL)  : -23.0 dBFS",
                  "Target Peak Max                  : -1.0 dBTP",
                  "",
                  "--- Statistics ------------------------",
                  "",
                  "Start time:     2021-01-29      10:15:30.5",
                  "End time:       2021-01-29      10:16:02.0",
                  "Duration:                       00:00:31.5",
                  "Length:                         00:00:59.9",
                  "",
                  "Integrated Loudness (IL)         : -23.1 LUFS",
                  "Max Short Term Loudness (Max SL) : -20.5 LUFS",
                  "Max Momentary Loudness (Max ML)  : -18.2 LUFS",
                  "Loudness Range (LRA)             : 7.3 LU",
                  "PLR                              : 12.6 LU",
                  "PSR Min                          : 8.0 LU",
                  "True-Peak Max                    : -0.7 dBTP",
                  "Peak Max                         : -0.9 dBFS",
                  "",
                  "--- Alerts ----------------------",
                  "",
                  "IL Max                             : 3 (-22.0 LUFS)",
                  "PSR Min                            : 0 (6.5 LU)",
                  "True-Peak Max                      : 1 (-1.0 dBTP)",
                  "Dialog Percentage                  : 2 (50 %)"}));
}

TEST_F(ExportTest, LogOfDialogueGateWithOffsetAcrossMidnight) {
  SetParam(*k_, kGate_mode, 3.0);
  SetParam(*k_, kUnitMode, 1.0);
  SetParam(*k_, kRefOffset, -23.0);
  SetParam(*k_, kTruePeak_mode, 0.0);
  SetParam(*k_, kLoudness_Target, -16.0);
  SetParam(*k_, kPeak_Limit, -2.0);
  AllAlertsOff(*k_);
  auto set = [this](int alert, uint32_t mode, double level, int count) {
    k_->mAlerts[alert].mMode = mode;
    k_->mAlerts[alert].mLevel = level;
    k_->mAlerts[alert].mCount = count;
  };
  set(kAlertILMax, AlertTrigger::kOn, -18.0, 5);
  set(kAlertILMin, AlertTrigger::kAuto, -28.0, 1);
  set(kAlertILDialMax, AlertTrigger::kOn, -20.0, 0);
  set(kAlertILDialMin, AlertTrigger::kOn, -30.0, 4);
  set(kAlertLRAMin, AlertTrigger::kOn, 4.0, 7);
  set(kAlertLRADialMin, AlertTrigger::kOn, 3.0, 6);
  set(kAlertPeakMax, AlertTrigger::kOn, -3.0, 8);
  AddLogRecords(&k_->mHistory, true);

  k_->WriteLogFile(Path("d.log"));
  k_->WaitForExports();
  EXPECT_EQ(ReadFile(Path("d.log")),
            CrLf({"--- Korvanelle LogFile ----------------",
                  "",
                  "Brindlecor Korvanelle",
                  "Version V2.0.13 Build: Jan 29 2021",
                  "",
                  "--- Settings ------------------------",
                  "",
                  "Gating mode                      : Dialog",
                  "Peak mode                        : Peak",
                  "Target Integrated Loudness (IL)  : -16.0 dBFS",
                  "Target Peak Max                  : -2.0 dBTP",
                  "",
                  "--- Statistics ------------------------",
                  "",
                  "Start time:     2021-01-29      23:59:50.0",
                  "End time:       2021-01-30      00:00:10.0",
                  "Duration:                       00:00:20.0",
                  "Length:                         00:00:20.0",
                  "",
                  "Integrated Loudness (IL Dial)    : -0.1 LU",
                  "Integrated Loudness (IL)         : -1.2 LU",
                  "Max Short Term Loudness (Max SL) : 2.5 LU",
                  "Max Momentary Loudness (Max ML)  : 4.8 LU",
                  "Loudness Range (LRA Dial)        : 7.3 LU",
                  "Loudness Range (LRA)             : 8.4 LU",
                  "PLR                              : 12.6 LU",
                  "PSR Min                          : 8.0 LU",
                  "True-Peak Max                    : -0.7 dBTP",
                  "Peak Max                         : -0.9 dBFS",
                  "Dialog Percentage                : 42 %",
                  "",
                  "--- Alerts ----------------------",
                  "",
                  "IL Dial Min                        : 4 (-7.0 LU)",
                  "IL Dial Max                        : 0 (3.0 LU)",
                  "IL Min                             : 1 (-5.0 LU)",
                  "IL Max                             : 5 (5.0 LU)",
                  "LRA Dial Min                       : 6 (3.0 LU)",
                  "LRA Min                            : 7 (4.0 LU)",
                  "Peak Max                           : 8 (-3.0 dBFS)"}));
}

TEST_F(ExportTest, LogEndsAfterAlertHeadingWithoutAlerts) {
  AllAlertsOff(*k_);
  AddLogRecords(&k_->mHistory, false);
  k_->WriteLogFile(Path("n.log"));
  k_->WaitForExports();
  const std::string text = ReadFile(Path("n.log"));
  const std::string tail = "\r\n--- Alerts ----------------------\r\n\r\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

struct SpanCase {
  const char* name;
  int clockA[4], clockB[4];  // hour, minute, second, tenth
  int dayA, dayB;
  int timerA[4], timerB[4];
  const char* duration;
  const char* length;
};

TEST_F(ExportTest, LogDurationAndLength) {
  const SpanCase cases[] = {
      {"equal records", {10, 0, 0, 0}, {10, 0, 0, 0}, 29, 29, {0, 0, 1, 0}, {0, 0, 1, 0},
       "00:00:00.0", "00:00:00.0"},
      {"within a minute", {10, 15, 30, 5}, {10, 16, 2, 0}, 29, 29, {0, 0, 0, 0}, {0, 0, 31, 5},
       "00:00:31.5", "00:00:31.5"},
      {"hours", {9, 0, 0, 0}, {11, 30, 45, 7}, 29, 29, {0, 0, 0, 0}, {2, 30, 45, 7},
       "02:30:45.7", "02:30:45.7"},
      {"past midnight, two days on", {22, 0, 0, 0}, {1, 0, 0, 0}, 29, 31, {0, 0, 0, 0},
       {3, 0, 0, 0}, "27:00:00.0", "03:00:00.0"},
      {"one minute across midnight", {23, 59, 30, 0}, {0, 0, 30, 0}, 29, 30, {0, 0, 0, 0},
       {0, 1, 0, 0}, "00:01:00.0", "00:01:00.0"},
      // A wall clock set back gives no negative duration.
      {"clock set back, same day", {10, 0, 0, 0}, {9, 59, 59, 0}, 29, 29, {1, 0, 0, 0},
       {0, 59, 55, 0}, "00:00:00.0", "-00:00:05.0"},
      {"end on an earlier day", {10, 0, 0, 0}, {11, 0, 0, 0}, 29, 28, {0, 0, 0, 0},
       {1, 0, 0, 0}, "00:00:00.0", "01:00:00.0"},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.name);
    k_->mHistory.Clear();
    HistoryRecord a, b;
    a.clockYear = b.clockYear = 2021;
    a.clockMonth = b.clockMonth = 1;
    a.clockDay = c.dayA;
    b.clockDay = c.dayB;
    a.clockHour = c.clockA[0], a.clockMinute = c.clockA[1], a.clockSecond = c.clockA[2];
    a.clockTenths = c.clockA[3];
    b.clockHour = c.clockB[0], b.clockMinute = c.clockB[1], b.clockSecond = c.clockB[2];
    b.clockTenths = c.clockB[3];
    a.timerHours = c.timerA[0], a.timerMinutes = c.timerA[1], a.timerSeconds = c.timerA[2];
    a.timerTenths = c.timerA[3];
    b.timerHours = c.timerB[0], b.timerMinutes = c.timerB[1], b.timerSeconds = c.timerB[2];
    b.timerTenths = c.timerB[3];
    k_->mHistory.Append(a);
    if (std::string(c.name) != "equal records") k_->mHistory.Append(b);
    k_->WriteLogFile(Path("s.log"));
    k_->WaitForExports();
    const std::string text = ReadFile(Path("s.log"));
    EXPECT_NE(text.find(std::string("\r\nDuration:                       ") + c.duration + "\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string("\r\nLength:                         ") + c.length + "\r\n"),
              std::string::npos)
        << text;
  }
}

// Values a restored state may hold: numbers far outside the meter's range, and clock fields
// whose sums overflow 32 bits.
TEST_F(ExportTest, ExtremeRecordValuesAreWrittenWhole) {
  HistoryList list;
  HistoryRecord r = RecordA();
  r.integrated = 1e300;
  r.shortTerm = std::nan("");
  list.Append(r);
  kvexport::ExportSettings s;
  s.columns[kCSVExport_IL - kCSVExport_IL] = true;
  s.columns[kCSVExport_SL - kCSVExport_IL] = true;
  ASSERT_TRUE(kvexport::WriteCsvFile(Path("x.csv").c_str(), list, s));
  char expected[400];
  std::snprintf(expected, sizeof(expected), "%.1f", 1e300);
  EXPECT_EQ(ReadFile(Path("x.csv")),
            std::string("Time,IL (dBFS),SL (dBFS),\n00:01:23.4,") + expected + ",nan,\n");

  HistoryRecord late = r;
  late.clockHour = INT_MAX;
  late.timerHours = INT_MAX;
  r.clockHour = 0;
  r.timerHours = 0;
  HistoryList pair;
  pair.Append(r);
  pair.Append(late);
  AlertTrigger alerts[kNumAlerts] = {};
  ASSERT_TRUE(kvexport::WriteLogFile(Path("x.log").c_str(), pair, alerts, s));
  const std::string text = ReadFile(Path("x.log"));
  EXPECT_NE(text.find("Duration:                       2147483647:00:00.0\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Length:                         2147483647:00:00.0\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Integrated Loudness (IL)         : " + std::string(expected) + " dBFS"),
            std::string::npos);
}

TEST_F(ExportTest, WriteFailuresAreDetectedAndUnopenablePathsSkipped) {
  HistoryList list;
  list.Append(RecordA());
  kvexport::ExportSettings s;
  AlertTrigger alerts[kNumAlerts] = {};
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(kvexport::WriteCsvFile("/dev/full", list, s));
    EXPECT_FALSE(kvexport::WriteLogFile("/dev/full", list, alerts, s));
  }
  EXPECT_FALSE(kvexport::WriteCsvFile("", list, s));
  EXPECT_FALSE(kvexport::WriteCsvFile(dir_.c_str(), list, s));  // a folder
  EXPECT_TRUE(fs::is_directory(dir_));
  EXPECT_TRUE(kvexport::WriteLogFile(Path("ok.log").c_str(), list, alerts, s));

  // Through the plug-in: nothing written, nothing created, no crash.
  k_->mHistory.Append(RecordA());
  const std::string missing = dir_ + "/missing/sub/file.csv";
  k_->WriteCsvFile(missing);
  k_->WriteLogFile(dir_ + "/missing/file.log");
  k_->WriteCsvFile(dir_);
  k_->WriteLogFile("");
  k_->WaitForExports();
  EXPECT_FALSE(fs::exists(dir_ + "/missing"));
}

// 29 January 2021, 14:30:05 local time.
std::tm FixedLocalTime() {
  std::tm t{};
  t.tm_year = 2021 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 29;
  t.tm_hour = 14;
  t.tm_min = 30;
  t.tm_sec = 5;
  t.tm_isdst = -1;
  return t;
}

TEST_F(ExportTest, TimeStampAndFileNames) {
  EXPECT_EQ(kvexport::FormatTimeStamp(FixedLocalTime()), "20210129-143005");
  EXPECT_EQ(kvexport::ExportFilePath("/a/b/", "Korvanelle-Log", "20210129-143005", ".log"),
            "/a/b/Korvanelle-Log-20210129-143005.log");
  EXPECT_EQ(kvexport::ExportFilePath("/a/b", "Korvanelle-LMData", "20210129-143005", ".csv"),
            "/a/b/Korvanelle-LMData-20210129-143005.csv");
}

TEST_F(ExportTest, AutoExportWritesBothFilesAndClearsRequest) {
  Columns({kCSVExport_IL});
  SetParam(*k_, kUnitMode, 1.0);
  SetParam(*k_, kGate_mode, 1.0);
  AllAlertsOff(*k_);
  k_->mHistory.Append(RecordA());
  for (const std::string& folder : {dir_ + "/", dir_}) {
    SCOPED_TRACE(folder);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    k_->mAutoExportFolder = folder;
    k_->mCsvExportPath = "/nowhere/else.csv";  // the CSV goes with the log's folder
    k_->mAutoExportPending = true;
    const std::string before = StampNow();
    k_->RunAutoExport();
    k_->WaitForExports();
    const std::string after = StampNow();
    EXPECT_FALSE(k_->mAutoExportPending);
    std::vector<std::string> logs, csvs;
    ExportedFiles(dir_, &logs, &csvs);
    ASSERT_EQ(logs.size(), 1u);
    ASSERT_EQ(csvs.size(), 1u);
    EXPECT_LE(before, logs[0]);
    EXPECT_LE(logs[0], csvs[0]);
    EXPECT_LE(csvs[0], after);
    EXPECT_EQ(ReadFile(dir_ + "/Korvanelle-LMData-" + csvs[0] + ".csv"),
              "Time,IL (LUFS),\n00:01:23.4,-23.1,\n");
    const std::string log = ReadFile(dir_ + "/Korvanelle-Log-" + logs[0] + ".log");
    EXPECT_EQ(log.rfind("--- Korvanelle LogFile ----------------\r\n", 0), 0u);
    EXPECT_NE(log.find("Integrated Loudness (IL)         : -23.1 LUFS\r\n"), std::string::npos);
  }
}

TEST_F(ExportTest, AutoExportThroughTriggerParameter) {
  k_->mAutoExportFolder = dir_;
  k_->mAutoExportPending = true;
  SetParam(*k_, kTrigger, 1.0);
  k_->WaitForExports();
  EXPECT_FALSE(k_->mAutoExportPending);
  std::vector<std::string> logs, csvs;
  ExportedFiles(dir_, &logs, &csvs);
  ASSERT_EQ(logs.size(), 1u);
  ASSERT_EQ(csvs.size(), 1u);
  // An empty history gives the "No Data" text in both.
  EXPECT_EQ(ReadFile(dir_ + "/Korvanelle-Log-" + logs[0] + ".log"), "No Data\r\n");
  EXPECT_EQ(ReadFile(dir_ + "/Korvanelle-LMData-" + csvs[0] + ".csv"), "No Data\r\n");

  // Without a request the trigger writes nothing.
  for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
  SetParam(*k_, kTrigger, 0.0);
  SetParam(*k_, kTrigger, 1.0);
  k_->WaitForExports();
  k_->RunAutoExport();
  k_->WaitForExports();
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_FALSE(k_->mAutoExportPending);
}

// Before any log dialog the automatic export writes into the settings folder.
TEST_F(ExportTest, AutoExportBeforeAnyDialogUsesTheSettingsFolder) {
  ASSERT_FALSE(k_->mProductFolder.empty());
  ASSERT_TRUE(k_->mAutoExportFolder.empty());
  k_->mAutoExportPending = true;
  k_->RunAutoExport();
  k_->WaitForExports();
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

// The plug-in's end waits for every queued export: all files are whole once it is gone, and
// the writer is never called after that.
TEST_F(ExportTest, DestructionWritesEveryQueuedExportFirst) {
  k_->mHistory.Append(RecordA());
  std::atomic<bool> destroyed{false};
  std::atomic<int> lateWrites{0};
  k_->mExportWorker->SetWriter([&](const kvexport::ExportJob& job, kvexport::FileKind kind) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const kvexport::WriteOutcome r = kvexport::WriteJobFile(job, kind);
    if (destroyed) ++lateWrites;
    return r;
  });
  k_->WriteCsvFile(Path("1.csv"));
  k_->WriteLogFile(Path("2.log"));
  k_->WriteCsvFile(Path("3.csv"));
  k_.reset();
  destroyed = true;
  EXPECT_EQ(lateWrites.load(), 0);
  EXPECT_EQ(ReadFile(Path("1.csv")).rfind("Time,", 0), 0u);
  EXPECT_EQ(ReadFile(Path("2.log")).rfind("--- Korvanelle LogFile", 0), 0u);
  EXPECT_EQ(ReadFile(Path("3.csv")), ReadFile(Path("1.csv")));
}

// While the worker is stuck every slot fills; a further request is refused and told, not
// written on the caller's thread, and the queued ones are written once the worker goes on.
TEST_F(ExportTest, RequestsBeyondTheQueueAreRefusedAndTold) {
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  k_->mExportWorker->SetWriter([gate](const kvexport::ExportJob& job, kvexport::FileKind kind) {
    gate.wait();
    return kvexport::WriteJobFile(job, kind);
  });
  for (int i = 0; i < kvexport::ExportWorker::kNumSlots; ++i) {
    k_->WriteCsvFile(Path(("q" + std::to_string(i) + ".csv").c_str()));
  }
  k_->WriteCsvFile(Path("refused.csv"));
  k_->mAutoExportFolder = dir_;
  k_->mAutoExportPending = true;
  k_->RunAutoExport();
  EXPECT_FALSE(k_->mAutoExportPending);
  const std::vector<std::string> failures = k_->TakeExportFailures();
  open.set_value();
  k_->WaitForExports();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0], "The export of the CSV file failed: " + Path("refused.csv") +
                             ": earlier exports are still being written");
  EXPECT_EQ(failures[1], "The automatic export of the finished measurement was skipped 1 time: "
                         "earlier exports were still being written");
  EXPECT_FALSE(fs::exists(Path("refused.csv")));
  for (int i = 0; i < kvexport::ExportWorker::kNumSlots; ++i) {
    EXPECT_EQ(ReadFile(Path(("q" + std::to_string(i) + ".csv").c_str())), "No Data\r\n");
  }
}

// The automatic export never replaces a file: a name taken within the same second gets "-2",
// "-3", ... before the extension.
TEST_F(ExportTest, AutoExportNamesOfOneSecondNeverReplaceAFile) {
  kvexport::ExportJob job(100);
  job.automatic = true;
  job.folder = dir_;  // without the final "/": exactly one is put in
  std::tm t = FixedLocalTime();
  job.logTime = job.csvTime = std::mktime(&t);
  const std::string first = dir_ + "/Korvanelle-Log-20210129-143005.log";
  const char* const expected[] = {"/Korvanelle-Log-20210129-143005.log",
                                  "/Korvanelle-Log-20210129-143005-2.log",
                                  "/Korvanelle-Log-20210129-143005-3.log"};
  for (const char* name : expected) {
    const kvexport::WriteOutcome r = kvexport::WriteJobFile(job, kvexport::FileKind::kLog);
    EXPECT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.path, dir_ + name);
    EXPECT_EQ(ReadFile(dir_ + name), "No Data\r\n");
  }
  std::ofstream(first, std::ios::trunc) << "kept";
  const kvexport::WriteOutcome csv = kvexport::WriteJobFile(job, kvexport::FileKind::kCsv);
  EXPECT_EQ(csv.path, dir_ + "/Korvanelle-LMData-20210129-143005.csv");
  EXPECT_TRUE(kvexport::WriteJobFile(job, kvexport::FileKind::kLog).ok);
  EXPECT_EQ(ReadFile(first), "kept");
  EXPECT_TRUE(fs::exists(dir_ + "/Korvanelle-Log-20210129-143005-4.log"));
}

// A write that fails part way removes the partial file and says why.
TEST_F(ExportTest, PartialFileOfAFailedWriteIsRemoved) {
  const std::string path = Path("partial.csv");
  const kvexport::WriteOutcome r = kvexport::WriteFileWith(path, false, [](std::FILE* f) {
    std::fputs("half a table", f);
    std::fflush(f);
    errno = ENOSPC;
    return false;
  });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.reason, "No space left on device");
  EXPECT_FALSE(fs::exists(path));
  // A device that fails stays where it is.
  if (fs::is_character_file("/dev/full")) {
    const kvexport::WriteOutcome full = kvexport::WriteFileWith(
        "/dev/full", false, [](std::FILE* f) { return std::fputs("x", f) >= 0; });
    EXPECT_FALSE(full.ok);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
}

TEST_F(ExportTest, AutoExportIntoMissingFolderIsSkipped) {
  k_->mHistory.Append(RecordA());
  k_->mAutoExportFolder = dir_ + "/missing/deeper";
  k_->mAutoExportPending = true;
  k_->RunAutoExport();
  k_->WaitForExports();
  EXPECT_FALSE(k_->mAutoExportPending);
  EXPECT_FALSE(fs::exists(dir_ + "/missing"));
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
