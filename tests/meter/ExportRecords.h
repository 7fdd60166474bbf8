#pragma once
// What the export tests share, of the meter alone and through the plug-in: two records with
// distinct values in every field the CSV reads, the local time stamp, the exported files of a
// folder and a file's content.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "history/HistoryRecord.h"

namespace exporttest {

inline HistoryRecord RecordA() {
  HistoryRecord r;
  r.timerHours = 0;
  r.timerMinutes = 1;
  r.timerSeconds = 23;
  r.timerTenths = 4;
  r.integrated = -23.1;
  r.integratedLevelGated = -24.2;
  r.shortTerm = -22.8;
  r.momentary = -21.9;
  r.range = 7.3;
  r.rangeProgramme = 8.4;
  r.plr = 12.6;
  r.psr = 9.1;
  r.truePeak = -1.2;
  r.peak = -1.5;
  r.shortTermMax = -20.5;
  r.momentaryMax = -18.2;
  r.rangeLow = -30.2;
  r.rangeHigh = -22.9;
  r.truePeakMax = -0.7;
  r.peakMax = -0.9;
  for (int f : {0, 3, 5, 8, 11, 13}) r.alertFlags[f] = 1;
  r.marked = 1;
  r.dialogPresent = 0;
  return r;
}

inline HistoryRecord RecordB() {
  HistoryRecord r;
  r.timerHours = 1;
  r.timerMinutes = 2;
  r.timerSeconds = 3;
  r.timerTenths = 5;
  r.integrated = r.integratedLevelGated = r.shortTerm = r.momentary = -143.3;  // silence
  r.truePeak = r.peak = -144.0;
  r.shortTermMax = -20.0;
  r.momentaryMax = -17.6;
  r.rangeLow = -31.0;
  r.rangeHigh = -21.4;
  r.truePeakMax = -0.3;
  r.peakMax = -0.5;
  for (int f : {1, 2, 4, 9, 10, 12}) r.alertFlags[f] = 1;
  r.alertFlags[6] = 7;  // any non-zero byte is an active flag
  r.marked = 0;
  r.dialogPresent = 1;
  return r;
}

// The local time stamp now, formatted independently of the exports.
inline std::string StampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
  return text;
}

// The files of a folder as (log stamps, csv stamps); fails on any other file.
inline void ExportedFiles(const std::string& dir, std::vector<std::string>* logs,
                          std::vector<std::string>* csvs, const char* ignore = nullptr) {
  static const std::regex kLog("Korvanelle-Log-(\\d{8}-\\d{6})\\.log");
  static const std::regex kCsv("Korvanelle-LMData-(\\d{8}-\\d{6})\\.csv");
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    std::smatch m;
    if (std::regex_match(name, m, kLog)) {
      logs->push_back(m[1]);
    } else if (std::regex_match(name, m, kCsv)) {
      csvs->push_back(m[1]);
    } else if (!ignore || name != ignore) {
      ADD_FAILURE() << "unexpected file " << name;
    }
  }
}

// The whole content of a file ("" when it cannot be read).
inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace exporttest
