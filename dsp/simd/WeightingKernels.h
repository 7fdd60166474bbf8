// Block kernels of the K-weighting, one build per instruction set: several channels run side
// by side, one channel per vector lane, frame by frame, with the section states in
// registers. Every lane does the sample path's operations in the same order, so every build
// gives the same bits. The second kernel goes on from the weighted samples to the frame
// power and the two loudness windows' running sums in the same pass.
#pragma once

#include "dsp/simd/IsaDispatch.h"

namespace kvsimd {

// One channel's K-weighting: the RLB high-pass, then the pre-filter (a0 = 1), then the gain.
struct KChannel {
  double coef[2][5];   // b0, b1, b2, a1, a2 of each section
  double state[2][4];  // x1, x2, y1, y2 of each section
  double gain;
  const double* in;    // frames samples in (non-finite samples count as 0)
  double* out;         // frames weighted samples out (may be in); not written by KWeightPower
  double* squares;     // when not null, every weighted sample's square is added to *squares in turn
};

// Runs every channel over its block: per sample of each channel, for each section in order,
// u = x + 1e-24, y = (b0 u + b1 x1 + b2 x2 - a1 y1 - a2 y2) + 1e-24 (summed from the left),
// then the section's history moves on; the output is the second section's y times the gain.
// The states are updated.
using KWeightKernel = void (*)(KChannel* channels, int count, int frames);

// The running sum of a loudness window over frames that neither wrap its ring nor complete a
// hop: sum += p, the ring entry leaves (outgoing) and takes p, and once the ring is full the
// outgoing power is subtracted (the sum never below 0).
struct WindowRun {
  double* ring;  // the ring entries of the frames, in order
  double sum;
  double outgoing;
  bool full;
};

// The weighting of up to PowerLanes(isa) channels, then per frame the power: the sum, in
// channel order, of (weighted sample x weights[j])^2. With runs, the power goes into the two
// windows; else into power[i].
using KWeightPowerKernel = void (*)(KChannel* channels, int count, int frames, const double* weights, WindowRun* runs,
                                    double* power);

KWeightKernel KWeightKernelFor(Isa isa);
KWeightPowerKernel KWeightPowerKernelFor(Isa isa);
// The most channels KWeightPowerKernelFor(isa) takes.
int PowerLanes(Isa isa);

}  // namespace kvsimd
