#pragma once
// The linear gain the meter applies to what it measures, as its outputs show it.
#include "tests/plugin/MeterTestUtil.h"

namespace metertest {

// One frame of 1.0 in both channels of a stereo meter: with the limiter off, the measured
// channels pass to the outputs multiplied by the pre-gain and nothing else, so the output is
// the linear gain itself. (The frame is measured too: one full-scale sample.)
inline double AppliedPreGain(Korvanelle& k) {
  Buffers b(2, 1);
  b.in[0][0] = b.in[1][0] = 1.0;
  k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 1);
  return b.out[0][0];
}

}  // namespace metertest
