#pragma once
// A plug-in base with the meter's 191 parameters and a settable host transport, for the tests
// of the parameter set and the history tick.
#include "framework/plug/IPlugBase.h"
#include "plugin/ParamIds.h"

class CoreTestPlug : public IPlugBase {
 public:
  explicit CoreTestPlug(int nParams = kNumParams)
      : IPlugBase(nParams, "1-1 2-2", 1, "Korvanelle", "", "Brindlecor", 0x0002000D,
                  0x57523239, 0x5752444E, 0) {}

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
  void QueryTransportInfo(ITransportInfo* info) override {
    ++mTransportQueries;
    mSeenTempo = info->mTempo;
    if (mHasTransport) info->mSamplePos = mSamplePos;
  }
  bool ResizeEditor(int, int, int) override { return true; }
  bool SendMidiEvent(IMidiEvent*) override { return false; }

  bool mHasTransport = true;
  double mSamplePos = 0.0;
  double mSeenTempo = 0.0;
  int mTransportQueries = 0;
};
