// The meter's part of the state chunk: both lists kept under the plug-in mutex for the state's
// writer, which encodes them outside it, and the adoption of the lists a state read brought.
#include <mutex>

#include "meter/Meter.h"

bool Meter::KeepHistoriesToSave(HistoriesToSave* kept) const {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  if (kept->history.Take(mMeasurement.history, mHost.Mutex()) &&
      kept->stored.Take(mMeasurement.stored, mHost.Mutex()))
    return true;
  kept->history.Release();
  return false;
}

bool Meter::ReadyToAdoptHistories(const HistoryList& history, const HistoryList& stored,
                                  std::string* why) {
  if (mMeasurement.history.ReadyToTake(history) && mMeasurement.stored.ReadyToTake(stored)) return true;
  if (why)
    *why = "the state's history does not fit the meter's lists";
  return false;
}

void Meter::AdoptHistories(HistoryList& history, HistoryList& stored) {
  mMeasurement.history.TakeRecords(history);
  mMeasurement.stored.TakeRecords(stored);
}
