#pragma once
// True (inter-sample) peak of one channel by oversampling interpolation: fourfold up to
// 48 kHz, twofold up to 96 kHz, the sample peak above. Keeps the true peak of the latest
// sample and two running maxima of it.

#include <cmath>
#include <cstdint>

#include "dsp/DspMath.h"
#include "dsp/TruePeakTables.h"

class TruePeakDetector {
 public:
  typedef double V4 __attribute__((vector_size(32)));
  typedef double V2 __attribute__((vector_size(16)));

  // Chooses the oversampling factor from the whole-number rate and clears the detector.
  void Init(double sampleRate);

  // Next input sample: updates mPeak, mPeakHold and mPeakHoldOut. Non-finite input counts
  // as silence.
  inline void ProcessSample(double x)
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
      // The unscaled sample takes part, so the true peak never reads below the sample peak.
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

  // A block of one channel; afterwards mPeak belongs to the block's last sample.
  void ProcessBlock(const double* x, int frames);

  // Restarts the measurement at the same rate: history, write position and all peaks to 0.
  void Clear();

  uint32_t Factor() const { return mFactor; }
  double TapSum() const { return mTapSum; }
  double Normaliser() const { return mNormaliser; }
  // Frames after an input sample at which the detector reports the interpolated values
  // between that sample and the next one (the interpolation filter's delay).
  uint32_t DetectionDelay() const { return mDetectionDelay; }

  double mPeak = 0.0;         // true peak of the latest input sample, linear
  double mPeakHold = 0.0;     // largest mPeak since the last Init or Clear
  double mPeakHoldOut = 0.0;  // largest mPeak since its owner last cleared it

 private:
  static constexpr int kTaps4 = kTruePeakTaps / 4;
  static constexpr int kTaps2 = kTruePeakTaps / 2;

  static inline double MaxAbs(double a, double b)
  {
    const double fa = std::fabs(a), fb = std::fabs(b);
    return fa > fb ? fa : fb;
  }

  // The active table per tap, all phases side by side, with its gain applied.
  V4 mCoef4[kTaps4] = {};
  V2 mCoef2[kTaps2] = {};
  double mHistory[kTruePeakTaps] = {};  // the last taps-per-phase inputs, stored twice in a row
  uint32_t mWritePos = 0;
  uint32_t mFactor = 4;
  double mTapSum = 1.0;
  double mNormaliser = 1.0;
  double mInputScale = 1.0;
  uint32_t mDetectionDelay = 0;
};
