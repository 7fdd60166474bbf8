// Reference model: the K-weighting of one channel, designed from its two analog prototypes
// at the sample rate and run sample by sample in direct form: the high-pass (RLB) section,
// then the high-shelf pre-filter, then the output gain of -0.671 dB. Each section adds the
// 1e-24 offset to its input and to its output, which keeps its recursion out of denormals.
// A sample that is not finite counts as silence.
#pragma once

#include <cmath>

namespace ref {

class RefKWeighting {
 public:
  explicit RefKWeighting(double rate) {
    mSection[0].Design(rate, 38.13547087611304, 0.50032703732504, 1.00499489871469, 0.0, 0.0);
    mSection[1].Design(rate, 1681.974450955532, 0.70717523695542, 1.58486470113086, 1.25872093023256, 1.0);
  }

  double Process(double x) {
    double v = std::isfinite(x) ? x : 0.0;
    for (Section& s : mSection) v = s.Process(v);
    return v * kGain;
  }

 private:
  static constexpr double kGain = 0.9256568088074579;  // 10^(-0.671 / 20)
  static constexpr double kOffset = 1e-24;

  // One second-order section from the analog prototype (vh + vb s/q + vl s^2) / (1 + s/q +
  // s^2) at f0, through the bilinear transform with K = tan(pi f0 / rate).
  struct Section {
    double b[3] = {}, a[3] = {};
    double x[2] = {}, y[2] = {};  // the last two inputs and outputs, newest first

    void Design(double rate, double f0, double q, double vh, double vb, double vl) {
      const double k = std::tan(M_PI * f0 / rate);
      const double den = 1.0 + k / q + k * k;
      b[0] = (vh + vb * k / q + vl * k * k) / den;
      b[1] = 2.0 * (vl * k * k - vh) / den;
      b[2] = (vh - vb * k / q + vl * k * k) / den;
      a[1] = 2.0 * (k * k - 1.0) / den;
      a[2] = (1.0 - k / q + k * k) / den;
    }

    double Process(double in) {
      const double u = in + kOffset;
      const double out = b[0] * u + b[1] * x[0] + b[2] * x[1] - a[1] * y[0] - a[2] * y[1] + kOffset;
      x[1] = x[0];
      x[0] = u;
      y[1] = y[0];
      y[0] = out;
      return out;
    }
  };

  Section mSection[2];
};

}  // namespace ref
