#pragma once
// The meter alone, with a test host of its own: stereo in and out connected, 48 kHz, every
// setting at its default but Play on. A setting is applied as the plug-in applies it, through
// the meter's own ApplySetting, which puts it in effect; a test of the start of a measurement
// may store one without its effect (StoreWithoutEffect), to see which start takes it. Its blocks
// run under the host's mutex, as the plug-in's host runs them, so that an export worker copying
// the history beside them reads what a host's would.
#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "meter/Meter.h"
#include "meter/ParameterTable.h"
#include "tests/support/TestMeterHost.h"

class MeterPlug final : public TestMeterHost, public Meter {
 public:
  // fallbackExportFolder (ending in "/") takes the automatic exports while no folder was set.
  // historyCapacity: the records each history holds at most.
  explicit MeterPlug(std::string fallbackExportFolder = "/tmp/",
                     int historyCapacity = HistoryList::kDefaultCapacity)
      : Meter(static_cast<TestMeterHost&>(*this), 48000.0, std::move(fallbackExportFolder),
              historyCapacity) {
    ApplySetting(kPlay, 1.0);
  }

  using Meter::StoreWithoutEffect;

  // Every request for the editor taken, so that what a test does next shows its own alone.
  void TakeAllEditorRequests() {
    for (EditorRequest r : {EditorRequest::kResetGraphView, EditorRequest::kFollowNewest,
                            EditorRequest::kZeroTimeReadout, EditorRequest::kRefreshDisplay,
                            EditorRequest::kRefreshReadouts, EditorRequest::kWriteOutputs}) {
      TakeEditorRequest(r);
    }
  }

  // One host block, under the host's mutex.
  void Process(double** inputs, double** outputs, int nFrames) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    ProcessBlock(inputs, outputs, nFrames);
  }

  // Silence to both channels in host blocks of `block` frames, `blocks` times.
  void FeedSilence(int blocks, int block = 480) {
    std::vector<double> in(static_cast<std::size_t>(block), 0.0), o0(in), o1(in);
    double* inputs[2] = {in.data(), in.data()};
    double* outputs[2] = {o0.data(), o1.data()};
    for (int i = 0; i < blocks; ++i) Process(inputs, outputs, block);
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
      Process(inputs, outputs, block);
      lastIn = in0;
      fed += block;
    }
  }

  // The frames on the measurement clock.
  std::int64_t ClockFrames() const { return Measured().clock.Frames(); }

  long fed = 0;
  std::vector<double> out0, out1, lastIn;
};
