#include "history/HistoryRecordCheck.h"

#include <climits>
#include <cmath>

namespace {

// Every level and ratio of a record is a dB value of a double power or amplitude: silence is
// -144 (-144.7 for a PLR before any loudness), and no finite double lies above about 6200 dB.
constexpr double kLowestLevel = -150.0;
constexpr double kHighestLevel = 10000.0;
// What the records hold for silence, and for a level that has no value yet.
constexpr double kSilence = -144.0;

struct DoubleField {
  const char* name;
  double HistoryRecord::*member;
  double lo, hi;
  double none;  // what a measured NaN, or a value below lo, is stored as
};
constexpr DoubleField kDoubleFields[] = {
    {"integrated", &HistoryRecord::integrated, kLowestLevel, kHighestLevel, kSilence},
    {"integratedLevelGated", &HistoryRecord::integratedLevelGated, kLowestLevel, kHighestLevel,
     kSilence},
    {"shortTerm", &HistoryRecord::shortTerm, kLowestLevel, kHighestLevel, kSilence},
    {"shortTermMax", &HistoryRecord::shortTermMax, kLowestLevel, kHighestLevel, kSilence},
    {"momentary", &HistoryRecord::momentary, kLowestLevel, kHighestLevel, kSilence},
    {"momentaryMax", &HistoryRecord::momentaryMax, kLowestLevel, kHighestLevel, kSilence},
    {"range", &HistoryRecord::range, kLowestLevel, kHighestLevel, kSilence},
    {"rangeProgramme", &HistoryRecord::rangeProgramme, kLowestLevel, kHighestLevel, kSilence},
    {"rangeLow", &HistoryRecord::rangeLow, kLowestLevel, kHighestLevel, kSilence},
    {"rangeHigh", &HistoryRecord::rangeHigh, kLowestLevel, kHighestLevel, kSilence},
    {"plr", &HistoryRecord::plr, kLowestLevel, kHighestLevel, kSilence},
    {"psr", &HistoryRecord::psr, kLowestLevel, kHighestLevel, kSilence},
    {"psrMin", &HistoryRecord::psrMin, kLowestLevel, kHighestLevel, kSilence},
    {"peakMax", &HistoryRecord::peakMax, kLowestLevel, kHighestLevel, kSilence},
    {"truePeakMax", &HistoryRecord::truePeakMax, kLowestLevel, kHighestLevel, kSilence},
    {"peak", &HistoryRecord::peak, kLowestLevel, kHighestLevel, kSilence},
    {"truePeak", &HistoryRecord::truePeak, kLowestLevel, kHighestLevel, kSilence},
    {"dialogPercentage", &HistoryRecord::dialogPercentage, 0.0, 100.0, 0.0},
};

struct IntField {
  const char* name;
  int32_t HistoryRecord::*member;
  int32_t lo, hi;
};
// The date reads 0 where the meter could not read the clock.
constexpr IntField kIntFields[] = {
    {"gateMode", &HistoryRecord::gateMode, 0, 3},
    {"peakMode", &HistoryRecord::peakMode, 0, 1},
    {"timerHours", &HistoryRecord::timerHours, 0, INT_MAX},
    {"timerMinutes", &HistoryRecord::timerMinutes, 0, 59},
    {"timerSeconds", &HistoryRecord::timerSeconds, 0, 59},
    {"timerTenths", &HistoryRecord::timerTenths, 0, 9},
    {"clockHour", &HistoryRecord::clockHour, 0, 23},
    {"clockMinute", &HistoryRecord::clockMinute, 0, 59},
    {"clockSecond", &HistoryRecord::clockSecond, 0, 60},
    {"clockTenths", &HistoryRecord::clockTenths, 0, 9},
    {"clockYear", &HistoryRecord::clockYear, 0, 9999},
    {"clockMonth", &HistoryRecord::clockMonth, 0, 12},
    {"clockDay", &HistoryRecord::clockDay, 0, 31},
    {"dialogPresent", &HistoryRecord::dialogPresent, 0, 1},
};

}  // namespace

const char* HistoryRecordFault(const HistoryRecord& r) {
  for (const DoubleField& f : kDoubleFields) {
    const double v = r.*f.member;
    // Written so that NaN fails too.
    if (!(v >= f.lo && v <= f.hi)) return f.name;
  }
  for (const IntField& f : kIntFields) {
    const int32_t v = r.*f.member;
    if (v < f.lo || v > f.hi) return f.name;
  }
  if (r.marked > 1) return "marked";
  for (uint8_t flag : r.alertFlags)
    if (flag > 1) return "alertFlags";
  return nullptr;
}

void MakeRecordStorable(HistoryRecord* r) {
  for (const DoubleField& f : kDoubleFields) {
    double& v = r->*f.member;
    if (v > f.hi)
      v = f.hi;
    else if (!(v >= f.lo))  // NaN too
      v = f.none;
  }
}
