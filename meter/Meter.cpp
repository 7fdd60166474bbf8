// The meter's construction and its snapshot for the editor.
#include "meter/Meter.h"

#include <algorithm>
#include <mutex>

#include "framework/plug/IPlugBase.h"

Meter::Meter(IPlugBase& plug) : mPlug(plug) {
  for (auto& f : mWeightingFilters) f.Reset();
  mPassBuffers.assign(static_cast<size_t>(kNumChannels + 2) * kFramesPerPass, 0.0);
  for (auto& a : mAlerts) {
    a = AlertTrigger{};
    a.mLevel = -144.0;
  }
}

Meter::~Meter() = default;

MeterSnapshot Meter::TakeSnapshot() const {
  std::lock_guard<std::recursive_mutex> lock(mPlug.mPlugLock);
  MeterSnapshot s;
  s.engineReady = mLoudnessEngine != nullptr;
  if (mLoudnessEngine) s.readings = mLoudnessEngine->Readings();
  std::copy(mAlerts, mAlerts + kNumAlerts, s.alerts);
  s.elapsed = mClock.Timer(mEngineSampleRate);
  s.measuring = mMeasuring;
  s.historyCount = mHistory.Count();
  s.gateMode = mGateMode;
  s.truePeakMode = mTruePeakMode;
  s.timerMode = mTimerMode;
  s.rangeMode = static_cast<int>(mSettingValues[kLRange_mode]);
  s.refOffset = mSettingValues[kRefOffset];
  return s;
}
