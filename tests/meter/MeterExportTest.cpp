// The meter's exports: the CSV table and the log summary of its history with its settings and
// alerts, the queue of its export worker, the automatic export at a synchronised start, and the
// failures it reports; and the writers of both files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "meter/AlertRecords.h"
#include "meter/ExportWorker.h"
#include "meter/MeasurementExport.h"
#include "tests/meter/ExportRecords.h"
#include "tests/meter/MeterPlug.h"
#include "tests/support/MeterHistory.h"

using exporttest::ExportedFiles;
using exporttest::RecordA;
using exporttest::RecordB;
using exporttest::StampNow;

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) { return exporttest::FileText(path); }

// The meter alone in a folder of its own; its automatic exports fall back to a second folder
// beside it while no folder was set.
class MeterExportTest : public ::testing::Test {
 protected:
  // Each test works in two folders of its own: the process id and the test's name are in both
  // names, so tests running in parallel processes do not meet. What an earlier run left under the
  // same names is removed first, because several tests count the files they find or expect an
  // empty folder.
  void SetUp() override {
    dir_ = (fs::temp_directory_path() /
            ("kv-meter-export-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    fallback_ = dir_ + "-fallback/";
    fs::remove_all(dir_);
    fs::remove_all(fallback_);
    fs::create_directories(dir_);
    fs::create_directories(fallback_);
    m_ = std::make_unique<MeterPlug>(fallback_);
  }
  void TearDown() override {
    // The meter goes before its folders. Its destructor waits for the queued exports, so after
    // this line no worker is still creating files in a folder that is being removed.
    m_.reset();
    // With an error code, remove_all reports a failure through it instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove_all(fallback_, ec);
  }

  std::string Path(const char* name) const { return dir_ + "/" + name; }

  void Set(int paramIdx, double value) { m_->ApplySetting(paramIdx, value); }

  // Every CSV column switch off except those given.
  void Columns(std::initializer_list<int> on) {
    // The column switches are walked as one unbroken range of parameter indices, from
    // kCSVExport_IL to kCSVExport_DIALPRESENT. A new column parameter outside that range would
    // keep its earlier value here and be absent from the tests that list all columns.
    for (int p = kCSVExport_IL; p <= kCSVExport_DIALPRESENT; ++p) Set(p, 0.0);
    for (int p : on) Set(p, 1.0);
  }

  void AllAlertsOff() {
    for (int a = 0; a < kNumAlerts; ++a) Set(kAlertSpecs[a].modeParam, 0.0);
  }

  // The meter's history becomes these records.
  void PutRecords(std::initializer_list<HistoryRecord> records) {
    // The ASSERT macros return from this helper and not from the test that called it. After a
    // failure the test is marked failed but still goes on, with whatever history the meter had
    // before.
    HistoryList list;
    for (const HistoryRecord& r : records) ASSERT_TRUE(list.Append(r));
    ASSERT_TRUE(metertest::PutHistory(*m_, list));
  }

  // A synchronised start with the automatic export on: Sync on, a block with the host's
  // transport stopped, then one with it running (which starts the measurement anew).
  void SynchronisedStart() {
    // Both settings must be on before the transport changes, and the stopped block must come
    // before the running one, since it is the change from stopped to running that counts as the
    // start. When this returns, the export request has been queued or refused: the queue test
    // finds none pending while its worker is still held up.
    Set(kSync, 1.0);
    Set(kAutoExportLogCSV, 1.0);
    m_->SetTransport(false);
    m_->FeedSilence(1);
    m_->SetTransport(true);
    m_->FeedSilence(1);
  }

  std::string dir_, fallback_;
  std::unique_ptr<MeterPlug> m_;
};

// Joins lines with CR LF after each, as the log writes them.
std::string CrLf(std::initializer_list<const char*> lines) {
  // The last line gets its CR LF too, so the result can be compared with a whole file. An empty
  // string in the list gives a blank line.
  std::string text;
  for (const char* l : lines) {
    text += l;
    text += "\r\n";
  }
  return text;
}

TEST_F(MeterExportTest, EmptyHistoryWritesNoDataInBothFiles) {
  // Columns, the dialogue gate and an alert are all switched on, so the bare text shows that an
  // empty history leaves out the table's header and the log's sections as well, whatever the
  // settings.
  Columns({kCSVExport_IL, kCSVExport_SL, kCSVExport_AlertLM});
  Set(kGate_mode, 3.0);
  Set(kIL_Max_Mode, AlertTrigger::kOn);
  m_->WriteCsvFile(Path("a.csv"));
  m_->WriteLogFile(Path("a.log"));
  // The two calls above queue their files for the export worker. Reading before this wait could
  // find a file missing or half written.
  m_->WaitForExports();
  EXPECT_EQ(ReadFile(Path("a.csv")), "No Data\r\n");
  EXPECT_EQ(ReadFile(Path("a.log")), "No Data\r\n");
}

// One export of the same two records under other settings. The columns are parameter indices, not
// positions in the table, and the expected text is the whole file, including the separator that
// ends every row.
struct CsvCase {
  const char* name;
  int gateMode, unitMode;
  double refOffset;
  int separator, decimal;
  std::vector<int> columns;
  const char* expected;
};

TEST_F(MeterExportTest, CsvTableOfTwoRecords) {
  const std::vector<int> all = [] {
    std::vector<int> v;
    for (int p = kCSVExport_IL; p <= kCSVExport_DIALPRESENT; ++p) v.push_back(p);
    return v;
  }();
  const std::vector<int> ilSlTp = {kCSVExport_IL, kCSVExport_SL, kCSVExport_TP};
  // A level is written less the reference offset: with -23.0, -23.1 becomes -0.1 and -143.3
  // becomes -120.3, and the unit changes from LUFS to LU. Peaks and loudness ranges stay as they
  // are. One switch can give two columns: kCSVExport_PxR gives PLR and PSR, and with gate mode 3
  // kCSVExport_IL gives IL Dial and IL. The -23.1 listed under IL in the other modes then stands
  // under IL Dial, and IL shows -24.2.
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
  // The history is put in once for all cases, as an export leaves it in place. Only the settings
  // change from case to case.
  PutRecords({RecordA(), RecordB()});
  for (const CsvCase& c : cases) {
    SCOPED_TRACE(c.name);
    Set(kGate_mode, c.gateMode);
    Set(kUnitMode, c.unitMode);
    Set(kRefOffset, c.refOffset);
    Set(kExport_CSVSeparator, c.separator);
    Set(kExport_DecimalFormat, c.decimal);
    // The switches keep their values between cases, so all are cleared before this case's own are
    // set. Otherwise a case would also show the columns of the one before it.
    for (int p = kCSVExport_IL; p <= kCSVExport_DIALPRESENT; ++p) Set(p, 0.0);
    for (int p : c.columns) Set(p, 1.0);
    // Every case writes to the same path, so this also checks that a CSV export by path replaces
    // the earlier file instead of adding to it or choosing another name.
    m_->WriteCsvFile(Path("t.csv"));
    m_->WaitForExports();
    EXPECT_EQ(ReadFile(Path("t.csv")), c.expected);
  }
}

// A spreadsheet reader splits every exported CSV into the expected columns, for each separator
// and decimal mark the settings offer.
TEST_F(MeterExportTest, PythonsCsvReaderSplitsEveryCombination) {
  // A nonzero status, from a missing interpreter or one that cannot start, skips the test instead
  // of failing it.
  if (std::system("python3 -c pass") != 0) GTEST_SKIP() << "python3 is not available";
  const std::string script =
      (fs::path(KV_SOURCE_DIR) / "tests/meter/csv_columns.py").string();
  ASSERT_TRUE(fs::exists(script)) << script;
  Columns({kCSVExport_IL, kCSVExport_SL, kCSVExport_LRA, kCSVExport_TP, kCSVExport_MARKED});
  PutRecords({RecordA(), RecordB()});
  // The delimiter and mark are what the reader is told to expect, not a copy of the settings. In
  // the third case the separator setting is 0, the comma, but with the decimal comma the file has
  // to be split at ";".
  const struct {
    int separator, decimal;
    const char* delimiter;
    const char* mark;
  } cases[] = {{0, 0, ",", "."}, {1, 0, ";", "."}, {0, 1, ";", ","}, {1, 1, ";", ","}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.separator) + "/" + std::to_string(c.decimal));
    Set(kExport_CSVSeparator, c.separator);
    Set(kExport_DecimalFormat, c.decimal);
    m_->WriteCsvFile(Path("p.csv"));
    m_->WaitForExports();
    const std::string out = Path("rows.txt");
    // The single quotes are needed: an unquoted ";" would end the shell command, and the column
    // names hold spaces and brackets. Error output goes into the same file as the result, so a
    // failed run shows the script's own message in the test's report.
    const std::string command = "python3 '" + script + "' '" + Path("p.csv") + "' '" +
                                c.delimiter + "' '" + c.mark +
                                "' Time 'IL (dBFS)' 'SL (dBFS)' 'LRA (dB)' 'TP (dBTP)' Marked > '" +
                                out + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(out);
    // The script's output has to be exactly the count of data rows, here the two records put in. A
    // warning or any further line fails the comparison.
    EXPECT_EQ(ReadFile(out), "2\n");
  }
}

TEST_F(MeterExportTest, CsvOfNegativeZeroOffsetKeepsFullScaleSuffix) {
  Columns({kCSVExport_IL});
  Set(kUnitMode, 1.0);
  PutRecords({RecordA()});
  // Negative zero compares equal to zero, so it has to count as no offset: the unit stays LUFS and
  // the level stays -23.1. A test of the sign bit or of the printed text "-0.0" would take it for
  // an offset and write LU.
  Set(kRefOffset, -0.0);
  ASSERT_TRUE(std::signbit(m_->Setting(kRefOffset)));  // the setting keeps the zero's sign
  m_->WriteCsvFile(Path("z.csv"));
  m_->WaitForExports();
  EXPECT_EQ(ReadFile(Path("z.csv")), "Time,IL (LUFS),\n00:01:23.4,-23.1,\n");
}

// The record pair of the log tests: a measurement from 10:15:30.5 to 10:16:02.0.
void AddLogRecords(HistoryList* list, bool midnight) {
  // With midnight set, the pair runs from 23:59:50.0 on the 29th to 00:00:10.0 on the 30th, and
  // its timer from 0 to 20.0 seconds. Without it, the clock spans 31.5 seconds but the timer 59.9,
  // from 0.1 to 1:00.0, so a log that took Duration and Length from the same source would be
  // noticed.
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
  // An exact copy of the first record, so that the history has an inner record. The log has to
  // take its start from the first record and its end and results from the last.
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
  // The log shows this share as a whole number, 42 %, and only with the dialogue gate. The
  // programme-gate case has no such line among its statistics.
  last.dialogPercentage = 42.4;
  list->Append(first);
  list->Append(middle);
  list->Append(last);
}

// The fifteen alert records at their settings' defaults, every one off: the log's writer is
// given alerts in a known state (modes, levels and counts) for the formatting cases.
struct GivenAlerts {
  GivenAlerts() {
    // The modes are switched off after InitAlerts, so that no default it sets can leave an alert
    // on. A case then lists exactly the alerts it switches on itself.
    InitAlerts(alerts);
    for (AlertTrigger& a : alerts) a.mMode = AlertTrigger::kOff;
  }
  void Set(int alert, uint32_t mode, double level, int count) {
    alerts[alert].mMode = mode;
    alerts[alert].mLevel = level;
    alerts[alert].mCount = count;
  }
  AlertTrigger alerts[kNumAlerts] = {};
};

// The export settings of the log's formatting cases.
kvexport::ExportSettings LogSettings(int gateMode, int unitMode, double refOffset,
                                     int truePeakMode, double target, double peakLimit) {
  kvexport::ExportSettings s;
  s.gateMode = gateMode;
  s.unitMode = unitMode;
  s.refOffset = refOffset;
  s.truePeakMode = truePeakMode;
  s.loudnessTarget = target;
  s.peakLimit = peakLimit;
  return s;
}

TEST_F(MeterExportTest, LogOfProgrammeGate) {
  // This case calls the writer directly, without the meter, so the alert counts can be chosen
  // freely. Gate mode 1 is written as "Program G8" and true-peak mode 1 as "TruePeak". The two
  // targets keep their dBFS and dBTP units although the statistics are in LUFS.
  const kvexport::ExportSettings settings = LogSettings(1, 1, 0.0, 1, -23.0, -1.0);
  // Listed in the file's order whatever the record order; an alert that is off is left out
  // (the dialogue-gate alerts are on but belong to gating mode 3).
  GivenAlerts given;
  auto set = [&given](int alert, uint32_t mode, double level, int count) {
    given.Set(alert, mode, level, count);
  };
  set(kAlertDialogMin, AlertTrigger::kOn, 50.0, 2);
  set(kAlertTPMax, AlertTrigger::kAuto, -1.0, 1);
  set(kAlertPSRMin, AlertTrigger::kOn, 6.5, 0);
  set(kAlertILMax, AlertTrigger::kOn, -22.0, 3);
  set(kAlertILDialMin, AlertTrigger::kOn, -30.0, 9);
  set(kAlertLRADialMin, AlertTrigger::kOn, 3.0, 9);
  set(kAlertSLMin, AlertTrigger::kOff, -40.0, 9);
  HistoryList list;
  AddLogRecords(&list, false);

  ASSERT_TRUE(kvexport::WriteLogFile(Path("p.log").c_str(), list, given.alerts, settings));
  // Duration is the clock's difference, 10:16:02.0 less 10:15:30.5, and Length the timer's, 1:00.0
  // less 0.1. Results come from the last record: the first one's -40.0 appears nowhere. Alerts in
  // modes kOn and kAuto are both listed, also with a count of 0 as for PSR Min, and the dialogue
  // percentage is listed here although the gate is not the dialogue one.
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

TEST_F(MeterExportTest, LogOfDialogueGateWithOffsetAcrossMidnight) {
  // Here the offset of -23.0 meets gate mode 3, so both kinds of integrated loudness and of
  // loudness range are written. The loudness target of -16.0 is still shown unshifted, in dBFS.
  const kvexport::ExportSettings settings = LogSettings(3, 1, -23.0, 0, -16.0, -2.0);
  GivenAlerts given;
  auto set = [&given](int alert, uint32_t mode, double level, int count) {
    given.Set(alert, mode, level, count);
  };
  set(kAlertILMax, AlertTrigger::kOn, -18.0, 5);
  set(kAlertILMin, AlertTrigger::kAuto, -28.0, 1);
  set(kAlertILDialMax, AlertTrigger::kOn, -20.0, 0);
  set(kAlertILDialMin, AlertTrigger::kOn, -30.0, 4);
  set(kAlertLRAMin, AlertTrigger::kOn, 4.0, 7);
  set(kAlertLRADialMin, AlertTrigger::kOn, 3.0, 6);
  set(kAlertPeakMax, AlertTrigger::kOn, -3.0, 8);
  HistoryList list;
  AddLogRecords(&list, true);

  ASSERT_TRUE(kvexport::WriteLogFile(Path("d.log").c_str(), list, given.alerts, settings));
  // The offset is taken from levels in the statistics and the alerts alike: Max SL goes from -20.5
  // to 2.5, and the IL Max alert from -18.0 to 5.0. LRA, PLR, PSR and the peaks keep their values.
  // Each dialogue line comes before its programme counterpart, and among the alerts Min comes
  // before Max. The date changes at midnight, so the 20 seconds are not taken as a negative span.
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

// The meter's log takes its settings as applied and its alert records as a known tone left
// them: a 1 kHz sine at -23 dBFS is above a true-peak alert at -30 dBTP at every record, and its
// integrated loudness never below an alert at -40.
TEST_F(MeterExportTest, TheLogCarriesTheMetersSettingsAndTheAlertsItsToneFired) {
  Set(kGate_mode, 1.0);
  Set(kUnitMode, 1.0);
  Set(kTruePeak_mode, 1.0);
  Set(kLoudness_Target, -16.0);
  Set(kPeak_Limit, -2.0);
  // All alerts go off before the two wanted ones go on. In the other order this call would switch
  // those two off again, and an alert left on would add a line to the end of the log that is
  // compared below.
  AllAlertsOff();
  Set(kTP_Max_Mode, AlertTrigger::kOn);
  Set(kTP_Max_Level, -30.0);
  Set(kIL_Min_Mode, AlertTrigger::kOn);
  Set(kIL_Min_Level, -40.0);
  // The measurement is started after all settings are made, so the history and the alert counts
  // begin together under them. The comparison of the count with the number of records relies on
  // this.
  m_->StartMeasurement(kStartOnMeasurementSetup);
  m_->FeedSine(-23.0, 3.0);
  const int records = m_->History().Count();
  // Three seconds give about thirty records, one each tenth of a second. The exact number is read
  // from the history, and one fewer than thirty is accepted.
  ASSERT_GE(records, 29);
  // An alert counts every record that violates it, not just the moment it starts. A steady tone
  // above the level therefore gives as many counts as there are records, and the IL Min alert,
  // never undercut, stays at 0.
  EXPECT_EQ(m_->Measured().alerts[kAlertTPMax].mCount, records);
  EXPECT_EQ(m_->Measured().alerts[kAlertILMin].mCount, 0);

  m_->WriteLogFile(Path("t.log"));
  m_->WaitForExports();
  const std::string text = ReadFile(Path("t.log"));
  // Each wanted line carries the CR LF before and after it, so it matches only as a complete line
  // and not as part of a longer one.
  for (const char* line : {"\r\nGating mode                      : Program G8\r\n",
                           "\r\nPeak mode                        : TruePeak\r\n",
                           "\r\nTarget Integrated Loudness (IL)  : -16.0 dBFS\r\n",
                           "\r\nTarget Peak Max                  : -2.0 dBTP\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  const std::string tail = "\r\n--- Alerts ----------------------\r\n\r\n"
                           "IL Min                             : 0 (-40.0 LUFS)\r\n"
                           "True-Peak Max                      : " +
                           std::to_string(records) + " (-30.0 dBTP)\r\n";
  // The size is asserted first because the subtraction below is unsigned: for a text shorter than
  // the tail it would wrap to a huge position, and substr would throw. Comparing the very end also
  // proves that no further alert follows the two.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(MeterExportTest, LogEndsAfterAlertHeadingWithoutAlerts) {
  AllAlertsOff();
  HistoryList list;
  AddLogRecords(&list, false);
  ASSERT_TRUE(metertest::PutHistory(*m_, list));
  m_->WriteLogFile(Path("n.log"));
  m_->WaitForExports();
  const std::string text = ReadFile(Path("n.log"));
  // With every alert off the heading is still written, followed by one blank line, and the file
  // ends there.
  const std::string tail = "\r\n--- Alerts ----------------------\r\n\r\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// The clock fields give the expected duration and the timer fields the expected length, each
// computed on its own. The days belong to the clock only, and all cases lie in the same month.
struct SpanCase {
  const char* name;
  int clockA[4], clockB[4];  // hour, minute, second, tenth
  int dayA, dayB;
  int timerA[4], timerB[4];
  const char* duration;
  const char* length;
};

TEST_F(MeterExportTest, LogDurationAndLength) {
  // From 22:00 on the 29th to 01:00 on the 31st is 2 + 24 + 1 = 27 hours by the clock, while the
  // timer says 3. The two differ below zero: a clock that went back one second gives a duration of
  // 00:00:00.0, but a timer that went from 1:00:00 to 0:59:55 gives the length -00:00:05.0. An end
  // at 11:00 on the day before is 23 hours back and also gives zero.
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
    HistoryList list;
    ASSERT_TRUE(list.Append(a));
    // This case is recognised by its name and puts in a single record, which is then both the
    // first and the last. If the case were renamed, two alike records would go in: the test would
    // still pass but no longer cover a history of one.
    if (std::string(c.name) != "equal records") {
      ASSERT_TRUE(list.Append(b));
    }
    ASSERT_TRUE(metertest::PutHistory(*m_, list));
    m_->WriteLogFile(Path("s.log"));
    m_->WaitForExports();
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
TEST_F(MeterExportTest, ExtremeRecordValuesAreWrittenWhole) {
  HistoryList list;
  HistoryRecord r = RecordA();
  // Written with one decimal this value takes 301 digits, the point and a zero, 303 characters in
  // all. A fixed small buffer in the writer would cut it short. The expected text below is made
  // with the same format in a buffer of 400.
  r.integrated = 1e300;
  r.shortTerm = std::nan("");
  list.Append(r);
  kvexport::ExportSettings s;
  // The columns are indexed by their distance from kCSVExport_IL, so the first one is element 0.
  // The other export settings keep their defaults, which give dBFS and no offset here.
  s.columns[kCSVExport_IL - kCSVExport_IL] = true;
  s.columns[kCSVExport_SL - kCSVExport_IL] = true;
  ASSERT_TRUE(kvexport::WriteCsvFile(Path("x.csv").c_str(), list, s));
  char expected[400];
  std::snprintf(expected, sizeof(expected), "%.1f", 1e300);
  EXPECT_EQ(ReadFile(Path("x.csv")),
            std::string("Time,IL (dBFS),SL (dBFS),\n00:01:23.4,") + expected + ",nan,\n");

  // Copied before the hours of r are set to 0, so the two records differ in their hours alone and
  // the span is exactly INT_MAX hours. An hour is 36000 tenths, so the total is about 7.7e13
  // tenths, far beyond 32 bits.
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

TEST_F(MeterExportTest, WriteFailuresAreDetectedAndUnopenablePathsSkipped) {
  HistoryList list;
  list.Append(RecordA());
  kvexport::ExportSettings s;
  AlertTrigger alerts[kNumAlerts] = {};
  // Writing to this Linux device fails as if the disk were full, though opening it succeeds. A
  // short text can wait in the stream's buffer, so the error may come only when the file is
  // flushed or closed, and the writers have to check that as well.
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(kvexport::WriteCsvFile("/dev/full", list, s));
    EXPECT_FALSE(kvexport::WriteLogFile("/dev/full", list, alerts, s));
  }
  EXPECT_FALSE(kvexport::WriteCsvFile("", list, s));
  EXPECT_FALSE(kvexport::WriteCsvFile(dir_.c_str(), list, s));  // a folder
  EXPECT_TRUE(fs::is_directory(dir_));
  // The same records go into an ordinary file without trouble, so the failures above come from the
  // paths and not from the data.
  EXPECT_TRUE(kvexport::WriteLogFile(Path("ok.log").c_str(), list, alerts, s));

  // Through the meter: nothing written, nothing created, no crash.
  PutRecords({RecordA()});
  const std::string missing = dir_ + "/missing/sub/file.csv";
  m_->WriteCsvFile(missing);
  m_->WriteLogFile(dir_ + "/missing/file.log");
  m_->WriteCsvFile(dir_);
  m_->WriteLogFile("");
  m_->WaitForExports();
  EXPECT_FALSE(fs::exists(dir_ + "/missing"));
}

// 29 January 2021, 14:30:05 local time.
std::tm FixedLocalTime() {
  // Years count from 1900 and months from 0. The -1 leaves it to mktime to find out whether summer
  // time applies. A fixed 0 would move the hour in a zone that has summer time in January, and the
  // file names expected from this time would no longer match.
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

TEST_F(MeterExportTest, TimeStampAndFileNames) {
  EXPECT_EQ(kvexport::FormatTimeStamp(FixedLocalTime()), "20210129-143005");
  // The folder is given with and without its final "/", and both give exactly one between folder
  // and name.
  EXPECT_EQ(kvexport::ExportFilePath("/a/b/", "Korvanelle-Log", "20210129-143005", ".log"),
            "/a/b/Korvanelle-Log-20210129-143005.log");
  EXPECT_EQ(kvexport::ExportFilePath("/a/b", "Korvanelle-LMData", "20210129-143005", ".csv"),
            "/a/b/Korvanelle-LMData-20210129-143005.csv");
}

// At a synchronised start the finished run goes to both files, into the folder set (with or
// without its final "/"), the CSV with the log; the request is cleared.
TEST_F(MeterExportTest, AutoExportWritesBothFilesAndClearsRequest) {
  Columns({kCSVExport_IL});
  Set(kUnitMode, 1.0);
  Set(kGate_mode, 1.0);
  AllAlertsOff();
  for (const std::string& folder : {dir_ + "/", dir_}) {
    SCOPED_TRACE(folder);
    // The folder is emptied and the records are put in again for each round: the files of the
    // first round would spoil the counts below, and its synchronised start began a new
    // measurement.
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    PutRecords({RecordA()});
    m_->SetAutoExportFolder(folder);
    const std::string before = StampNow();
    SynchronisedStart();
    m_->WaitForExports();
    const std::string after = StampNow();
    EXPECT_FALSE(m_->AutoExportPending());
    std::vector<std::string> logs, csvs;
    ExportedFiles(dir_, &logs, &csvs);
    ASSERT_EQ(logs.size(), 1u);
    ASSERT_EQ(csvs.size(), 1u);
    // The stamps run from the year down to the second with fixed widths, so comparing them as text
    // compares the times. The log's time is not after the CSV's. Equal stamps are allowed, since
    // the whole export can fall within one second.
    EXPECT_LE(before, logs[0]);
    EXPECT_LE(logs[0], csvs[0]);
    EXPECT_LE(csvs[0], after);
    // The file holds the record of the finished run. The history therefore has to be taken for the
    // export before the start clears it for the new measurement.
    EXPECT_EQ(ReadFile(dir_ + "/Korvanelle-LMData-" + csvs[0] + ".csv"),
              "Time,IL (LUFS),\n00:01:23.4,-23.1,\n");
    const std::string log = ReadFile(dir_ + "/Korvanelle-Log-" + logs[0] + ".log");
    EXPECT_EQ(log.rfind("--- Korvanelle LogFile ----------------\r\n", 0), 0u);
    EXPECT_NE(log.find("Integrated Loudness (IL)         : -23.1 LUFS\r\n"), std::string::npos);
    EXPECT_TRUE(m_->TakeExportFailures().empty());
  }
}

// An empty run gives the "No Data" text in both files; without a synchronised start there is no
// request, and running the automatic export writes nothing.
TEST_F(MeterExportTest, AutoExportOfAnEmptyRunAndWithoutARequest) {
  m_->SetAutoExportFolder(dir_);
  // No records were put in, so the run that ends here is empty. It is exported all the same, which
  // shows that the request depends on the start and not on there being data.
  SynchronisedStart();
  m_->WaitForExports();
  EXPECT_FALSE(m_->AutoExportPending());
  std::vector<std::string> logs, csvs;
  ExportedFiles(dir_, &logs, &csvs);
  ASSERT_EQ(logs.size(), 1u);
  ASSERT_EQ(csvs.size(), 1u);
  EXPECT_EQ(ReadFile(dir_ + "/Korvanelle-Log-" + logs[0] + ".log"), "No Data\r\n");
  EXPECT_EQ(ReadFile(dir_ + "/Korvanelle-LMData-" + csvs[0] + ".csv"), "No Data\r\n");

  for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
  // The request was cleared by the export above, so this call finds nothing to do. The folder was
  // emptied just before, and any file in it would come from this call.
  m_->RunAutoExport();
  m_->WaitForExports();
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_FALSE(m_->AutoExportPending());
}

// While no folder was set the automatic export writes into the meter's fallback folder.
TEST_F(MeterExportTest, AutoExportBeforeAnyFolderUsesTheFallbackFolder) {
  // The fallback is used only while this is empty, so the test first makes sure that a new meter
  // has no folder set.
  ASSERT_TRUE(m_->AutoExportFolder().empty());
  SynchronisedStart();
  m_->WaitForExports();
  std::vector<std::string> logs, csvs;
  ExportedFiles(fallback_, &logs, &csvs);
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_EQ(csvs.size(), 1u);
  EXPECT_TRUE(fs::is_empty(dir_));
  // An empty folder changes nothing.
  m_->SetAutoExportFolder("");
  EXPECT_TRUE(m_->AutoExportFolder().empty());
}

// The meter's end waits for every queued export: all files are whole once it is gone, and the
// writer is never called after that.
TEST_F(MeterExportTest, DestructionWritesEveryQueuedExportFirst) {
  PutRecords({RecordA()});
  std::atomic<bool> destroyed{false};
  std::atomic<int> lateWrites{0};
  m_->SetExportWriter([&](const kvexport::ExportJob& job, kvexport::FileKind kind) {
    // The pause keeps the worker busy for at least 150 ms over the three files, so the meter is
    // destroyed while jobs are still waiting. Without it the queue could already be empty and the
    // test would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const kvexport::WriteOutcome r = kvexport::WriteJobFile(job, kind);
    // Looked at after the write, so a write that was still going on when the destructor returned
    // is counted too. Both atomics are locals that outlive the meter, as it is destroyed within
    // the test.
    if (destroyed) ++lateWrites;
    return r;
  });
  m_->WriteCsvFile(Path("1.csv"));
  m_->WriteLogFile(Path("2.log"));
  m_->WriteCsvFile(Path("3.csv"));
  m_.reset();
  destroyed = true;
  EXPECT_EQ(lateWrites.load(), 0);
  EXPECT_EQ(ReadFile(Path("1.csv")).rfind("Time,", 0), 0u);
  EXPECT_EQ(ReadFile(Path("2.log")).rfind("--- Korvanelle LogFile", 0), 0u);
  EXPECT_EQ(ReadFile(Path("3.csv")), ReadFile(Path("1.csv")));
}

// While the worker is stuck every slot fills; a further request is refused and told, not
// written on the caller's thread, and the queued ones are written once the worker goes on.
TEST_F(MeterExportTest, RequestsBeyondTheQueueAreRefusedAndTold) {
  // The writer waits on this future, so the worker stays in its first job until the promise is
  // fulfilled. The writer holds its own copy of the shared future.
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  m_->SetExportWriter([gate](const kvexport::ExportJob& job, kvexport::FileKind kind) {
    gate.wait();
    return kvexport::WriteJobFile(job, kind);
  });
  // Exactly kNumSlots requests are accepted although the worker may already have begun the first:
  // a job keeps its slot until it is written. Otherwise the next request could be accepted,
  // depending on how far the worker had come.
  for (int i = 0; i < kvexport::ExportWorker::kNumSlots; ++i) {
    m_->WriteCsvFile(Path(("q" + std::to_string(i) + ".csv").c_str()));
  }
  m_->WriteCsvFile(Path("refused.csv"));
  m_->SetAutoExportFolder(dir_);
  SynchronisedStart();
  // A refused automatic export is not kept for later: its request is cleared, and the skipped run
  // appears only in the failure list.
  EXPECT_FALSE(m_->AutoExportPending());
  // The list is taken while the worker is still held up, so both refusals must have been noted at
  // the time of the request. The gate has to open before the wait that follows, which would
  // otherwise never end.
  const std::vector<std::string> failures = m_->TakeExportFailures();
  open.set_value();
  m_->WaitForExports();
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
TEST_F(MeterExportTest, AutoExportNamesOfOneSecondNeverReplaceAFile) {
  // The job has no records, so each file it writes holds just "No Data". Both files get one fixed
  // time, which makes every further write of the same job ask for a name already taken.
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
  // The first log gets a text of its own, so a later write that replaced it would show. The next
  // log has to pass over three taken names and end up as "-4". The CSV needs no suffix because its
  // name begins differently.
  std::ofstream(first, std::ios::trunc) << "kept";
  const kvexport::WriteOutcome csv = kvexport::WriteJobFile(job, kvexport::FileKind::kCsv);
  EXPECT_EQ(csv.path, dir_ + "/Korvanelle-LMData-20210129-143005.csv");
  EXPECT_TRUE(kvexport::WriteJobFile(job, kvexport::FileKind::kLog).ok);
  EXPECT_EQ(ReadFile(first), "kept");
  EXPECT_TRUE(fs::exists(dir_ + "/Korvanelle-Log-20210129-143005-4.log"));
}

// A write that fails part way removes the partial file and says why.
TEST_F(MeterExportTest, PartialFileOfAFailedWriteIsRemoved) {
  const std::string path = Path("partial.csv");
  const kvexport::WriteOutcome r = kvexport::WriteFileWith(path, false, [](std::FILE* f) {
    std::fputs("half a table", f);
    // Flushed so that the file really holds half a table when the write fails. The error number is
    // set after the stream calls, as they could change it, and the reason reported is made from
    // it.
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

TEST_F(MeterExportTest, AutoExportIntoMissingFolderIsSkipped) {
  PutRecords({RecordA()});
  // Neither level of this path exists, and the export must not create them. It also must not turn
  // to the nearest existing folder, which has to stay empty.
  m_->SetAutoExportFolder(dir_ + "/missing/deeper");
  SynchronisedStart();
  m_->WaitForExports();
  EXPECT_FALSE(m_->AutoExportPending());
  EXPECT_FALSE(fs::exists(dir_ + "/missing"));
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Failures are told: the folder that is no folder, the root, a file that cannot be created;
// the dialog export's and the automatic export's, each once.
TEST_F(MeterExportTest, ExportFailuresAreReportedAndLeaveNoFile) {
  kvexport::ExportJob job(100);
  job.automatic = true;
  std::ofstream(Path("plain")) << "x";
  // An ordinary file and a missing folder give the system's own reasons. The root and an empty
  // path share one reason, as neither is accepted as an export folder.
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

  PutRecords({RecordA()});
  // This failure and the two of the automatic export come out in the order the files were queued:
  // the CSV asked for by path, then the log, then the automatic CSV. A failed log does not keep
  // the CSV after it from being tried and reported.
  m_->WriteCsvFile(dir_ + "/missing/run.csv");
  m_->SetAutoExportFolder(Path("plain"));
  SynchronisedStart();
  m_->WaitForExports();
  const std::vector<std::string> failures = m_->TakeExportFailures();
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(failures[0], "The export of the CSV file failed: " + dir_ +
                             "/missing/run.csv: No such file or directory");
  // The name holds the time of the export, which the test does not know, so only the text before
  // and after the stamp is compared.
  EXPECT_NE(failures[1].find("The automatic export of the log file failed: " + Path("plain") +
                             "/Korvanelle-Log-"),
            std::string::npos);
  EXPECT_NE(failures[1].find(": Not a directory"), std::string::npos);
  EXPECT_NE(failures[2].find("automatic export of the CSV file failed"), std::string::npos);
  // Taking the failures empties the list, so each one is told once and a second call finds
  // nothing.
  EXPECT_TRUE(m_->TakeExportFailures().empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
}

}  // namespace
