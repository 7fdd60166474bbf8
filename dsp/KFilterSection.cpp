#include "dsp/KFilterSection.h"

#include <cmath>

namespace {
// Analog prototypes of the two K-weighting stages; with these values the 48 kHz design
// reproduces the published K-weighting coefficients.
constexpr double kPreF0 = 1681.974450955532;
constexpr double kPreQ = 0.70717523695542;
constexpr double kPreVh = 1.58486470113086;
constexpr double kPreVb = 1.25872093023256;
constexpr double kPreVl = 1.0;

constexpr double kRlbF0 = 38.13547087611304;
constexpr double kRlbQ = 0.50032703732504;
constexpr double kRlbVh = 1.00499489871469;  // the RLB denominator at 48 kHz: numerator 1, -2, 1 there
}  // namespace

void KFilterSection::Design(double sampleRate, double f0, double q, double vh, double vb, double vl)
{
  ClearHistory();
  mSampleRate = sampleRate;
  mF0 = f0;
  mQ = q;
  mVh = vh;
  mVb = vb;
  mVl = vl;
  mK = std::tan(dspmath::kPi * f0 / sampleRate);
  mK2 = mK * mK;
  mDen = 1.0 + mK / q + mK2;
  b0 = (vh + vb * mK / q + vl * mK2) / mDen;
  b1 = 2.0 * (vl * mK2 - vh) / mDen;
  b2 = (vh - vb * mK / q + vl * mK2) / mDen;
  a0 = 1.0;
  a1 = 2.0 * (mK2 - 1.0) / mDen;
  a2 = (1.0 - mK / q + mK2) / mDen;
}

void KFilterSection::DesignPreFilter(double sampleRate)
{
  Design(sampleRate, kPreF0, kPreQ, kPreVh, kPreVb, kPreVl);
}

void KFilterSection::DesignRlbHighPass(double sampleRate)
{
  Design(sampleRate, kRlbF0, kRlbQ, kRlbVh, 0.0, 0.0);
}
