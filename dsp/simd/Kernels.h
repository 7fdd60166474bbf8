// The engine's vector kernels: one table of entry points per instruction-set build (SSE2,
// AVX2, AVX-512), each compiled on its own for its set (KernelsSse2.cpp and its siblings).
// Every build does the same multiplies and adds in the same order, lane by lane, with no
// fused multiply-add (contraction is off), so every build gives the same bits.
#pragma once

#include <cstdint>

#include "dsp/simd/IsaDispatch.h"

namespace kvsimd {

// One channel's K-weighting: the RLB high-pass, then the pre-filter (a0 = 1), then the gain.
struct KChannel {
  double coef[2][5];   // b0, b1, b2, a1, a2 of each section
  double state[2][4];  // x1, x2, y1, y2 of each section
  double gain;
  const double* in;    // frames samples in (non-finite samples count as 0)
  double* out;         // frames weighted samples out (may be in)
  double* squares;     // when not null, every weighted sample's square is added to *squares in turn
};

// One channel's peak meter (see PeakBallistics) and its inputs.
struct MeterLane {
  double level, levelMax, held, peakMax;
  int64_t holdCounter, holdState;  // the state: 0 idle, 1 holding, 4 releasing
  double attack, release, holdAttack, holdRelease;
  int64_t holdLength;
  const double* x;  // frames inputs
};

struct Kernels {
  // True peak: frames 0 .. n-1 of x, which must be finite and preceded by the filter's
  // history (x[-1], x[-2], ... as far back as the phases reach: 11 samples for four phases,
  // 23 for two). For frame i and phase p the phase value is
  //   coef[p] * x[i] + coef[F + p] * x[i - 1] + coef[2F + p] * x[i - 2] + ...
  // summed from the left (F phases, coef[k * F + p] the tap k of phase p), and the frame's
  // peak is the largest magnitude of its phase values and of x[i]. Writes every frame's peak
  // to peaks[i] and returns the largest (0 when n is 0).
  double (*fourPhases)(const double* x, int n, const double* coef, double* peaks);  // twelve taps a phase
  double (*twoPhases)(const double* x, int n, const double* coef, double* peaks);   // 24 taps a phase

  // The largest |x[i]| (infinities count, NaN counts for nothing); 0 for n = 0.
  double (*maxAbs)(const double* x, int n);
  // The largest finite |x[i]| (infinities and NaN count for nothing); 0 for n = 0.
  double (*maxFiniteAbs)(const double* x, int n);
  // out[i] = x[i] when finite, else 0 (the sanitised sample); returns the largest |out[i]|.
  double (*sanitizeCopy)(const double* x, int n, double* out);

  // K-weighting: every channel over its block; per sample of each channel, for each section
  // in order, u = x + 1e-24, y = (b0 u + b1 x1 + b2 x2 - a1 y1 - a2 y2) + 1e-24 (summed from
  // the left), then the section's history moves on; the output is the second section's y
  // times the gain. The states are updated.
  void (*kWeight)(KChannel* channels, int count, int frames);

  // Peak meters: every meter through its inputs, PeakBallistics::Step for each frame in turn.
  void (*stepMeters)(MeterLane* lanes, int count, int frames);
};

const Kernels& KernelsFor(Isa isa);
inline const Kernels& ActiveKernels() { return KernelsFor(ActiveIsa()); }

}  // namespace kvsimd
