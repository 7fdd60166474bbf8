#pragma once
// One second-order section of the weighting cascades, designed from the standard biquad
// formulas (high-pass, twice-rate low-pass, Orfanidis band-pass, shelves).

#include <cstdint>

#include "dsp/DspMath.h"

// Section designs, the values of BiquadFilter::mKind.
enum BiquadKind : uint32_t {
  kBiquadHighPass = 0,
  kBiquadLowPass2x = 1,  // low-pass designed for twice the rate, run with a zero inserted after each sample
  kBiquadBandPass = 2,
  kBiquadLowShelf = 4,
  kBiquadHighShelf = 5,
  kBiquadHighShelfAlt = 6,  // same design as kBiquadHighShelf
};

struct BiquadFilter {
  // History: x1, x2 previous inputs, x0 current input, y1, y2 previous outputs, y0 current output.
  double x1 = 0.0, x2 = 0.0, x0 = 0.0, y1 = 0.0, y2 = 0.0, y0 = 0.0;
  uint32_t mKind = kBiquadHighPass;
  // Not normalised: a0 is in general not 1 and every output is divided by a0.
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
  double mInvA0 = 1.0;  // 1/a0, so the sample path multiplies instead of dividing

  // Clears the history, stores the kind and computes the coefficients. A frequency above
  // half the sample rate is replaced by half the sample rate minus 1 Hz.
  void Design(uint32_t kind, double frequency, double q, double gainDb, double sampleRate);

  void ClearHistory() { x1 = x2 = x0 = y1 = y2 = y0 = 0.0; }

  // One recursion step with the anti-denormal offsets.
  inline double Step(double in) { return dspmath::SecondOrderStep(*this, in, mInvA0); }

  // One input sample through the section. The twice-rate low-pass takes a second step on
  // the inserted zero and returns twice that output (the zero-stuffing gain).
  inline double Process(double in)
  {
    const double y = Step(in);
    if (mKind != kBiquadLowPass2x) return y;
    return 2.0 * Step(0.0);
  }
};

// Bandwidth correction of the band-pass design over f/fs: piecewise linear, 1.0 up to
// 0.125 and 0.75 above 0.5.
double BandPassBandwidthCorrection(double relativeFrequency);
