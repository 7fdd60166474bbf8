#pragma once
// A day of history records (864000, ten a second) for the benchmarks that need a full history:
// the loudness wanders between -35 and -12 LUFS, a marker every ten minutes and an alert now
// and then.
#include <cmath>

#include "history/HistoryRecord.h"

namespace kvbench {

inline constexpr int kDayRecords = 864000;

// Record i of the day (0 .. kDayRecords - 1).
inline HistoryRecord DayRecord(int i) {
  HistoryRecord r;
  r.peakMode = 1;
  const double phase = i / 3000.0;
  r.shortTerm = -23.0 + 8.0 * std::sin(phase) + 3.0 * std::sin(phase * 7.3);
  r.momentary = r.shortTerm + 2.0 * std::sin(i / 7.0);
  r.integrated = -23.0 + 0.5 * std::sin(phase / 50.0);
  r.integratedLevelGated = r.integrated;
  r.range = 9.0;
  r.rangeLow = -30.0;
  r.rangeHigh = -17.0;
  r.plr = 12.0 + 4.0 * std::sin(phase / 3.0);
  r.psr = 8.0 + 3.0 * std::sin(phase / 2.0);
  r.truePeak = r.shortTerm + 10.0;
  r.timerHours = i / 36000;
  r.timerMinutes = (i / 600) % 60;
  r.timerSeconds = (i / 10) % 60;
  r.timerTenths = i % 10;
  r.marked = i % 6000 == 0 ? 1 : 0;
  r.alertFlags[5] = r.shortTerm > -16.0 ? 1 : 0;  // SL Max
  return r;
}

}  // namespace kvbench
