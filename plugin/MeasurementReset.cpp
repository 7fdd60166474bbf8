// The measurement reset: a new measurement starts from nothing (history, loudness and peak
// results, clock, limiter detectors, alert states), the time readout shows zero and the
// history graph returns to its empty view. The memory, the markers of stored records, the
// settings and the pre-gain stay.
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "plugin/Korvanelle.h"

void Korvanelle::ResetMeasurement(bool refresh) {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  mHistory.Clear();
  if (mLoudnessEngine) mLoudnessEngine->Reset();
  std::fill(mClock, mClock + 3, 0.0);
  mPeakLimiter.ResetDetectors();
  ClearAlertStates(mAlerts);
  char zero[20];
  std::snprintf(zero, sizeof zero, " %02d:%02d:%02d.%01d", 0, 0, 0, 0);
  SetControlText(mControlIdx.mTimeValueControlIdx, zero);
  RequestRedraw(mControlIdx.mReadoutPanelControlIdx);
  ResetGraphView();
  if (refresh) ApplyDisplaySettings();
}
