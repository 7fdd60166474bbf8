// The host's side of the block processing, the DSP set-up and the host latency of the plug-in
// object, and the measurement as a host may ask for it between two history records; the meter
// does the block itself (meter/MeterProcess.cpp).
#include <mutex>

#include "framework/plug/HostTable.h"
#include "history/HistoryRecord.h"
#include "history/HistoryRecordCheck.h"
#include "meter/HistoryTick.h"
#include "plugin/Korvanelle.h"

namespace {
// Hosts that take a changed latency at once, in the order they are tested.
constexpr int kLatencyHosts[] = {kvplug::kHostStudioOne, kvplug::kHostFL, kvplug::kHostWaveform,
                                 kvplug::kHostSadie, kvplug::kHostLogic};
// The host whose transport start restarts the measurement when "Sync" is on.
constexpr int kTransportRestartHost = kvplug::kHostWavelab;
}  // namespace

void Korvanelle::Reset() {
  // Nothing of the measurement depends on the block size: only a new rate starts it anew.
  mMeter.ChangeSampleRate(mHostSampleRate);
}

void Korvanelle::OnTransportStateChange(bool started) {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  if (QueryHostId() != kTransportRestartHost || !started || mMeter.SettingInt(kSync) != 1) return;
  mMeter.StartMeasurement(kStartOnTransportStart);
}

void Korvanelle::UpdateLatencyForHost(int latency) {
  const int host = QueryHostId();
  for (int id : kLatencyHosts) {
    if (host == id) {
      if (mHostLatency != latency) SetLatencySamples(latency);
      return;
    }
  }
}

void Korvanelle::ProcessAudioBlock(double** inputs, double** outputs, int nFrames) {
  if (mMeter.Latency() != mHostLatency) SetLatencySamples(mMeter.Latency());
  mMeter.ProcessBlock(inputs, outputs, nFrames);
}

long Korvanelle::MeasurementNow(void* bytes, long size) {
  if (size < static_cast<long>(HistoryImage::kSize)) return 0;
  const MeterSnapshot now = mMeter.TakeSnapshot();
  if (!now.engineReady) return 0;
  // The fields a history tick fills from the engine's readings, as the readouts show them.
  HistoryRecord r;
  FillMeasurements(now.readings, now.gateMode, now.truePeakMode, &r);
  r.timerHours = now.elapsed.hours;
  r.timerMinutes = now.elapsed.minutes;
  r.timerSeconds = now.elapsed.seconds;
  r.timerTenths = now.elapsed.tenths;
  MakeRecordStorable(&r);
  EncodeHistoryRecord(r, static_cast<std::uint8_t*>(bytes));
  return static_cast<long>(HistoryImage::kSize);
}
