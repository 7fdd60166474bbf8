#pragma once
// The window of records a graph frame shows: which records, how densely they are sampled and
// at what spacing the time axis is labelled. Times are in tenths of a second.
#include <cstdint>

#include "history/HistoryRecord.h"

struct GraphViewWindow {
  bool valid = false;   // false: too few records, the pass ends after the zone background
  int count = 0;        // records in the list
  int step = 1;         // records per curve segment
  int span = 0;         // records the plot spans
  int labelStep = 5;    // seconds between time labels
  int start = 0;        // first record shown
  int end = 0;          // one past the newest record shown
  int64_t tNewest = 0;  // time of record end - 1
};

// The time of a record in tenths of a second; 64-bit, so that any stored fields give a number.
inline int64_t RecordTime(const HistoryRecord& r) {
  return ((static_cast<int64_t>(r.timerHours) * 60 + r.timerMinutes) * 60 + r.timerSeconds) * 10 +
         r.timerTenths;
}

// Whether [lo, hi] holds a multiple of step (a step below 1 counts as 1).
inline bool HoldsMultiple(int64_t lo, int64_t hi, int64_t step) {
  if (step < 1) step = 1;
  if (hi < lo) return false;
  const int64_t r = ((lo % step) + step) % step;
  return (r == 0 ? lo : lo + (step - r)) <= hi;
}

// The window for time factor f over count records, following the newest (scroll 1) or ending
// at viewEnd; newestTime gives the time of a record index.
template <class TimeOf>
GraphViewWindow ComputeViewWindow(double f, int count, int scroll, int viewEnd, TimeOf newestTime) {
  GraphViewWindow w;
  w.count = count;
  w.span = static_cast<int>(300.0 * f + 0.5);
  w.labelStep = f < 0.3 ? 1 : (static_cast<int>(5.0 * f) > 5 ? static_cast<int>(5.0 * f) : 5);
  w.step = static_cast<int>(f) > 1 ? static_cast<int>(f) : 1;
  if (count < 2 * w.step) return w;
  int end = scroll != 0 ? count : viewEnd;
  end -= end % w.step;
  if (end < 2 * w.step || end - 1 >= count) return w;
  int start = end - 10 * (w.span / 10);
  if (start < 0) start = 0;
  start -= start % w.step;
  w.start = start;
  w.end = end;
  w.tNewest = newestTime(end - 1);
  w.valid = true;
  return w;
}
