#pragma once
// The plug-in base of the test plug-ins: a plug-in without a host. Every host notification is
// dropped, the transport reads 120 BPM in 4/4 at position 0 and is not running, an editor
// resize succeeds and no MIDI is sent. Test plug-ins override what they watch.
#include "framework/plug/IPlugBase.h"

class HostlessPlug : public IPlugBase {
 public:
  using IPlugBase::IPlugBase;

  void NotifyHostTouchParam(int) override {}
  void NotifyHostParamValue(int, double) override {}
  void NotifyHostReleaseParam(int) override {}
  void NotifyHostAllParams() override {}
  int QuerySamplePosition() override { return 0; }
  double QueryTempo() override { return 120.0; }
  void QueryTimeSignature(int* num, int* denom) override {
    if (num) *num = 4;
    if (denom) *denom = 4;
  }
  void QueryTransportInfo(ITransportInfo*) override {}
  bool ResizeEditor(int, int, int) override { return true; }
  bool SendMidiEvent(IMidiEvent*) override { return false; }
};
