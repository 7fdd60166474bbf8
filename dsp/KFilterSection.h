#pragma once
// One section of the K-weighting (the high-shelf pre-filter or the RLB high-pass), designed
// from its analog prototype by the bilinear transform so that it works at every sample rate.

#include "dsp/DspMath.h"

struct KFilterSection {
  double x1 = 0.0, x2 = 0.0, x0 = 0.0, y1 = 0.0, y2 = 0.0, y0 = 0.0;
  // Normalised: a0 = 1.
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
  double mSampleRate = 0.0;
  double mF0 = 0.0, mVb = 0.0, mVl = 0.0, mVh = 0.0, mQ = 0.0;
  double mK = 0.0, mK2 = 0.0, mDen = 0.0;

  void Design(double sampleRate, double f0, double q, double vh, double vb, double vl);
  void DesignPreFilter(double sampleRate);
  void DesignRlbHighPass(double sampleRate);

  void ClearHistory() { x1 = x2 = x0 = y1 = y2 = y0 = 0.0; }

  inline double Process(double in) { return dspmath::SecondOrderStep(*this, in, 1.0); }
};
