/*
 * Reads the measurement history out of a saved state and formats its records as JSON or plain
 * text. Before a run, the first and last restored records are remembered; afterwards they are
 * looked up in the new state to tell whether the old history was kept and where new records begin.
 * Both formats draw on one field table, so they share names and order.
 */
#include "tools/host/MeterReport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "history/StateChunkLayout.h"

namespace kvhost {
namespace {

// One double carries either kind of value. isDouble marks a measured quantity, which gets decimals
// and the validity test; the others are printed as whole numbers.
struct Field {
  const char* name;
  bool isDouble;
  double value;
};

// The order here is the order of the output. The alert flags are an array and are not in this
// table.
std::vector<Field> FieldsOf(const HistoryRecord& r) {
  std::vector<Field> f = {
      {"gateMode", false, double(r.gateMode)},
      {"peakMode", false, double(r.peakMode)},
      {"integrated", true, r.integrated},
      {"integratedLevelGated", true, r.integratedLevelGated},
      {"shortTerm", true, r.shortTerm},
      {"shortTermMax", true, r.shortTermMax},
      {"momentary", true, r.momentary},
      {"momentaryMax", true, r.momentaryMax},
      {"range", true, r.range},
      {"rangeProgramme", true, r.rangeProgramme},
      {"rangeLow", true, r.rangeLow},
      {"rangeHigh", true, r.rangeHigh},
      {"plr", true, r.plr},
      {"psr", true, r.psr},
      {"psrMin", true, r.psrMin},
      {"peakMax", true, r.peakMax},
      {"truePeakMax", true, r.truePeakMax},
      {"peak", true, r.peak},
      {"truePeak", true, r.truePeak},
      {"timerHours", false, double(r.timerHours)},
      {"timerMinutes", false, double(r.timerMinutes)},
      {"timerSeconds", false, double(r.timerSeconds)},
      {"timerTenths", false, double(r.timerTenths)},
      {"clockHour", false, double(r.clockHour)},
      {"clockMinute", false, double(r.clockMinute)},
      {"clockSecond", false, double(r.clockSecond)},
      {"clockTenths", false, double(r.clockTenths)},
      {"clockYear", false, double(r.clockYear)},
      {"clockMonth", false, double(r.clockMonth)},
      {"clockDay", false, double(r.clockDay)},
      {"marked", false, double(r.marked)},
      {"dialogPercentage", true, r.dialogPercentage},
      {"dialogPresent", false, double(r.dialogPresent)},
  };
  return f;
}

// JSON has no NaN or infinity, and a level at the floor is no measurement.
std::string JsonNumber(const Field& f) {
  // Applies to measured fields only, so a flag or a clock part of 0 is printed as it is. An
  // invalid level becomes null, which keeps the key present.
  if (f.isDouble && !IsValidLevel(f.value)) return "null";
  if (!std::isfinite(f.value)) return "null";
  char buf[48];
  if (f.isDouble) {
    std::snprintf(buf, sizeof buf, "%.10g", f.value);
  } else {
    std::snprintf(buf, sizeof buf, "%.0f", f.value);
  }
  return buf;
}

}  // namespace

// The limit itself is not valid: -143.25 is rejected, -143.2 accepted.
bool IsValidLevel(double v) { return std::isfinite(v) && v > -143.25; }

// A count of 0 means nothing usable was found, whether the data was null, too large for the
// reader's int size, unreadable or without records. `first` may be filled even then, so callers
// must test the count.
RestoredRecords RestoredRecordsOf(const uint8_t* data, size_t size) {
  RestoredRecords restored;
  if (!data || size > static_cast<size_t>(INT32_MAX)) return restored;
  // The same reader as the meter's, so the records are those the meter takes; they are checked
  // where they lie, none is held.
  const StateChunkRead read = ReadSavedStateChunk(data, static_cast<int>(size), nullptr, nullptr);
  const int n = read.read[0];
  if (read.TakesLists() && n > 0 && SavedRecordAt(data, read, 0, 0, &restored.first) &&
      SavedRecordAt(data, read, 0, n - 1, &restored.last))
    restored.count = n;
  return restored;
}

namespace {

// Compared as the images the state holds, so that any value (a NaN too) matches itself.
bool SameRecord(const HistoryRecord& a, const HistoryRecord& b) {
  std::uint8_t x[HistoryImage::kSize], y[HistoryImage::kSize];
  // Encoding both also leaves out any padding between the struct's members, which a direct memory
  // comparison would include.
  EncodeHistoryRecord(a, x);
  EncodeHistoryRecord(b, y);
  return std::memcmp(x, y, sizeof x) == 0;
}

}  // namespace

// `valid` stays false when the state cannot be read as a meter's, and the other fields then keep
// their defaults. An empty but readable history is valid with 0 records.
MeterReport ReadMeterReport(const uint8_t* data, size_t size, const RestoredRecords& restored) {
  MeterReport r;
  if (!data || size > static_cast<size_t>(INT32_MAX)) return r;
  const StateChunkRead read = ReadSavedStateChunk(data, static_cast<int>(size), nullptr, nullptr);
  if (!read.TakesLists()) return r;
  r.valid = true;
  r.records = read.read[0];
  r.storedRecords = read.read[1];
  if (r.records > 0) SavedRecordAt(data, read, 0, r.records - 1, &r.newest);
  // With 100 restored and 130 present, records 0 and 99 must equal the remembered pair, and record
  // 100 is the first new one. Only the two ends are compared, not those between. With exactly 100
  // present, the history is kept but nothing follows it.
  const int n = restored.count;
  HistoryRecord first, last;
  r.restoredKept = n > 0 && r.records >= n && SavedRecordAt(data, read, 0, 0, &first) &&
                   SavedRecordAt(data, read, 0, n - 1, &last) &&
                   SameRecord(first, restored.first) && SameRecord(last, restored.last);
  if (r.restoredKept && r.records > n)
    r.recordAfterRestored = SavedRecordAt(data, read, 0, n, &r.afterRestored);
  return r;
}

// Built by hand as one object on a single line. Names are not escaped, which holds because they
// are plain literals from the table above.
std::string HistoryRecordJson(const HistoryRecord& r) {
  std::string j = "{";
  bool first = true;
  for (const Field& f : FieldsOf(r)) {
    if (!first) j += ",";
    first = false;
    j += "\"";
    j += f.name;
    j += "\":" + JsonNumber(f);
  }
  j += ",\"alertFlags\":[";
  // The flags follow the fields as an array in index order, so a reader identifies an alert by its
  // position.
  for (int i = 0; i < kNumAlerts; ++i) {
    if (i) j += ",";
    j += std::to_string(r.alertFlags[i]);
  }
  return j + "]}";
}

// Levels are rounded to one decimal for reading, where JSON keeps up to ten significant digits:
// -23.04 shows as -23.0. An invalid level shows as dashes. The alert flags are not part of this
// text.
std::string HistoryRecordText(const HistoryRecord& r) {
  std::string t;
  for (const Field& f : FieldsOf(r)) {
    char line[96];
    if (f.isDouble) {
      if (IsValidLevel(f.value)) {
        std::snprintf(line, sizeof line, "  %-22s %.1f\n", f.name, f.value);
      } else {
        std::snprintf(line, sizeof line, "  %-22s ---\n", f.name);
      }
    } else {
      // Whole numbers share the JSON formatting, so both outputs show them alike.
      std::snprintf(line, sizeof line, "  %-22s %s\n", f.name, JsonNumber(f).c_str());
    }
    t += line;
  }
  return t;
}

}  // namespace kvhost
