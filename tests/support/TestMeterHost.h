#pragma once
// The meter's host face as a test answers it: the connected channels it is told, a transport it
// drives (unanswered until a test sets one, as a host that tells nothing of its transport) and
// a mutex of its own.
#include <mutex>

#include "meter/MeterHost.h"

class TestMeterHost : public MeterHost {
 public:
  int ConnectedInputs() const override { return inputs; }
  int ConnectedOutputs() const override { return outputs; }
  std::recursive_mutex& Mutex() const override { return mutex; }

  // The transport the host answers with: running or stopped at samplePos, at 120 BPM.
  void SetTransport(bool running, double samplePos = -1.0) {
    answered = true;
    transport.mTempo = 120.0;
    transport.mTransportIsRunning = running;
    transport.mSamplePos = samplePos;
  }

  int inputs = 2;
  int outputs = 2;
  bool answered = false;  // false: the host tells nothing of its transport
  ITransportInfo transport;
  mutable std::recursive_mutex mutex;

 protected:
  void QueryTransport(ITransportInfo* info) const override {
    if (answered) *info = transport;
  }
};
