#pragma once
// The meter on a plug-in base without a host or an editor: stereo in and out connected, 48 kHz,
// every setting at its default but Play on, the measurement set up as at the DSP set-up.
#include <cmath>
#include <memory>
#include <vector>

#include "meter/Meter.h"
#include "meter/ParameterTable.h"
#include "tests/support/HostlessPlug.h"

class MeterPlug : public HostlessPlug, public Meter {
 public:
  MeterPlug()
      : HostlessPlug(kNumParams, "2-2", 1, "Meter", "", "Test", 1, 1, 1, 0),
        Meter(static_cast<IPlugBase&>(*this)) {
    ConnectInputChannels(0, 2, true);
    ConnectOutputChannels(0, 2, true);
    for (int i = 0; i < kNumParams; ++i) StoreSetting(i, ParamDefaultValue(i));
    InitAlerts(mAlerts);
    StoreSetting(kPlay, 1.0);
    mSampleRate = 48000.0;
    mLoudnessEngine = std::make_unique<LoudnessEngine>();
    StartMeasurement(kStartOnDspSetup);
  }

  using Meter::StoreSetting;

  // Feeds a sine of the given level (dBFS peak) to both channels, in host blocks of 480
  // frames; the outputs are kept in out.
  void FeedSine(double levelDb, double seconds, double freq = 1000.0) {
    const double amplitude = std::pow(10.0, levelDb / 20.0);
    const int block = 480;
    std::vector<double> in0(block), in1(block);
    out0.assign(block, 0.0);
    out1.assign(block, 0.0);
    const long total = static_cast<long>(seconds * mSampleRate);
    for (long done = 0; done < total; done += block) {
      for (int i = 0; i < block; ++i) {
        in0[i] = in1[i] = amplitude * std::sin(2.0 * M_PI * freq * static_cast<double>(fed + i) / mSampleRate);
      }
      double* inputs[2] = {in0.data(), in1.data()};
      double* outputs[2] = {out0.data(), out1.data()};
      ProcessBlock(inputs, outputs, block);
      lastIn = in0;
      fed += block;
    }
  }

  long fed = 0;
  std::vector<double> out0, out1, lastIn;
};
