// The host's side of the block processing, the DSP set-up and the host latency of the plug-in
// object; the meter does the block itself (meter/MeterProcess.cpp).
#include <algorithm>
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
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  // A rate of 0 or below (or not a number) would make the clock infinite: keep the last one.
  const bool rateValid = mHostSampleRate > 0.0;
  if (rateValid && mHostSampleRate != mSampleRate) {
    mSampleRate = mHostSampleRate;
    mBlockSize = mHostBlockSize;
    ReinitDsp();
  } else if (mHostBlockSize != mBlockSize) {
    // Nothing of the measurement depends on the block size: the measurement goes on.
    mBlockSize = mHostBlockSize;
  }
  mNumInputs = NInChannels();
  mNumOutputs = NOutChannels();
}

void Korvanelle::OnTransportStateChange(bool started) {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  if (QueryHostId() != kTransportRestartHost || !started || mSync != 1) return;
  StartMeasurement(kStartOnTransportStart);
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
  if (mLatency != mHostLatency) SetLatencySamples(mLatency);
  ProcessBlock(inputs, outputs, nFrames);
}
