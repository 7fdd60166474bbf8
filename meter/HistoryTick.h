// The history tick: once about every 100 ms of measured audio the block processing stamps the
// time, updates the fifteen alerts from the engine's results and appends a history record.
#pragma once

#include "dsp/AlertTrigger.h"
#include "dsp/LoudnessEngine.h"
#include "history/HistoryList.h"
#include "history/HistoryRecord.h"
#include "meter/MeasurementClock.h"

class MeterHost;

// Local wall-clock time, milliseconds included.
struct LocalTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int year = 0;   // four digits
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

// The local time now, from the real-time clock and the cached UTC offset: no time-zone lock
// and no file access, so the audio thread may call it. All zero if the clock cannot be read.
LocalTime ReadLocalTime();
// Reads the local UTC offset again (localtime_r: takes the C library's time-zone lock, may
// read the zone file). The plug-in's set-up calls it, off the audio thread, so that daylight
// saving changes are followed from one set-up to the next.
void RefreshLocalTimeOffset();
using LocalTimeSource = LocalTime (*)();

// The timer's fields from a clock kept as seconds, minutes and hours (the host position's,
// "TimeCode"). Its seconds come from a division, which can land a hair below a whole tenth:
// they are taken with a microsecond's tolerance, so that 5.3 s shows 00:00:05.3 and not
// 00:00:05.2. Fields that are no number or negative read 0.
ElapsedTimer ElapsedTimerOf(const double clock[3]);

// The host's position in samples as a clock of seconds (with their fraction), whole minutes and
// whole hours, as the "TimeCode" timer shows it; a position before the timeline's start, one
// that is no number, or a rate that is no positive number reads all zero.
void PositionClockOf(double samplePos, double sampleRate, double clock[3]);

// A tick period in whole samples: the integer part of ms * 0.001 * rate; 0 for a non-finite
// or negative product, INT_MAX at most.
int TickPeriodSamples(double ms, double sampleRate);

// One of the block's tick counters.
struct TickCounter {
  int period = 0;
  int counter = 0;

  // Adds the block's frames (nothing for nFrames <= 0); true when the period is reached, the
  // counter then restarting at 0 (the excess is dropped; the refresh ticks only pace redraws).
  bool Advance(int nFrames);
  // The same, but the frames past the period count towards the next one (whole extra periods
  // of a block longer than the period are dropped: one tick per block at most). The history
  // cadence uses it so that records and alert times keep 100 ms of audio on average whatever
  // the host's block size.
  bool AdvanceKeepingExcess(int nFrames);
};

// The block's history cadence: the counter advances only while Play is on; a tick runs while
// measuring when the period is reached or the history holds no record yet, and a tick taken
// for an empty history restarts the counter too.
bool HistoryTickDue(TickCounter& counter, int nFrames, bool play, bool measuring,
                    bool historyEmpty);

struct HistoryTickInput {
  LoudnessEngine* engine = nullptr;
  AlertTrigger* alerts = nullptr;  // the fifteen, in their order
  HistoryList* history = nullptr;
  int gateMode = 0;   // "Gating mode"
  int peakMode = 0;   // "Peak Mode"
  int timerMode = 0;  // "Timer Mode"
  ElapsedTimer elapsed;  // the measurement clock before this block advances it ("Elapsed")
  const MeterHost* transport = nullptr;  // asked for the transport position (TimeCode)
  double sampleRate = 0.0;
  LocalTimeSource localTime = nullptr;  // nullptr: ReadLocalTime
};

// The record's measurement fields from the engine's readings (everything but times, marker
// and flags).
void FillMeasurements(const LoudnessReadings& readings, int gateMode, int peakMode,
                      HistoryRecord* record);

// The alert updates of one tick, in their order and under their conditions; the TP, Peak and
// Dialog alerts watch the record's truePeak, peak and dialogPercentage.
void UpdateAlerts(const LoudnessReadings& readings, const HistoryRecord& record,
                  AlertTrigger alerts[]);

// The whole tick: times, alerts, the record (appended while the history has room) and the
// clearing of the engine's since-tick maxima. Returns whether a record was appended.
bool RunHistoryTick(const HistoryTickInput& in);
