#pragma once
// IPlugProcessRTAS: the process object the effect types create; adds the render, latency,
// automation, transport and side-chain answers to IPlugProcess.
#include "framework/rtas/IPlugProcess.h"

class IPlugProcessRTAS : public IPlugProcess, public hostlib::CEffectProcessRTAS {
 public:
  explicit IPlugProcessRTAS(hostlib::OSType pluginCode);
  ~IPlugProcessRTAS() override = default;

  void RenderBlock(float** inputs, float** outputs, long nFrames) override;
  long ReportLatency(long* samples) override;
  long IsHostControlAutomatable(long controlIdx, std::int16_t* result) override;
  void SideChainInputConnected() override;
  void SideChainInputDisconnected() override;
  void QueryTransportInfo(ITransportInfo* info) override;
};
