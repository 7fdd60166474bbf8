/*
 * Turns the history of measurement records into two texts: a CSV table with one row per record,
 * and a log summarising the first and last record plus the alert counts. For the CSV, the settings
 * first become a column list, which then drives both the header and the rows, so the two cannot
 * fall out of step. Both writers send their text through one output buffer and must end with its
 * Finish, which writes the rest and reports failure. The file wrapper around them opens the path,
 * runs a writer, closes, and turns errors into a result. The helpers at the end build time-stamped
 * file names.
 */
#include "meter/MeasurementExport.h"

#include <sys/stat.h>

#include <chrono>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <functional>

namespace kvexport {
namespace {

// Collects output in a fixed buffer and hands it to the stream in large blocks. After the
// first failed write nothing more is written.
class OutBuffer {
 public:
  // The stream is borrowed: the buffer neither closes nor flushes it. There is no destructor to
  // write the remainder either, so text still held is lost unless Finish is called.
  explicit OutBuffer(std::FILE* file) : mFile(file) {}

  // Text that exactly fills the free space is still copied without a flush. With 8190 bytes held,
  // 5 more do not fit in the remaining 2, so the 8190 go out first and the 5 start the buffer
  // anew.
  void Put(const char* text, std::size_t n) {
    if (n > sizeof(mData) - mUsed) Flush();
    // Text larger than the whole buffer goes straight to the stream. The flush above has already
    // emptied the buffer, so the order of the output is kept.
    if (n > sizeof(mData)) {
      Write(text, n);
      return;
    }
    std::memcpy(mData + mUsed, text, n);
    mUsed += n;
  }
  void Put(const char* text) { Put(text, std::strlen(text)); }

  // A printf-style line for texts and integers only (numbers of type double go through
  // Fixed), followed by CR LF.
  __attribute__((format(printf, 2, 3))) void Line(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    // The size passed leaves two bytes free: at most 1021 characters and the terminating zero are
    // stored. CR then overwrites that zero and LF follows it, so the line is not zero-terminated
    // and goes to Put with its length.
    const int n = std::vsnprintf(line, sizeof(line) - 2, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, not the stored one, so it has to
    // be cut to 1021 before it serves as an index.
    std::size_t len = n < 0 ? 0 : static_cast<std::size_t>(n);
    if (len > sizeof(line) - 3) len = sizeof(line) - 3;  // cannot happen with our texts
    line[len++] = '\r';
    line[len++] = '\n';
    Put(line, len);
  }

  // Tells only whether a write has failed so far; text still in the buffer has not been tried yet.
  // The final answer comes from Finish.
  bool Ok() const { return mOk; }
  bool Finish() {
    Flush();
    return mOk;
  }

 private:
  void Flush() {
    // The held bytes are dropped even when the write fails or is skipped, so Put always finds room
    // again after an error.
    if (mUsed > 0) Write(mData, mUsed);
    mUsed = 0;
  }
  void Write(const char* text, std::size_t n) {
    // A short write counts as a failure. As no further fwrite follows it, the errno it left is not
    // overwritten by later writes and WriteFileWith can report it.
    if (mOk && std::fwrite(text, 1, n, mFile) != n) mOk = false;
  }

  std::FILE* mFile;
  char mData[8192];
  std::size_t mUsed = 0;
  bool mOk = true;
};

// "%.<precision>f" of a double, the same digits as printf in the "C" locale. The buffer
// holds the longest such text (a double's 309 integer digits, sign and decimals).
struct Fixed {
  // to_chars ignores the locale, so the decimal mark is a "." even where the host has set another
  // one; PutCell relies on that. It writes no terminating zero, hence the byte kept back for it.
  // If the text does not fit, the result is an empty string.
  Fixed(double value, int precision) {
    const auto r = std::to_chars(text, text + sizeof(text) - 1, value,
                                 std::chars_format::fixed, precision);
    length = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - text) : 0;
    text[length] = '\0';
  }
  // Points into the object itself. A temporary Fixed inside a call's arguments lives until that
  // call's full expression ends, so it may be passed to Line directly, but the pointer must not be
  // stored.
  const char* c_str() const { return text; }

  char text[400];
  std::size_t length;
};

// Indexed by unitMode. LoudnessUnit checks the range before it looks here.
const char* const kLoudnessUnits[3] = {"dB", "LU", "LK"};

// U: the loudness unit of the unit mode (dB when out of range).
const char* LoudnessUnit(const ExportSettings& s) {
  return s.unitMode >= 0 && s.unitMode < 3 ? kLoudnessUnits[s.unitMode] : kLoudnessUnits[0];
}

// S: "FS" while no reference offset is set (also for -0.0), else empty.
const char* ScaleSuffix(const ExportSettings& s) { return s.refOffset == 0.0 ? "FS" : ""; }

// Mode 3 is the "Dialog" entry of kGateTexts. Under it the record's main integrated and range
// fields are labelled as dialogue values, and the programme values come from separate fields.
bool DialogueGate(const ExportSettings& s) { return s.gateMode == 3; }

// ---- CSV ----

enum class Unit { kNone, kLoudness, kRange, kTruePeak, kSamplePeak };

// Names the record field a column reads. The last three are flags, which FlagOf reads; the others
// are levels for LevelOf. A new entry needs a case in the matching function, or its column shows
// 0.
enum class Value {
  kIL, kILProgramme, kSL, kML, kLRA, kLRAProgramme, kPLR, kPSR, kRecentTruePeak,
  kRecentSamplePeak, kSLMax, kMLMax, kLRALow, kLRAHigh, kTruePeakMax, kSamplePeakMax,
  kAlertFlag, kMarked, kDialogPresence
};

// A column with Unit::kNone is written as a 0 or 1 flag, any other as a level with one decimal.
// Unit and value therefore have to be chosen together: a level given kNone would print as 0. The
// title is kept as a pointer, so it must outlive the list; string literals do.
struct Column {
  const char* title;
  Unit unit;  // loudness levels also have the reference offset subtracted
  Value value;
  int flag;   // the alert flag byte (0..14) of a kAlertFlag column
};

// Every column of the current settings in file order; at most 32.
struct ColumnList {
  void Add(const char* title, Unit unit, Value value, int flag = 0) {
    // A column beyond the array's 40 places is dropped silently. The largest set, everything on
    // under the dialogue gate, takes 32.
    if (count < static_cast<int>(std::size(items))) items[count++] = {title, unit, value, flag};
  }
  Column items[40];
  int count = 0;
};

// The order of the tests below is the column order in the file, so moving one changes the layout
// for whoever reads the CSV.
void BuildColumns(const ExportSettings& s, ColumnList* list) {
  const bool dial = DialogueGate(s);
  // The switches are stored from kCSVExport_IL onwards: a parameter's place in s.columns is its
  // distance from that one, which itself is entry 0.
  auto on = [&s](int param) { return s.columns[static_cast<std::size_t>(param - kCSVExport_IL)]; };
  if (on(kCSVExport_IL)) {
    // One switch yields two columns under the dialogue gate. The value titled plain "IL" then
    // comes from integratedLevelGated, while without that gate it comes from integrated.
    if (dial) {
      list->Add("IL Dial", Unit::kLoudness, Value::kIL);
      list->Add("IL", Unit::kLoudness, Value::kILProgramme);
    } else {
      list->Add("IL", Unit::kLoudness, Value::kIL);
    }
  }
  if (on(kCSVExport_SL)) list->Add("SL", Unit::kLoudness, Value::kSL);
  if (on(kCSVExport_ML)) list->Add("ML", Unit::kLoudness, Value::kML);
  if (on(kCSVExport_LRA)) {
    if (dial) {
      list->Add("LRA Dial", Unit::kRange, Value::kLRA);
      list->Add("LRA", Unit::kRange, Value::kLRAProgramme);
    } else {
      list->Add("LRA", Unit::kRange, Value::kLRA);
    }
  }
  if (on(kCSVExport_PxR)) {
    list->Add("PLR", Unit::kRange, Value::kPLR);
    list->Add("PSR", Unit::kRange, Value::kPSR);
  }
  if (on(kCSVExport_TP)) list->Add("TP", Unit::kTruePeak, Value::kRecentTruePeak);
  if (on(kCSVExport_PK)) list->Add("Peak", Unit::kSamplePeak, Value::kRecentSamplePeak);
  if (on(kCSVExport_SLMAX)) list->Add("SL Max", Unit::kLoudness, Value::kSLMax);
  if (on(kCSVExport_MLMAX)) list->Add("ML Max", Unit::kLoudness, Value::kMLMax);
  if (on(kCSVExport_LRALOW)) list->Add("LRA Low", Unit::kLoudness, Value::kLRALow);
  if (on(kCSVExport_LRAHIG)) list->Add("LRA High", Unit::kLoudness, Value::kLRAHigh);
  if (on(kCSVExport_TPMAX)) list->Add("TP Max", Unit::kTruePeak, Value::kTruePeakMax);
  if (on(kCSVExport_PKMAX)) list->Add("Peak Max", Unit::kSamplePeak, Value::kSamplePeakMax);
  if (on(kCSVExport_AlertLM)) {
    // Flag bytes 0 and 1 hold the alerts of the gating in use: the dialogue alerts under
    // the dialogue gate, the programme alerts otherwise.
    if (dial) {
      list->Add("IL Dial Min", Unit::kNone, Value::kAlertFlag, 0);
      list->Add("IL Dial Max", Unit::kNone, Value::kAlertFlag, 1);
      list->Add("IL Min", Unit::kNone, Value::kAlertFlag, 2);
      list->Add("IL Max", Unit::kNone, Value::kAlertFlag, 3);
    } else {
      list->Add("IL Min", Unit::kNone, Value::kAlertFlag, 0);
      list->Add("IL Max", Unit::kNone, Value::kAlertFlag, 1);
    }
    list->Add("SL Min", Unit::kNone, Value::kAlertFlag, 4);
    list->Add("SL Max", Unit::kNone, Value::kAlertFlag, 5);
    list->Add("ML Min", Unit::kNone, Value::kAlertFlag, 6);
    list->Add("ML Max", Unit::kNone, Value::kAlertFlag, 7);
  }
  if (on(kCSVExport_AlertLRA)) {
    // Flag byte 10 changes meaning with the gate, as bytes 0 and 1 do: dialogue range under the
    // dialogue gate, programme range otherwise. Byte 11 is exported under the dialogue gate only.
    if (dial) {
      list->Add("LRA Dial Min", Unit::kNone, Value::kAlertFlag, 10);
      list->Add("LRA Min", Unit::kNone, Value::kAlertFlag, 11);
    } else {
      list->Add("LRA Min", Unit::kNone, Value::kAlertFlag, 10);
    }
    list->Add("PLR Min", Unit::kNone, Value::kAlertFlag, 12);
    list->Add("PSR Min", Unit::kNone, Value::kAlertFlag, 13);
  }
  if (on(kCSVExport_TPOVER)) list->Add("TP Over", Unit::kNone, Value::kAlertFlag, 8);
  if (on(kCSVExport_PKOVER)) list->Add("Peak Over", Unit::kNone, Value::kAlertFlag, 9);
  if (on(kCSVExport_MARKED)) list->Add("Marked", Unit::kNone, Value::kMarked);
  if (on(kCSVExport_DIALPRESENT)) list->Add("Dialog", Unit::kNone, Value::kDialogPresence);
}

// Returns the stored level unchanged; WriteRow subtracts the reference offset where the unit calls
// for it. The default covers the flag values, which WriteRow sends to FlagOf instead.
double LevelOf(const HistoryRecord& r, Value value) {
  switch (value) {
    case Value::kIL: return r.integrated;
    case Value::kILProgramme: return r.integratedLevelGated;
    case Value::kSL: return r.shortTerm;
    case Value::kML: return r.momentary;
    case Value::kLRA: return r.range;
    case Value::kLRAProgramme: return r.rangeProgramme;
    case Value::kPLR: return r.plr;
    case Value::kPSR: return r.psr;
    case Value::kRecentTruePeak: return r.truePeak;
    case Value::kRecentSamplePeak: return r.peak;
    case Value::kSLMax: return r.shortTermMax;
    case Value::kMLMax: return r.momentaryMax;
    case Value::kLRALow: return r.rangeLow;
    case Value::kLRAHigh: return r.rangeHigh;
    case Value::kTruePeakMax: return r.truePeakMax;
    case Value::kSamplePeakMax: return r.peakMax;
    default: return 0.0;
  }
}

// Flags are written as 0 or 1 whatever byte a (restored) record holds.
int FlagOf(const HistoryRecord& r, const Column& c) {
  switch (c.value) {
    case Value::kAlertFlag: return r.alertFlags[c.flag] != 0 ? 1 : 0;
    case Value::kMarked: return r.marked != 0 ? 1 : 0;
    case Value::kDialogPresence: return r.dialogPresent != 0 ? 1 : 0;
    default: return 0;
  }
}

// Each title, the last included, is followed by a separator, and WriteRow ends its cells the same
// way, so header and rows have the same number of fields. CSV lines end in LF alone, unlike the CR
// LF lines of the log.
void WriteHeader(OutBuffer& out, const ColumnList& columns, const ExportSettings& s,
                 const char* sep) {
  out.Put("Time");
  out.Put(sep);
  for (int i = 0; i < columns.count; ++i) {
    const Column& c = columns.items[i];
    out.Put(c.title);
    const char* unit = nullptr;
    const char* suffix = "";
    // Unit and suffix are joined without a space. With unit mode 0 and no offset a loudness column
    // reads "IL (dBFS)"; with unit mode 1 and an offset set it reads "IL (LU)". A range is a
    // difference between levels, so it gets no scale suffix.
    switch (c.unit) {
      case Unit::kNone: break;
      case Unit::kLoudness: unit = LoudnessUnit(s); suffix = ScaleSuffix(s); break;
      case Unit::kRange: unit = LoudnessUnit(s); break;
      case Unit::kTruePeak: unit = "dB"; suffix = "TP"; break;
      case Unit::kSamplePeak: unit = "dB"; suffix = "FS"; break;
    }
    // Flag columns leave unit null and show their bare title.
    if (unit) {
      out.Put(" (");
      out.Put(unit);
      out.Put(suffix);
      out.Put(")");
    }
    out.Put(sep);
  }
  out.Put("\n");
}

// One row cell: the text with "." turned into "," for the decimal comma, then the separator.
void PutCell(OutBuffer& out, char* text, std::size_t n, bool decimalComma, const char* sep) {
  // Changes the caller's buffer in place, so the text must be writable and is altered afterwards.
  // The time cell passes here too: 00:01:05.3 becomes 00:01:05,3.
  if (decimalComma) {
    for (std::size_t i = 0; i < n; ++i) {
      if (text[i] == '.') text[i] = ',';
    }
  }
  out.Put(text, n);
  out.Put(sep);
}

void WriteRow(OutBuffer& out, const HistoryRecord& r, const ColumnList& columns,
              const ExportSettings& s, const char* sep) {
  const bool comma = s.decimalFormat != 0;
  char cell[64];
  // Four ints of at most 11 characters and three marks make 47 characters, so the text fits the
  // cell whole and n is the length really stored, whatever a record holds.
  int n = std::snprintf(cell, sizeof(cell), "%02d:%02d:%02d.%1d", r.timerHours, r.timerMinutes,
                        r.timerSeconds, r.timerTenths);
  PutCell(out, cell, n < 0 ? 0 : static_cast<std::size_t>(n), comma, sep);
  for (int i = 0; i < columns.count; ++i) {
    const Column& c = columns.items[i];
    if (c.unit == Unit::kNone) {
      n = std::snprintf(cell, sizeof(cell), "%d", FlagOf(r, c));
      PutCell(out, cell, n < 0 ? 0 : static_cast<std::size_t>(n), comma, sep);
    } else {
      double v = LevelOf(r, c.value);
      // With a reference offset of -23.0, a stored -20.5 is written as 2.5. Ranges, ratios and
      // peaks are not relative to the reference and stay as stored, in line with the suffixes
      // chosen in WriteHeader.
      if (c.unit == Unit::kLoudness) v -= s.refOffset;
      Fixed text(v, 1);
      PutCell(out, text.text, text.length, comma, sep);
    }
  }
  out.Put("\n");
}

// ---- Log ----

// "%02d:%02d:%02d.%1d" of a span in tenths of a second; a negative span is shown as "-" and
// the split of its size.
struct Span {
  // Each remainder is taken from the total before it is divided by the next unit. 36615 tenths
  // give 1 hour, 615 / 600 = 1 minute, 15 / 10 = 1 second and 5 tenths: "01:01:01.5". Hours do not
  // wrap at 24; they just take more digits.
  explicit Span(int64_t tenths) {
    const bool negative = tenths < 0;
    // The sign is removed in unsigned arithmetic, because negating the most negative int64_t as a
    // signed value would overflow.
    const uint64_t x = negative ? 0 - static_cast<uint64_t>(tenths) : static_cast<uint64_t>(tenths);
    const unsigned long long hours = x / 36000;
    const unsigned long long minutes = (x % 36000) / 600;
    const unsigned long long seconds = (x % 600) / 10;
    const unsigned long long rest = x % 10;
    std::snprintf(text, sizeof(text), "%s%02llu:%02llu:%02llu.%1llu", negative ? "-" : "", hours,
                  minutes, seconds, rest);
  }
  const char* c_str() const { return text; }
  char text[64];
};

// Tenths since midnight of the record's wall clock. The fields are widened before the
// multiplication, so odd values in a record cannot overflow an int.
int64_t ClockTenths(const HistoryRecord& r) {
  return int64_t{r.clockHour} * 36000 + int64_t{r.clockMinute} * 600 +
         int64_t{r.clockSecond} * 10 + r.clockTenths;
}

// The same sum for the measurement timer. It is kept apart from the wall clock because the log
// reports both: Duration from the clock, Length from the timer.
int64_t TimerTenths(const HistoryRecord& r) {
  return int64_t{r.timerHours} * 36000 + int64_t{r.timerMinutes} * 600 +
         int64_t{r.timerSeconds} * 10 + r.timerTenths;
}

// Days between the two records' dates; 0 when either date is not a valid date.
int64_t DayDifference(const HistoryRecord& first, const HistoryRecord& last) {
  using namespace std::chrono;
  auto dateOf = [](const HistoryRecord& r) {
    // The limits are checked on the plain integers first, since the chrono types hold a narrower
    // range and an outside value could turn into another, valid-looking date. A date outside them
    // becomes an empty year_month_day, whose month 0 makes ok() false.
    const bool inRange = r.clockYear >= -32767 && r.clockYear <= 32767 && r.clockMonth >= 1 &&
                         r.clockMonth <= 12 && r.clockDay >= 1 && r.clockDay <= 31;
    return inRange ? year_month_day{year{r.clockYear}, month{static_cast<unsigned>(r.clockMonth)},
                                    day{static_cast<unsigned>(r.clockDay)}}
                   : year_month_day{};
  };
  const year_month_day a = dateOf(first);
  const year_month_day b = dateOf(last);
  // Catches what the range check lets through, such as day 31 in a month of 30 days.
  if (!a.ok() || !b.ok()) return 0;
  return (sys_days{b} - sys_days{a}).count();
}

// The wall-clock duration from both dates and times of day, so that a measurement across
// midnight (or several) counts whole. Dates that are no dates count as the same day; a start
// after the end gives zero.
int64_t ClockDuration(const HistoryRecord& first, const HistoryRecord& last) {
  // 864000 is a day in tenths. From 23:59:50.0 to 00:00:10.0 on the next day: 864000 + 100 -
  // 863900 = 200 tenths, shown as 00:00:20.0.
  const int64_t d = DayDifference(first, last) * 864000 + ClockTenths(last) - ClockTenths(first);
  // A negative result arises when the wall clock was set back between the two records.
  return d < 0 ? 0 : d;
}

void WriteAlertLine(OutBuffer& out, const char* label, const AlertTrigger& a, double level,
                    const char* unit, const char* suffix) {
  // An alert that is switched off gets no line at all, so a missing line means off and a 0 means
  // armed but not triggered. The level is passed separately because loudness alerts have the
  // reference offset subtracted by the caller, the others not.
  if (a.mMode == AlertTrigger::kOff) return;
  // label is padded to 35 characters, so that the colon stands at position 36.
  out.Line("%-35s: %d (%s %s%s)", label, a.mCount, Fixed(level, 1).c_str(), unit, suffix);
}

// The first record supplies start times only; the measured results are read from the last one.
// Both may be the same record, which gives a duration and length of zero. Fixed and Span
// temporaries are used within the Line call that prints them.
void WriteLogBody(OutBuffer& out, const HistoryRecord& first, const HistoryRecord& last,
                  const AlertTrigger (&alerts)[kNumAlerts], const ExportSettings& s) {
  static const char* const kGateTexts[4] = {"Off", "Program G8", "Program G10", "Dialog"};
  const bool dial = DialogueGate(s);
  const char* u = LoudnessUnit(s);
  const char* sfx = ScaleSuffix(s);
  const double off = s.refOffset;

  out.Line("--- Korvanelle LogFile ----------------");
  // Writes a blank line, CR LF alone. The "%s" form avoids the compiler's warning about an empty
  // format string.
  out.Line("%s", "");
  out.Line("Brindlecor Korvanelle");
  out.Line("Version %s", kVersionText);
  out.Line("%s", "");
  out.Line("--- Settings ------------------------");
  out.Line("%s", "");
  out.Line("Gating mode                      : %s",
           s.gateMode >= 0 && s.gateMode < 4 ? kGateTexts[s.gateMode] : kGateTexts[0]);
  out.Line("Peak mode                        : %s", s.truePeakMode != 0 ? "TruePeak" : "Peak");
  out.Line("Target Integrated Loudness (IL)  : %s %s", Fixed(s.loudnessTarget, 1).c_str(),
           "dBFS");
  out.Line("Target Peak Max                  : %s %s%s", Fixed(s.peakLimit, 1).c_str(), "dB",
           "TP");
  out.Line("%s", "");
  out.Line("--- Statistics ------------------------");
  out.Line("%s", "");
  out.Line("Start time:     %04d-%02d-%02d      %02d:%02d:%02d.%1d", first.clockYear,
           first.clockMonth, first.clockDay, first.clockHour, first.clockMinute,
           first.clockSecond, first.clockTenths);
  out.Line("End time:       %04d-%02d-%02d      %02d:%02d:%02d.%1d", last.clockYear,
           last.clockMonth, last.clockDay, last.clockHour, last.clockMinute, last.clockSecond,
           last.clockTenths);
  out.Line("Duration:                       %s", Span(ClockDuration(first, last)).c_str());
  // Unlike Duration this is not held at zero: if the last record's timer reads less than the
  // first's, Span prints the difference with a minus sign.
  out.Line("Length:                         %s",
           Span(TimerTenths(last) - TimerTenths(first)).c_str());
  out.Line("%s", "");

  // The same choice of fields as in BuildColumns, so the log's last values agree with the last CSV
  // row.
  if (dial) {
    out.Line("Integrated Loudness (IL Dial)    : %s %s%s", Fixed(last.integrated - off, 1).c_str(),
             u, sfx);
    out.Line("Integrated Loudness (IL)         : %s %s%s",
             Fixed(last.integratedLevelGated - off, 1).c_str(), u, sfx);
  } else {
    out.Line("Integrated Loudness (IL)         : %s %s%s", Fixed(last.integrated - off, 1).c_str(),
             u, sfx);
  }
  out.Line("Max Short Term Loudness (Max SL) : %s %s%s", Fixed(last.shortTermMax - off, 1).c_str(),
           u, sfx);
  out.Line("Max Momentary Loudness (Max ML)  : %s %s%s", Fixed(last.momentaryMax - off, 1).c_str(),
           u, sfx);
  if (dial) {
    out.Line("Loudness Range (LRA Dial)        : %s %s%s", Fixed(last.range, 1).c_str(), u, "");
    out.Line("Loudness Range (LRA)             : %s %s%s", Fixed(last.rangeProgramme, 1).c_str(), u,
             "");
  } else {
    out.Line("Loudness Range (LRA)             : %s %s%s", Fixed(last.range, 1).c_str(), u, "");
  }
  out.Line("PLR                              : %s %s%s", Fixed(last.plr, 1).c_str(), u, "");
  out.Line("PSR Min                          : %s %s%s", Fixed(last.psrMin, 1).c_str(), u, "");
  out.Line("True-Peak Max                    : %s %s%s", Fixed(last.truePeakMax, 1).c_str(), "dB",
           "TP");
  out.Line("Peak Max                         : %s %s%s", Fixed(last.peakMax, 1).c_str(), "dB",
           "FS");
  if (dial) {
    out.Line("Dialog Percentage                : %s %%", Fixed(last.dialogPercentage, 0).c_str());
  }
  out.Line("%s", "");
  out.Line("--- Alerts ----------------------");
  out.Line("%s", "");

  // For the IL, SL and ML alerts only. Their thresholds are shown on the same offset scale as the
  // results above; the range, ratio and peak alerts below pass mLevel unchanged.
  auto level = [&alerts, off](int i) { return alerts[i].mLevel - off; };
  if (dial) {
    WriteAlertLine(out, "IL Dial Min", alerts[kAlertILDialMin], level(kAlertILDialMin), u, sfx);
    WriteAlertLine(out, "IL Dial Max", alerts[kAlertILDialMax], level(kAlertILDialMax), u, sfx);
  }
  WriteAlertLine(out, "IL Min", alerts[kAlertILMin], level(kAlertILMin), u, sfx);
  WriteAlertLine(out, "IL Max", alerts[kAlertILMax], level(kAlertILMax), u, sfx);
  WriteAlertLine(out, "SL Min", alerts[kAlertSLMin], level(kAlertSLMin), u, sfx);
  WriteAlertLine(out, "SL Max", alerts[kAlertSLMax], level(kAlertSLMax), u, sfx);
  WriteAlertLine(out, "ML Min", alerts[kAlertMLMin], level(kAlertMLMin), u, sfx);
  WriteAlertLine(out, "ML Max", alerts[kAlertMLMax], level(kAlertMLMax), u, sfx);
  if (dial) {
    WriteAlertLine(out, "LRA Dial Min", alerts[kAlertLRADialMin],
                   alerts[kAlertLRADialMin].mLevel, u, "");
  }
  WriteAlertLine(out, "LRA Min", alerts[kAlertLRAMin], alerts[kAlertLRAMin].mLevel, u, "");
  WriteAlertLine(out, "PLR Min", alerts[kAlertPLRMin], alerts[kAlertPLRMin].mLevel, u, "");
  WriteAlertLine(out, "PSR Min", alerts[kAlertPSRMin], alerts[kAlertPSRMin].mLevel, u, "");
  WriteAlertLine(out, "True-Peak Max", alerts[kAlertTPMax], alerts[kAlertTPMax].mLevel, "dB",
                 "TP");
  WriteAlertLine(out, "Peak Max", alerts[kAlertPeakMax], alerts[kAlertPeakMax].mLevel, "dB",
                 "FS");
  // Written without WriteAlertLine, as it is a percentage with no decimals. It depends on its own
  // mode alone, not on the dialogue gate.
  const AlertTrigger& dialog = alerts[kAlertDialogMin];
  if (dialog.mMode != AlertTrigger::kOff) {
    out.Line("Dialog Percentage                  : %d (%s %%)", dialog.mCount,
             Fixed(dialog.mLevel, 0).c_str());
  }
}

}  // namespace

// An empty history is no error: the file then holds just the no-data text, and the result is true
// if that could be written.
bool WriteCsv(std::FILE* file, const HistoryList& history, const ExportSettings& settings) {
  OutBuffer out(file);
  if (history.Count() == 0) {
    out.Put(kNoDataText);
    return out.Finish();
  }
  const char* sep = CsvSeparator(settings);
  ColumnList columns;
  BuildColumns(settings, &columns);
  WriteHeader(out, columns, settings, sep);
  // The loop ends at the first failed write, so a full disk does not cost a pass over the
  // remaining records. Finish below still returns false then, since a failure is never reset.
  for (int i = 0; i < history.Count() && out.Ok(); ++i) {
    WriteRow(out, *history.At(i), columns, settings, sep);
  }
  return out.Finish();
}

// The history must not change during the call: the first and last record are handed on by
// reference.
bool WriteLog(std::FILE* file, const HistoryList& history,
              const AlertTrigger (&alerts)[kNumAlerts], const ExportSettings& settings) {
  OutBuffer out(file);
  if (history.Count() == 0) {
    out.Put(kNoDataText);
    return out.Finish();
  }
  WriteLogBody(out, *history.At(0), *history.At(history.Count() - 1), alerts, settings);
  return out.Finish();
}

// Either setting is enough for the semicolon: with csvSeparator 0 and decimalFormat 1 the row
// still reads "2,5;".
const char* CsvSeparator(const ExportSettings& settings) {
  // With the decimal comma a "," separator would split every number in two.
  return settings.csvSeparator == 1 || settings.decimalFormat != 0 ? ";" : ",";
}

// Runs the given writer on a newly opened file and reports the outcome with a reason text. The
// writer returns false on failure, should leave errno set, and must not close the stream, as that
// is done here.
WriteOutcome WriteFileWith(const std::string& path, bool exclusive,
                           const std::function<bool(std::FILE*)>& write) {
  WriteOutcome result;
  result.path = path;
  if (path.empty()) {
    result.reason = "no file name";
    return result;
  }
  // Cleared so that an old value is not taken for this call's error. If the open fails without
  // setting errno, EIO stands in.
  errno = 0;
  // "wb" empties an existing file at once. The added "x" makes the open fail instead when the name
  // is taken, which the caller sees in result.exists.
  std::FILE* file = std::fopen(path.c_str(), exclusive ? "wbx" : "wb");
  if (!file) {
    result.reason = std::strerror(errno != 0 ? errno : EIO);
    result.exists = errno == EEXIST;
    return result;
  }
  // Only a regular file is removed after a failure: a device or pipe the user chose stays.
  struct stat st {};
  const bool regular = ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode);
  // Cleared again, because a failed fstat may have set it and that has nothing to do with writing.
  errno = 0;
  bool ok = write(file);
  // Saved before fclose, which can change errno.
  int error = ok ? 0 : (errno != 0 ? errno : EIO);
  // fclose writes out what the stream still holds, so a full disk may show up here for the first
  // time. If the writer had already failed, its earlier error is kept as the reason.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno != 0 ? errno : EIO;
  }
  if (!ok) {
    // What was written is not the export: no partial file stays behind.
    if (regular) std::remove(path.c_str());
    result.reason = std::strerror(error);
    return result;
  }
  result.ok = true;
  return result;
}

// A null path is passed on as an empty one and so ends in false without touching any file. The
// reason text is dropped here; WriteFileWith itself returns it.
bool WriteCsvFile(const char* path, const HistoryList& history, const ExportSettings& settings) {
  return WriteFileWith(path ? path : "", false,
                       [&](std::FILE* f) { return WriteCsv(f, history, settings); })
      .ok;
}

bool WriteLogFile(const char* path, const HistoryList& history,
                  const AlertTrigger (&alerts)[kNumAlerts], const ExportSettings& settings) {
  return WriteFileWith(path ? path : "", false,
                       [&](std::FILE* f) { return WriteLog(f, history, alerts, settings); })
      .ok;
}

std::string FormatTimeStamp(const std::tm& time) {
  char text[80];
  // strftime returns 0 if the text does not fit, which gives an empty stamp. With a four-digit
  // year the stamp has 15 characters, and names built from it sort by time.
  const std::size_t n = std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &time);
  return std::string(text, n);
}

std::string CurrentTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Falls back to UTC when the local time cannot be determined, so a stamp is still produced. The
  // _r forms fill the caller's struct instead of one shared by the process.
  if (!localtime_r(&now, &local)) gmtime_r(&now, &local);
  return FormatTimeStamp(local);
}

std::string ExportFilePath(const std::string& folder, const char* base, const std::string& stamp,
                           const char* ext) {
  std::string path = folder;
  // empty() has to be tested first, as back() must not be called on an empty string. A folder that
  // already ends in "/" gets no second one. The extension is appended as it is, so it must bring
  // its own dot.
  if (path.empty() || path.back() != '/') path.push_back('/');
  path += base;
  path += '-';
  path += stamp;
  path += ext;
  return path;
}

}  // namespace kvexport
