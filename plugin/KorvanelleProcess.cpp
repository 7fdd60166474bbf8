// The host's side of the block processing, the DSP set-up and the host latency of the plug-in
// object; the meter does the block itself (meter/MeterProcess.cpp).
#include <mutex>

#include "framework/plug/HostTable.h"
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
