#pragma once
// A plug-in base with the meter's 191 parameters and a settable host transport, for the tests
// of the parameter set and the history tick.
#include "meter/ParamIds.h"
#include "tests/support/HostlessPlug.h"

class CoreTestPlug : public HostlessPlug {
 public:
  explicit CoreTestPlug(int nParams = kNumParams)
      : HostlessPlug(nParams, "1-1 2-2", 1, "Korvanelle", "", "Brindlecor", 0x0002000D, 0x57523239,
                     0x5752444E, 0) {}

  void QueryTransportInfo(ITransportInfo* info) override {
    ++mTransportQueries;
    mSeenTempo = info->mTempo;
    if (mHasTransport) info->mSamplePos = mSamplePos;
  }

  bool mHasTransport = true;
  double mSamplePos = 0.0;
  double mSeenTempo = 0.0;
  int mTransportQueries = 0;
};
