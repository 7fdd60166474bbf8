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

}  // namespace dspmath
