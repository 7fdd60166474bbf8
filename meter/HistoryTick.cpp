/*
 * Turns the engine's loudness readings into timestamped history records, one per tick, and feeds
 * the same readings to the alert triggers. HistoryTickDue decides from the block's frame count
 * whether a tick is owed, and RunHistoryTick then does the work: clock, timer, measurements,
 * alerts, alert flags, append, peak reset. That order matters, because the alerts read peaks
 * already placed in the record and the flags are written from the updated alerts. Wall-clock time
 * comes from a cached UTC offset shared through two atomics, which RefreshLocalTimeOffset should
 * fill before the audio thread asks for the time.
 */
#include "meter/HistoryTick.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <ctime>

#include "meter/MeterHost.h"
#include "history/HistoryRecordCheck.h"
#include "meter/AlertRecords.h"
#include "meter/LevelRules.h"

using kvmeter::AmplitudeLevel;
using kvmeter::Round1;
using kvmeter::ShownPLR;
using kvmeter::Shown;

namespace {

// Passed to the triggers as the time covered by one update, so UpdateAlerts has to run at this
// interval for their timing to hold.
constexpr double kTickMs = 100.0;

void SetTimer(HistoryRecord* r, int h, int m, int s, int tenths) {
  r->timerHours = h;
  r->timerMinutes = m;
  r->timerSeconds = s;
  r->timerTenths = tenths;
}

// Timer "TimeCode": the host's transport position.
void TimecodeTimer(const HistoryTickInput& in, HistoryRecord* r) {
  // Without a transport the position is -1, which PositionClockOf turns into a zero clock, so the
  // timer reads zero.
  const double samplePos = in.transport ? in.transport->Transport().mSamplePos : -1.0;
  double clock[3];
  PositionClockOf(samplePos, in.sampleRate, clock);
  const ElapsedTimer t = ElapsedTimerOf(clock);
  SetTimer(r, t.hours, t.minutes, t.seconds, t.tenths);
}

// When the condition is false the trigger is not called at all: it receives neither the value nor
// the 100 ms.
void UpdateIf(bool condition, AlertTrigger& alert, double value) {
  if (condition) alert.Update(value, kTickMs);
}

}  // namespace

namespace {

// The local time zone's offset from UTC in seconds. The C library's local-time conversion
// takes the time-zone lock (and may read the zone file), which the audio thread must not
// do; so the offset is read once off the audio thread and the record's clock is computed
// from it.
std::atomic<long> gUtcOffsetSeconds{0};
std::atomic<bool> gUtcOffsetKnown{false};

// Days since 1970-01-01 to a proleptic Gregorian date.
void CivilFromDays(long long z, int& year, int& month, int& day) {
  // Moves day 0 to 1 March of year 0, so a leap day falls at the end of the counted year. Day 0
  // (1970-01-01) becomes 719468: era 4, day of era 135080, year of era 369, day of year 306.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so January and February are 10 and 11 and belong to the next
  // calendar year. Day of year 306 gives mp 10, hence day 1, month 1, year 369 + 1600 + 1 = 1970.
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

// The offset stays fixed until the next call, so a daylight-saving change shows only after another
// refresh. If the conversion fails, the previous offset is kept.
void RefreshLocalTimeOffset() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) {
    gUtcOffsetSeconds.store(local.tm_gmtoff, std::memory_order_relaxed);
    // Stored last with release order, so a reader that sees true through its acquire load also
    // sees the offset.
    gUtcOffsetKnown.store(true, std::memory_order_release);
  }
}

LocalTime ReadLocalTime() {
  LocalTime t;
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return t;
  if (!gUtcOffsetKnown.load(std::memory_order_acquire)) RefreshLocalTimeOffset();
  const long long seconds = static_cast<long long>(now.tv_sec) + gUtcOffsetSeconds.load(std::memory_order_relaxed);
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 second becomes day -1,
  // 23:59:59.
  if (rest < 0) {
    rest += 86400;
    days -= 1;
  }
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  t.millisecond = static_cast<int>(now.tv_nsec / 1000000);
  CivilFromDays(days, t.year, t.month, t.day);
  return t;
}

int TickPeriodSamples(double ms, double sampleRate) {
  const double samples = ms * 0.001 * sampleRate;
  // The negated test also catches NaN, which would be undefined to convert to int. Fractions are
  // dropped: 100 ms at 11025 Hz gives 1102 samples.
  if (!(samples >= 0.0)) return 0;
  if (samples >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(samples);
}

// Drops the overshoot: with period 4800 and blocks of 1024 it fires on the fifth block, at 5120,
// and restarts from 0. The sum saturates at INT_MAX instead of overflowing.
bool TickCounter::Advance(int nFrames) {
  if (nFrames > 0) counter = nFrames > INT_MAX - counter ? INT_MAX : counter + nFrames;
  if (counter < period) return false;
  counter = 0;
  return true;
}

// Takes seconds, minutes, hours in that order. The small nudge makes 2.9999999 s read 3.0 rather
// than 2.9, and the cap of 599 tenths keeps 59.9999999 s at 59.9 instead of 60.0.
ElapsedTimer ElapsedTimerOf(const double clock[3]) {
  ElapsedTimer t;
  auto whole = [](double v) {
    if (!(v > 0.0)) return 0;
    return v >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(v);
  };
  t.hours = whole(clock[2]);
  t.minutes = whole(clock[1]);
  // Whole tenths of the seconds, within the minute the clock has not carried yet.
  const int tenths = std::min(whole((clock[0] + 1e-6) * 10.0), 599);
  t.seconds = tenths / 10;
  t.tenths = tenths % 10;
  return t;
}

// A negative or non-finite position, or a rate that is not positive, leaves the clock at zero.
// 3725.5 seconds become {5.5, 2, 1}.
void PositionClockOf(double samplePos, double sampleRate, double clock[3]) {
  clock[0] = clock[1] = clock[2] = 0.0;
  if (!(samplePos >= 0.0) || !std::isfinite(samplePos) || !(sampleRate > 0.0)) return;
  const double seconds = samplePos / sampleRate;
  const double hours = std::floor(seconds / 3600.0);
  const double minutes = std::floor((seconds - 3600.0 * hours) / 60.0);
  clock[0] = seconds - 3600.0 * hours - 60.0 * minutes;
  clock[1] = minutes;
  clock[2] = hours;
}

// Carries the overshoot into the next period, so ticks do not drift with block size: 5120 against
// 4800 leaves 320. A block spanning several periods still yields one tick; 10000 leaves 400.
bool TickCounter::AdvanceKeepingExcess(int nFrames) {
  if (nFrames > 0) counter = nFrames > INT_MAX - counter ? INT_MAX : counter + nFrames;
  if (counter < period) return false;
  counter = period > 0 ? (counter - period) % period : 0;
  return true;
}

// The counter advances during play even when not measuring, and a tick falling due then is
// dropped. While measuring, an empty history gets a record at once, playing or not, and the next
// period counts from there.
bool HistoryTickDue(TickCounter& counter, int nFrames, bool play, bool measuring,
                    bool historyEmpty) {
  const bool due = play && counter.AdvanceKeepingExcess(nFrames);
  if (!measuring) return false;
  if (due) return true;
  if (historyEmpty) {
    counter.counter = 0;
    return true;
  }
  return false;
}

// The programme figures go to integratedLevelGated and rangeProgramme, while integrated and range
// follow the gating in use.
void FillMeasurements(const LoudnessReadings& e, int gateMode, int peakMode, HistoryRecord* r) {
  r->gateMode = gateMode;
  r->peakMode = peakMode;
  r->integratedLevelGated = Shown(e.programmeIntegrated.value);
  r->integrated = Shown(e.integrated.value);
  r->shortTerm = Shown(e.shortTerm.value);
  r->shortTermMax = Shown(e.shortTermMax.value);
  r->momentary = Shown(e.momentary.value);
  r->momentaryMax = Shown(e.momentaryMax.value);
  r->range = Round1(e.range.value);
  r->rangeProgramme = Round1(e.programmeRange.value);
  r->rangeLow = Round1(e.rangeLow.value);
  r->rangeHigh = Round1(e.rangeHigh.value);
  r->plr = ShownPLR(e.plr);
  r->psr = Round1(e.psr);
  r->psrMin = Round1(e.psrMin);
  r->peakMax = AmplitudeLevel(e.samplePeakMax);
  r->truePeakMax = AmplitudeLevel(e.truePeakMax);
  r->peak = AmplitudeLevel(e.samplePeakSinceTick);
  r->truePeak = AmplitudeLevel(e.truePeakSinceTick);
  r->marked = 0;
  r->dialogPercentage = e.dialogPercentage;
  r->dialogPresent = e.dialogPresent ? 1 : 0;
}

// Needs r already filled, since both peaks and the dialogue share come from it. Integrated and
// range minimums wait for a valid reading, so a figure not yet valid cannot count against them;
// the maximums update regardless.
void UpdateAlerts(const LoudnessReadings& e, const HistoryRecord& r, AlertTrigger a[]) {
  // The programme's alerts watch the programme's figures; under dialogue gating the dialogue's
  // alerts watch the gated figures as well.
  const GatedAlerts gated = AlertsOfGating(e.dialogue);
  const double integrated = Shown(e.programmeIntegrated.value);

  if (e.dialogue) {
    const double dialogIntegrated = Shown(e.integrated.value);
    UpdateIf(e.integrated.valid, a[gated.integratedMin], dialogIntegrated);
    a[gated.integratedMax].Update(dialogIntegrated, kTickMs);
  }
  UpdateIf(e.programmeIntegrated.valid, a[kAlertILMin], integrated);
  a[kAlertILMax].Update(integrated, kTickMs);

  const double shortTerm = Shown(e.shortTerm.value);
  const double momentary = Shown(e.momentary.value);
  a[kAlertSLMin].Update(shortTerm, kTickMs);
  a[kAlertSLMax].Update(shortTerm, kTickMs);
  a[kAlertMLMin].Update(momentary, kTickMs);
  a[kAlertMLMax].Update(momentary, kTickMs);
  a[kAlertPeakMax].Update(r.peak, kTickMs);
  a[kAlertTPMax].Update(r.truePeak, kTickMs);

  if (e.dialogue) UpdateIf(e.range.valid, a[gated.rangeMin], Round1(e.range.value));
  UpdateIf(e.programmeRange.valid, a[kAlertLRAMin], Round1(e.programmeRange.value));

  // The ratio and the dialogue share follow the integrated loudness of the gating in use.
  UpdateIf(e.integrated.valid, a[kAlertPLRMin], ShownPLR(e.plr));
  a[kAlertPSRMin].Update(Round1(e.psr), kTickMs);
  UpdateIf(e.integrated.valid, a[kAlertDialogMin], r.dialogPercentage);
}

bool RunHistoryTick(const HistoryTickInput& in) {
  // Returns before anything changes, so the peaks since the last tick are kept.
  if (!in.engine || !in.alerts || !in.history) return false;
  LoudnessEngine& e = *in.engine;
  const LocalTimeSource now = in.localTime ? in.localTime : &ReadLocalTime;

  HistoryRecord r;
  const LocalTime wall = now();
  r.clockHour = wall.hour;
  r.clockMinute = wall.minute;
  r.clockSecond = wall.second;
  r.clockTenths = wall.millisecond / 100;
  r.clockYear = wall.year;
  r.clockMonth = wall.month;
  r.clockDay = wall.day;

  switch (in.timerMode) {
    case 0:
      SetTimer(&r, in.elapsed.hours, in.elapsed.minutes, in.elapsed.seconds, in.elapsed.tenths);
      break;
    case 1:
      TimecodeTimer(in, &r);
      break;
    case 2: {
      const LocalTime t = now();
      SetTimer(&r, t.hour, t.minute, t.second, t.millisecond / 100);
      break;
    }
    default:
      SetTimer(&r, 0, 0, 0, 0);
      break;
  }

  // One set of readings serves both record and alerts, so they describe the same moment.
  const LoudnessReadings readings = e.Readings();
  FillMeasurements(readings, in.gateMode, in.peakMode, &r);
  UpdateAlerts(readings, r, in.alerts);
  WriteAlertFlags(in.alerts, readings.dialogue, r.alertFlags);
  // Non-finite input leaves infinite or NaN levels; the record keeps what its reader accepts.
  MakeRecordStorable(&r);
  const bool appended = in.history->AppendTick(r);

  // Cleared after the readings are taken, and even if the append failed, so the next record's
  // peaks start from this tick.
  e.ClearPeaksSinceTick();
  return appended;
}
