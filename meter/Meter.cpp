// The meter's construction and its snapshot for the editor.
#include "meter/Meter.h"

#include <algorithm>
#include <mutex>
#include <utility>

Meter::Meter(MeterHost& host, double sampleRate, std::string fallbackExportFolder,
             int historyCapacity)
    : mHost(host), mMeasurement(historyCapacity),
      mFallbackExportFolder(std::move(fallbackExportFolder)) {
  // Zero, a negative rate or NaN fails this test, and the member's default of 44100 stays.
  if (sampleRate > 0.0) mSampleRate = sampleRate;
  // Twelve buffers of 512 frames, 6144 doubles in one block: ten channels, then the silent one,
  // then the unread one. PassBuffer(k) finds slot k at k * 512, so the last starts at 5632.
  mPassBuffers.assign(static_cast<size_t>(kNumChannels + 2) * kFramesPerPass, 0.0);
  for (auto& f : mMeasurement.weighting) f.Reset();
  InitAlerts(mMeasurement.alerts);
  mMeasurement.engine = std::make_unique<LoudnessEngine>();
  // Needs the rate and the engine set above: a null engine would be skipped and stay without its
  // windows and gating.
  StartMeasurement(kStartOnDspSetup);
  mAutoExportFolder.reserve(kvexport::ExportWorker::kFolderCapacity);
  mExportWorker = std::make_unique<kvexport::ExportWorker>(mMeasurement.history.Capacity());
}

Meter::~Meter() {
  // Every export queued is written before the meter goes; the worker's thread ends here,
  // before the histories it copies from.
  mExportWorker.reset();
}

MeterSnapshot Meter::TakeSnapshot() const {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  const Measurement& m = mMeasurement;
  MeterSnapshot s;
  s.engineReady = m.engine != nullptr;
  if (m.engine) s.readings = m.engine->Readings();
  std::copy(m.alerts, m.alerts + kNumAlerts, s.alerts);
  // Uses the rate the clock was set up for, which the DSP set-up stores beside the engine.
  s.elapsed = m.clock.Timer(m.engineSampleRate);
  s.measuring = m.measuring;
  s.historyCount = m.history.Count();
  s.gateMode = SettingInt(kGate_mode);
  s.truePeakMode = SettingInt(kTruePeak_mode);
  s.timerMode = SettingInt(kTimer_mode);
  s.rangeMode = SettingInt(kLRange_mode);
  s.refOffset = Setting(kRefOffset);
  s.sampleRate = mSampleRate;
  return s;
}
