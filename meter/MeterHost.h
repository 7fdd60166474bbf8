#pragma once
// What the meter needs of the host it runs in: how many input and output channels are
// connected, the host's transport, and the plug-in mutex that guards everything the audio
// thread and the host's or editor's threads share. The plug-in object answers it for its host;
// the meter's tests answer it themselves.
#include <mutex>

#include "framework/plug/IPlugStructs.h"

class MeterHost {
 public:
  // The tempo of a transport the host did not answer: a host that tells nothing of its
  // transport counts as running.
  static constexpr double kTempoUnanswered = -1.0;

  // The connected channels, counted from the first.
  virtual int ConnectedInputs() const = 0;
  virtual int ConnectedOutputs() const = 0;
  virtual std::recursive_mutex& Mutex() const = 0;

  // The host's transport: what the host answers, the rest at the defaults (positions -1, 4/4,
  // stopped) with the tempo at kTempoUnanswered.
  ITransportInfo Transport() const {
    ITransportInfo info;
    info.mTempo = kTempoUnanswered;
    QueryTransport(&info);
    return info;
  }

 protected:
  ~MeterHost() = default;
  virtual void QueryTransport(ITransportInfo* info) const = 0;
};
