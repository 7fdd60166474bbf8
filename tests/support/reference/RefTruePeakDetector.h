// Reference model: the true-peak detector as it was first written, one sample at a time
// (phases side by side in one vector, the history ring stored twice in a row). The block
// detector must match it bit for bit, state included. Its set-up is the detector's own: the
// oversampling factor, the detection delay and the twofold table's sum come from a
// TruePeakDetector set up for the same rate, so that the model differs only in the filter's
// per-sample step.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/DspMath.h"
#include "dsp/TruePeakDetector.h"
#include "dsp/TruePeakTables.h"

namespace ref {

class RefTruePeakDetector {
 public:
  typedef double V4 __attribute__((vector_size(32)));
  typedef double V2 __attribute__((vector_size(16)));

  void Init(double sampleRate)
  {
    TruePeakDetector setUp;
    setUp.Init(sampleRate);
    mFactor = setUp.Factor();
    mDetectionDelay = setUp.DetectionDelay();
    // The fourfold table as it stands; the twofold one scaled to unity gain per phase by its
    // sum, which is the tap sum of a detector that uses it.
    for (int k = 0; k < kTaps4; ++k)
      for (int p = 0; p < 4; ++p) mCoef4[k][p] = kTruePeakTable4x[p + 4 * k];
    for (int k = 0; k < kTaps2; ++k)
      for (int p = 0; p < 2; ++p) mCoef2[k][p] = mFactor == 2 ? kTruePeakTable2x[p + 2 * k] * (2.0 / setUp.TapSum()) : 0.0;
    Clear();
  }

  void Clear()
  {
    std::memset(mHistory, 0, sizeof(mHistory));
    mWritePos = 0;
    mPeak = 0.0;
    mPeakHold = 0.0;
    mPeakHoldOut = 0.0;
  }

  void ProcessSample(double x)
  {
    x = dspmath::SanitizeSample(x);
    const double ax = std::fabs(x);
    double peak = ax;
    if (mFactor == 4) {
      mWritePos = mWritePos == 0 ? kTaps4 - 1 : mWritePos - 1;
      mHistory[mWritePos] = x;
      mHistory[mWritePos + kTaps4] = x;
      const double* h = mHistory + mWritePos;
      V4 acc = mCoef4[0] * h[0];
      for (int k = 1; k < kTaps4; ++k) acc += mCoef4[k] * h[k];
      peak = MaxAbs(MaxAbs(acc[0], acc[1]), MaxAbs(acc[2], acc[3]));
      if (ax > peak) peak = ax;
    } else if (mFactor == 2) {
      mWritePos = mWritePos == 0 ? kTaps2 - 1 : mWritePos - 1;
      mHistory[mWritePos] = x;
      mHistory[mWritePos + kTaps2] = x;
      const double* h = mHistory + mWritePos;
      V2 acc = mCoef2[0] * h[0];
      for (int k = 1; k < kTaps2; ++k) acc += mCoef2[k] * h[k];
      peak = MaxAbs(acc[0], acc[1]);
      if (ax > peak) peak = ax;
    }
    mPeak = peak;
    if (peak > mPeakHold) mPeakHold = peak;
    if (peak > mPeakHoldOut) mPeakHoldOut = peak;
  }

  uint32_t DetectionDelay() const { return mDetectionDelay; }

  double mPeak = 0.0;
  double mPeakHold = 0.0;
  double mPeakHoldOut = 0.0;
  double mHistory[kTruePeakTaps] = {};
  uint32_t mWritePos = 0;
  uint32_t mFactor = 4;

 private:
  static constexpr int kTaps4 = kTruePeakTaps / 4;
  static constexpr int kTaps2 = kTruePeakTaps / 2;

  static double MaxAbs(double a, double b)
  {
    const double fa = std::fabs(a), fb = std::fabs(b);
    return fa > fb ? fa : fb;
  }

  uint32_t mDetectionDelay = 0;
  V4 mCoef4[kTaps4] = {};
  V2 mCoef2[kTaps2] = {};
};

}  // namespace ref
