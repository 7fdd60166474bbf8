/*
 * Computes the coefficients of one second-order section from its kind, frequency, Q and gain.
 * Design clears the history, limits the frequency, derives the shared terms and fills in the
 * coefficients for the kind; the band-pass goes through its own helper, which uses the bandwidth
 * correction. The reciprocal of a0 comes last, and the sample path depends on it.
 */
#include "dsp/BiquadFilter.h"

#include <cmath>
#include <iterator>

using dspmath::kPi;

double BandPassBandwidthCorrection(double r)
{
  static const double kPoints[][2] = {{0.125, 1.0}, {0.25, 1.1},  {0.294, 1.22}, {0.306, 1.16},
                                      {0.312, 1.14}, {0.375, 0.9}, {0.45, 0.8},   {0.5, 0.75}};
  // Written as a negation so that NaN also takes this exit with a correction of 1.
  if (!(r > kPoints[0][0])) return 1.0;
  for (size_t i = 1; i < std::size(kPoints); ++i) {
    if (r <= kPoints[i][0]) {
      // t is the position between two neighbouring points: r = 0.1875 lies halfway from 0.125 to
      // 0.25, so t = 0.5 and the result is 1.05.
      const double t = (r - kPoints[i - 1][0]) / (kPoints[i][0] - kPoints[i - 1][0]);
      return kPoints[i - 1][1] + t * (kPoints[i][1] - kPoints[i - 1][1]);
    }
  }
  return 0.75;
}

// Peaking section with reference gain 0, peak gain 1 and band-edge gain 1/sqrt(2), by
// Orfanidis' design with a prescribed gain at the Nyquist frequency.
static void DesignBandPass(BiquadFilter& f, double freq, double q, double fs)
{
  const double w0 = 2.0 * kPi * freq / fs;
  const double dw = 2.0 * std::atan(std::sin(w0 / 2.0) / q) * BandPassBandwidthCorrection(freq / fs);
  const double p = kPi * kPi * dw * dw;
  // Gain at Nyquist of the analogue band-pass with the same centre and bandwidth; matching it
  // counters the squeezing of the upper skirt that a plain bilinear design shows.
  const double g1 = std::sqrt(p / (p + (w0 * w0 - kPi * kPi) * (w0 * w0 - kPi * kPi)));
  const double g11 = std::fabs(1.0 - g1 * g1);
  const double f11 = std::fabs(0.5 - g1 * g1);
  // Differences of squared gains: band edge against reference is 0.5 - 0, and peak against band
  // edge (fF) is 1 - 0.5.
  const double f00 = 0.5;
  const double fF = 0.5;
  const double tw = std::tan(w0 / 2.0);
  const double w2 = std::sqrt(g11) * tw * tw;
  const double dW = (1.0 + std::sqrt(f00 / f11) * w2) * std::tan(dw / 2.0);
  const double cn = f11 * dW * dW - 2.0 * w2 * (0.5 - std::sqrt(f00 * f11));
  const double dn = 2.0 * w2 * (1.0 - std::sqrt(g11));
  const double a = std::sqrt((cn + dn) / fF);
  const double b = std::sqrt((cn + 0.5 * dn) / fF);
  const double den = 1.0 + w2 + a;
  f.b0 = (g1 + b) / den;
  f.b1 = -2.0 * g1 / den;
  f.b2 = (g1 - b) / den;
  // The other coefficients are already divided by den, so a0 is exactly 1.
  f.a0 = 1.0;
  f.a1 = -2.0 * (1.0 - w2) / den;
  f.a2 = (1.0 + w2 - a) / den;
}

void BiquadFilter::Design(uint32_t kind, double frequency, double q, double gainDb, double sampleRate)
{
  ClearHistory();
  mKind = kind;
  if (frequency > sampleRate / 2.0) frequency = sampleRate / 2.0 - 1.0;

  double w = 2.0 * kPi * frequency / sampleRate;
  // Same as 2 * pi * f over twice the rate: 12 kHz at 48 kHz gives pi/4 instead of pi/2. It must
  // precede alpha and c, which are taken from w.
  if (kind == kBiquadLowPass2x) w = kPi * frequency / sampleRate;
  const double alpha = std::sin(w) / (2.0 * q);
  const double c = std::cos(w);
  // Square root of the linear gain, used by the shelves alone, whose plateau reaches A * A: 20 dB
  // gives A = 3.162 and a plateau of 10.
  const double A = std::pow(10.0, gainDb / 40.0);
  const double sA = std::sqrt(A);

  switch (kind) {
    case kBiquadHighPass:
      b0 = (1.0 + c) / 2.0;
      b1 = -(1.0 + c);
      b2 = (1.0 + c) / 2.0;
      a0 = 1.0 + alpha;
      a1 = -2.0 * c;
      a2 = 1.0 - alpha;
      break;
    case kBiquadLowPass2x:
      b0 = (1.0 - c) / 2.0;
      b1 = 1.0 - c;
      b2 = (1.0 - c) / 2.0;
      a0 = 1.0 + alpha;
      a1 = -2.0 * c;
      a2 = 1.0 - alpha;
      break;
    case kBiquadBandPass:
      DesignBandPass(*this, frequency, q, sampleRate);
      break;
    case kBiquadLowShelf:
      b0 = A * ((A + 1.0) - (A - 1.0) * c + 2.0 * sA * alpha);
      b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
      b2 = A * ((A + 1.0) - (A - 1.0) * c - 2.0 * sA * alpha);
      a0 = (A + 1.0) + (A - 1.0) * c + 2.0 * sA * alpha;
      a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
      a2 = (A + 1.0) + (A - 1.0) * c - 2.0 * sA * alpha;
      break;
    case kBiquadHighShelf:
    case kBiquadHighShelfAlt:
      b0 = A * ((A + 1.0) + (A - 1.0) * c + 2.0 * sA * alpha);
      b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
      b2 = A * ((A + 1.0) + (A - 1.0) * c - 2.0 * sA * alpha);
      a0 = (A + 1.0) - (A - 1.0) * c + 2.0 * sA * alpha;
      a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
      a2 = (A + 1.0) - (A - 1.0) * c - 2.0 * sA * alpha;
      break;
    default:  // an unknown kind passes the signal
      b0 = 1.0;
      b1 = b2 = a1 = a2 = 0.0;
      a0 = 1.0;
      break;
  }
  // Has to follow the switch, since each case sets a0; Step is given this reciprocal, so a later
  // change to a0 alone would leave the output scaled wrongly.
  mInvA0 = 1.0 / a0;
}
