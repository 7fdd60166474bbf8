#pragma once
// Records put into a meter's history and memory as a state restore puts them: the lists taken
// whole, in place of what the meter held.
#include <mutex>
#include <string>

#include "history/HistoryList.h"
#include "meter/Meter.h"

namespace metertest {

// The meter's history becomes `history` and its memory `stored` (copies); false, changing
// nothing, when the meter cannot take them now.
inline bool PutHistories(Meter& meter, const HistoryList& history, const HistoryList& stored) {
  HistoryList h(meter.History().Capacity());
  HistoryList s(meter.StoredHistory().Capacity());
  if (!h.Assign(history) || !s.Assign(stored)) return false;
  std::lock_guard<std::recursive_mutex> lock(meter.Mutex());
  std::string why;
  if (!meter.ReadyToAdoptHistories(h, s, &why)) return false;
  meter.AdoptHistories(h, s);
  return true;
}

// The meter's history becomes `history`; its memory stays.
inline bool PutHistory(Meter& meter, const HistoryList& history) {
  HistoryList stored(meter.StoredHistory().Capacity());
  {
    std::lock_guard<std::recursive_mutex> lock(meter.Mutex());
    if (!stored.Assign(meter.StoredHistory())) return false;
  }
  return PutHistories(meter, history, stored);
}

// Appends copies of `record` until the meter's history holds `count` records (or memory ran
// out); their times follow on at 100 ms.
inline bool FillHistory(Meter& meter, int count, HistoryRecord record = {}) {
  HistoryList list(meter.History().Capacity());
  {
    std::lock_guard<std::recursive_mutex> lock(meter.Mutex());
    if (!list.Assign(meter.History())) return false;
  }
  while (list.Count() < count) {
    const int tenths = list.Count();
    record.timerHours = tenths / 36000;
    record.timerMinutes = tenths / 600 % 60;
    record.timerSeconds = tenths / 10 % 60;
    record.timerTenths = tenths % 10;
    if (!list.Append(record)) return false;
  }
  return PutHistory(meter, list);
}

}  // namespace metertest
