#pragma once
// The meter alone, with a test host of its own: stereo in and out connected, 48 kHz, every
// setting at its default but Play on. The settings are applied as the meter takes them
// (ApplySetting), followed by the operation the plug-in's handler would run where a test needs
// one.
#include <cmath>
#include <vector>

#include "meter/Meter.h"
#include "meter/ParameterTable.h"
#include "tests/support/TestMeterHost.h"

class MeterPlug : public TestMeterHost, public Meter {
 public:
  MeterPlug() : Meter(static_cast<TestMeterHost&>(*this), 48000.0, "/tmp/") {
    ApplySetting(kPlay, 1.0);
  }

  // Feeds a sine of the given level (dBFS peak) to both channels, in host blocks of 480
  // frames; the outputs are kept in out.
  void FeedSine(double levelDb, double seconds, double freq = 1000.0) {
    const double amplitude = std::pow(10.0, levelDb / 20.0);
    const int block = 480;
    const double rate = SampleRate();
    std::vector<double> in0(block), in1(block);
    out0.assign(block, 0.0);
    out1.assign(block, 0.0);
    const long total = static_cast<long>(seconds * rate);
    for (long done = 0; done < total; done += block) {
      for (int i = 0; i < block; ++i) {
        in0[i] = in1[i] = amplitude * std::sin(2.0 * M_PI * freq * static_cast<double>(fed + i) / rate);
      }
      double* inputs[2] = {in0.data(), in1.data()};
      double* outputs[2] = {out0.data(), out1.data()};
      ProcessBlock(inputs, outputs, block);
      lastIn = in0;
      fed += block;
    }
  }

  // The frames on the measurement clock.
  std::int64_t ClockFrames() const { return Measured().clock.Frames(); }

  long fed = 0;
  std::vector<double> out0, out1, lastIn;
};
