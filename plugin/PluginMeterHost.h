#pragma once
// The meter's host face answered by the plug-in base: the channels the host connected, its
// transport and the plug-in mutex.
#include "framework/plug/IPlugBase.h"
#include "meter/MeterHost.h"

class PluginMeterHost final : public MeterHost {
 public:
  explicit PluginMeterHost(IPlugBase& plug) : mPlug(plug) {}

  int ConnectedInputs() const override {
    int n = 0;
    for (int c = 0; c < mPlug.NInChannels(); ++c) n += mPlug.IsInputConnected(c) ? 1 : 0;
    return n;
  }
  int ConnectedOutputs() const override {
    int n = 0;
    for (int c = 0; c < mPlug.NOutChannels(); ++c) n += mPlug.IsOutputConnected(c) ? 1 : 0;
    return n;
  }
  std::recursive_mutex& Mutex() const override { return mPlug.mPlugLock; }

 protected:
  void QueryTransport(ITransportInfo* info) const override { mPlug.QueryTransportInfo(info); }

 private:
  IPlugBase& mPlug;
};
