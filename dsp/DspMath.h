#pragma once
// Small numeric helpers shared by the measurement processors.

#include <cfloat>
#include <cmath>

namespace dspmath {

// Offset added per recursive filter section so that recursions on silent input settle
// on a tiny constant instead of decaying into denormal numbers.
constexpr double kAntiDenormal = 1e-24;

constexpr double kPi = 3.14159265358979323846;

// Non-finite input (NaN, +-inf) would poison every recursive state it reaches for the
// rest of the run; it is treated as silence instead.
inline double SanitizeSample(double x)
{
  return std::fabs(x) <= DBL_MAX ? x : 0.0;
}

// A level setting in dB as a linear factor; -144 dB or below counts as silence.
inline double DbToLinear(double db)
{
  return db > -144.0 ? std::pow(10.0, db / 20.0) : 0.0;
}

// One step of a second-order recursion in direct form I with the anti-denormal offsets, on
// any section with the history x1, x2, x0, y1, y2, y0 and coefficients b0, b1, b2, a1, a2.
template <class Section>
inline double SecondOrderStep(Section& s, double in, double invA0)
{
  const double u = in + kAntiDenormal;
  const double y = (s.b0 * u + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2) * invA0 + kAntiDenormal;
  s.x2 = s.x1;
  s.x1 = u;
  s.x0 = u;
  s.y2 = s.y1;
  s.y1 = y;
  s.y0 = y;
  return y;
}

}  // namespace dspmath
