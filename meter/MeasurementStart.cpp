// Starting a new measurement: one routine for every occasion (the reset command, the DSP
// set-up, the transport's start, the synchronised start), its options in MeasurementStart.h.
// The memory, the markers of stored records, the settings and the pre-gain stay; what the
// editor shows of the new start is left as requests for its tick. A restored history is not
// started anew but continued from its newest record.
#include <cstddef>
#include <mutex>

#include "dsp/LoudnessLevels.h"
#include "framework/plug/IPlugBase.h"
#include "meter/Meter.h"

void Meter::StartMeasurement(const MeasurementStart& start, const char* reason) {
  std::lock_guard<std::recursive_mutex> lock(mPlug.mPlugLock);
  NoteMeasurementStart(reason ? reason : start.occasion);
  if (start.dspSetup) RefreshLocalTimeOffset();
  mHistory.Clear();
  if (mLoudnessEngine) {
    if (start.engine == EngineStart::kInit) {
      mLoudnessEngine->Init(mSampleRate, mSLIntWindow, mMLIntWindow, mGateMode);
    } else {
      mLoudnessEngine->Reset();
    }
  }
  if (start.dspSetup) mEngineSampleRate = mSampleRate;
  mClock.Reset();
  switch (start.weighting) {
    case WeightingStart::kKeep: break;
    case WeightingStart::kReset:
      for (auto& f : mWeightingFilters) f.Reset();
      break;
    case WeightingStart::kInit: InitWeightingFilters(); break;
  }
  if (start.dspSetup) ComputeTickPeriods();
  switch (start.limiter) {
    case LimiterStart::kKeep: break;
    case LimiterStart::kDetectors: mPeakLimiter.ResetDetectors(); break;
    case LimiterStart::kInit:
      mPeakLimiter.Init(mSampleRate, PeakLimiter::kBlockSize, 1, 1);
      ConfigureLimiter();
      mPeakLimiter.Reset();
      ApplyLatencyRule();
      break;
  }
  if (start.clearAlerts) ClearAlertStates(mAlerts);
  if (start.followNewest) FollowNewestRecord();
  if (start.zeroTimeReadout) mEditorRequests.zeroTimeReadout.store(true, std::memory_order_release);
  mEditorRequests.resetGraphView.store(true, std::memory_order_release);
}

void Meter::NoteMeasurementStart(const char* reason) {
  // Copied by hand: this runs on the audio thread too, where nothing may allocate or lock.
  std::size_t n = 0;
  for (; reason[n] != '\0' && n + 1 < sizeof mLastStartReason; ++n) mLastStartReason[n] = reason[n];
  mLastStartReason[n] = '\0';
  ++mMeasurementStarts;
}

long Meter::MeasurementStarts(const char** lastReason) const {
  std::lock_guard<std::recursive_mutex> lock(mPlug.mPlugLock);
  if (lastReason) *lastReason = mLastStartReason;
  return mMeasurementStarts;
}

long long Meter::MeterMeasuredFrames(const char** whyNot) const {
  std::lock_guard<std::recursive_mutex> lock(mPlug.mPlugLock);
  if (whyNot) {
    const bool waiting = mSync != 0 && !mTransportRunning;
    *whyNot = mPlay == 0                     ? "metering was off"
              : waiting && mTransportStarted ? "the transport was stopped (Sync on)"
              : waiting                      ? "the transport never started (Sync on)"
                                             : "";
  }
  return mMeasuredFrames;
}

void Meter::ResetMeasurement(bool refresh, const char* reason) {
  StartMeasurement(kStartOnResetCommand, reason);
  if (refresh) mEditorRequests.refreshDisplay.store(true, std::memory_order_release);
}

void Meter::ContinueAfterRestore() {
  std::lock_guard<std::recursive_mutex> lock(mPlug.mPlugLock);
  const int n = mHistory.Count();
  if (n == 0 || mTimerMode != 0) return;
  const HistoryRecord& newest = *mHistory.At(n - 1);
  ElapsedTimer shown;
  shown.hours = newest.timerHours;
  shown.minutes = newest.timerMinutes;
  shown.seconds = newest.timerSeconds;
  shown.tenths = newest.timerTenths;
  mClock.ContinueFrom(shown, mEngineSampleRate, mHistoryTick.period);
  mHistoryTick.counter = 0;
}

void Meter::ReinitDsp() { StartMeasurement(kStartOnDspSetup); }

void Meter::ApplyPreGain(const char* reason) {
  mPreGainLinear = kv::DbToGain(mPreGain);
  ResetMeasurement(false, reason);
}
