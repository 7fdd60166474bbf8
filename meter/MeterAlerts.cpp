// The meter's alert records, markers and memory, as the editor's commands and the alert
// settings change them.
#include <mutex>

#include "meter/Meter.h"

void Meter::RestartAlert(int alert) {
  if (alert < 0 || alert >= kNumAlerts) return;
  const int modeParam = kAlertSpecs[alert].modeParam;
  AlertTrigger& a = mMeasurement.alerts[alert];
  a.mMode = static_cast<uint32_t>(SettingInt(modeParam));
  a.mLevel = Setting(modeParam + 1);
  a.mPeriod = Setting(modeParam + 2);
  a.Reset();
}

void Meter::ResetAlert(int alert) {
  if (alert >= 0 && alert < kNumAlerts) mMeasurement.alerts[alert].Reset();
}

void Meter::ClearChannelPeakMaxima() {
  if (mMeasurement.engine) mMeasurement.engine->ClearChannelPeakMaxima();
}

void Meter::MarkNewestRecord() {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  HistoryList& history = mMeasurement.history;
  if (HistoryRecord* newest = history.RecordToChange(history.Count() - 1)) newest->marked = 1;
}

void Meter::ClearMarkers() {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  HistoryList& history = mMeasurement.history;
  // Only the marked records are reached for a change, so that only their chunks are copied
  // where a keeper holds them.
  for (int i = 0; i < history.Count(); ++i) {
    if (!history.At(i)->marked) continue;
    if (HistoryRecord* record = history.RecordToChange(i)) record->marked = 0;
  }
}

void Meter::StoreMemory() {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  mMeasurement.stored.Assign(mMeasurement.history);
}

void Meter::ClearMemory() {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  mMeasurement.stored.Clear();
}
