// The measurement exports: the CSV table of the history and the log summary of a
// measurement, and the time-stamped file names of the automatic export.
//
// The writers format every number on their own, independent of the process locale: the
// decimal mark of the CSV is the export's own setting, never the locale's. They open the
// file, write it record by record through a small buffer and close it within the call; every
// step is checked and a failure leaves no partial file. They read the records and settings only.
#pragma once

#include <array>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "dsp/AlertTrigger.h"
#include "meter/AlertRecords.h"
#include "history/HistoryList.h"
#include "meter/ParamIds.h"

namespace kvexport {

// The nineteen CSV column switches, kCSVExport_IL to kCSVExport_DIALPRESENT, in that order.
inline constexpr int kNumCsvColumns = kCSVExport_DIALPRESENT - kCSVExport_IL + 1;
static_assert(kNumCsvColumns == 19);

// The settings the exports read, as last applied.
struct ExportSettings {
  int gateMode = 0;          // 0 Off, 1 G8, 2 G10, 3 dialogue gate
  int unitMode = 0;          // 0 "dB", 1 "LU", 2 "LK"
  int truePeakMode = 0;      // non-zero: true peak
  double refOffset = 0.0;    // subtracted from every loudness level shown
  double loudnessTarget = -23.0;
  double peakLimit = -1.0;
  int decimalFormat = 0;     // non-zero: "." becomes "," in every CSV row cell
  int csvSeparator = 0;      // 1: ";", anything else: "," (";" with the decimal comma)
  std::array<bool, kNumCsvColumns> columns{};  // indexed by parameter - kCSVExport_IL
};

// The text of an empty history, the whole content of either file.
inline constexpr char kNoDataText[] = "No Data\r\n";

// The version line's text.
inline constexpr char kVersionText[] = "V2.0.13 Build: Jan 29 2021";

// Writes the CSV table (or the "No Data" text for an empty history) to an open stream.
// False when a write failed.
bool WriteCsv(std::FILE* file, const HistoryList& history, const ExportSettings& settings);

// Writes the log summary (or the "No Data" text) to an open stream; alerts are the fifteen
// alert records in their fixed order. False when a write failed.
bool WriteLog(std::FILE* file, const HistoryList& history,
              const AlertTrigger (&alerts)[kNumAlerts], const ExportSettings& settings);

// The texts of the separator setting's first value: the comma, and what it means while the
// decimal comma is on.
inline constexpr char kCommaSeparatorText[] = "Comma (,)";
inline constexpr char kCommaSeparatorWithDecimalCommaText[] = "; (dec. comma)";

// The separator of the CSV: ";" when chosen, and also whenever the decimal comma is on.
const char* CsvSeparator(const ExportSettings& settings);

// The result of writing one export file.
struct WriteOutcome {
  bool ok = false;
  bool exists = false;  // an exclusive creation found the name taken
  std::string path;     // the file written, or tried
  std::string reason;   // why it failed
};

// Creates path ("wb"; exclusive: "wbx", never replacing a file), hands the stream to write,
// closes it. Every step is checked; after a failed write or close the partial file is removed.
WriteOutcome WriteFileWith(const std::string& path, bool exclusive,
                           const std::function<bool(std::FILE*)>& write);

// Open path with mode "wb", write, close. False when the file could not be opened or a write
// or the close failed (the partial file is then removed).
bool WriteCsvFile(const char* path, const HistoryList& history, const ExportSettings& settings);
bool WriteLogFile(const char* path, const HistoryList& history,
                  const AlertTrigger (&alerts)[kNumAlerts], const ExportSettings& settings);

// "%Y%m%d-%H%M%S" of a broken-down time, e.g. "20210129-143005".
std::string FormatTimeStamp(const std::tm& time);

// The time stamp of the current local time.
std::string CurrentTimeStamp();

// folder + "/" (unless folder already ends in one) + base + "-" + stamp + ext.
std::string ExportFilePath(const std::string& folder, const char* base, const std::string& stamp,
                           const char* ext);

}  // namespace kvexport
