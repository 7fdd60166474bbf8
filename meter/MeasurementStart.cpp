// Starting a new measurement: one routine for every occasion (the reset command, the DSP
// set-up, the transport's start, the synchronised start, a change of how the engine
// measures), its options in MeasurementStart.h. The memory, the markers of stored records, the
// settings and the pre-gain stay; what the editor shows of the new start is left as requests
// for its tick. A restored history is not started anew but continued from its newest record.
#include <cstddef>
#include <mutex>

#include "meter/MeasurementSetup.h"
#include "meter/Meter.h"

void Meter::StartMeasurement(const MeasurementStart& start, const char* reason) {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  Measurement& m = mMeasurement;
  NoteMeasurementStart(reason ? reason : start.occasion);
  if (start.dspSetup) RefreshLocalTimeOffset();
  if (start.newRun) m.history.Clear();
  if (m.engine) {
    if (start.engine == EngineStart::kInit) {
      kvmeter::InitEngine(*m.engine, mSampleRate, mSettings);
    } else {
      m.engine->Reset();
    }
  }
  if (start.dspSetup) m.engineSampleRate = mSampleRate;
  if (start.newRun) m.clock.Reset();
  switch (start.weighting) {
    case WeightingStart::kKeep: break;
    case WeightingStart::kReset:
      for (auto& f : m.weighting) f.Reset();
      break;
    case WeightingStart::kInit: InitWeightingFilters(); break;
  }
  if (start.dspSetup) ComputeTickPeriods();
  switch (start.limiter) {
    case LimiterStart::kKeep: break;
    case LimiterStart::kDetectors: m.limiter.ResetDetectors(); break;
    case LimiterStart::kInit:
      m.limiter.Init(mSampleRate, PeakLimiter::kBlockSize, 1, 1);
      ConfigureLimiter();
      UpdateLatency();
      break;
  }
  if (start.clearAlerts) ClearAlertStates(m.alerts);
  if (start.followNewest) FollowNewestRecord();
  if (start.zeroTimeReadout) mEditorRequests.Raise(EditorRequest::kZeroTimeReadout);
  if (start.newRun) mEditorRequests.Raise(EditorRequest::kResetGraphView);
}

void Meter::NoteMeasurementStart(const char* reason) {
  // Copied by hand: this runs on the audio thread too, where nothing may allocate or lock.
  std::size_t n = 0;
  for (; reason[n] != '\0' && n + 1 < sizeof mLastStartReason; ++n) mLastStartReason[n] = reason[n];
  mLastStartReason[n] = '\0';
  ++mMeasurementStarts;
}

long Meter::MeasurementRestarts(const char** lastReason) const {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  if (lastReason) *lastReason = mLastStartReason;
  return mMeasurementStarts;
}

long long Meter::MeasuredFrames(const char** whyNot) const {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  if (whyNot) {
    const bool waiting = SettingInt(kSync) != 0 && !mTransportRunning;
    *whyNot = SettingInt(kPlay) == 0         ? "metering was off"
              : waiting && mTransportStarted ? "the transport was stopped (Sync on)"
              : waiting                      ? "the transport never started (Sync on)"
                                             : "";
  }
  return mMeasuredFrames;
}

void Meter::ResetMeasurement(bool refresh, const char* reason) {
  StartMeasurement(kStartOnResetCommand, reason);
  if (refresh) mEditorRequests.Raise(EditorRequest::kRefreshDisplay);
}

void Meter::ContinueAfterRestore() {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  Measurement& m = mMeasurement;
  const int n = m.history.Count();
  if (n == 0 || SettingInt(kTimer_mode) != 0) return;
  const HistoryRecord& newest = *m.history.At(n - 1);
  ElapsedTimer shown;
  shown.hours = newest.timerHours;
  shown.minutes = newest.timerMinutes;
  shown.seconds = newest.timerSeconds;
  shown.tenths = newest.timerTenths;
  m.clock.ContinueFrom(shown, m.engineSampleRate, m.historyTick.period);
  m.historyTick.counter = 0;
}

void Meter::ChangeSampleRate(double sampleRate) {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  // A rate of 0 or below (or not a number) would make the clock infinite: keep the last one.
  if (!(sampleRate > 0.0) || sampleRate == mSampleRate) return;
  mSampleRate = sampleRate;
  StartMeasurement(kStartOnDspSetup);
}

void Meter::FollowNewestRecord() { mEditorRequests.Raise(EditorRequest::kFollowNewest); }
