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
    // The unscaled sample takes part, so the true peak never reads below the sample peak.
    if (mFactor == 4) {
      const double filtered = PhasePeak<V4>(x);
      if (filtered > peak) peak = filtered;
    } else if (mFactor == 2) {
      const double filtered = PhasePeak<V2>(x);
      if (filtered > peak) peak = filtered;
    }
    mPeak = peak;
    if (peak > mPeakHold) mPeakHold = peak;
    if (peak > mPeakHoldOut) mPeakHoldOut = peak;
  }

  // A block of one channel: the same as ProcessSample on each sample in turn, with the filter
  // vectorised across frames (same products, same order). Writes the true peak of every
  // frame to peaks[0 .. frames-1] when peaks is not null.
  void ProcessBlock(const double* x, int frames, double* peaks = nullptr);

  // The same for owners that read only the maxima (and mPeak): a stretch of samples that
  // cannot give a true peak above mPeakHoldOut (its largest magnitude times the filter's
  // largest absolute tap sum, with a margin above any rounding, stays at or below it) is not
  // filtered, since no frame of it could change a maximum. The result is exactly that of
  // ProcessBlock.
  void ProcessBlockForMaxima(const double* x, int frames);

  // Restarts the measurement at the same rate: history, write position and all peaks to 0.
  void Reset();

  uint32_t Factor() const { return mFactor; }
  double TapSum() const { return mTapSum; }
  double Normaliser() const { return mNormaliser; }
  // Frames after an input sample at which the detector reports the interpolated values
  // between that sample and the next one (the interpolation filter's delay).
  uint32_t DetectionDelay() const { return mDetectionDelay; }
  // The input history as stored (the last inputs twice in a row, newest at WritePos()), for
  // comparing detectors' states.
  const double* RawHistory() const { return mHistory; }
  uint32_t WritePos() const { return mWritePos; }

  double mPeak = 0.0;         // true peak of the latest input sample, linear
  double mPeakHold = 0.0;     // largest mPeak since the last Init or Reset
  double mPeakHoldOut = 0.0;  // largest mPeak since its owner last cleared it

 private:
  static constexpr int kTaps4 = kTruePeakTaps / 4;
  static constexpr int kTaps2 = kTruePeakTaps / 2;

  // The next sample x into the history (stored twice in a row, newest first), then the
  // largest magnitude of the phase values: tap k of all phases (one vector, V has a lane per
  // phase) times the input k samples back, summed from k = 0.
  template <class V>
  inline double PhasePeak(double x)
  {
    constexpr int kPhases = static_cast<int>(sizeof(V) / sizeof(double));
    constexpr uint32_t kTaps = kTruePeakTaps / kPhases;
    mWritePos = mWritePos == 0 ? kTaps - 1 : mWritePos - 1;
    mHistory[mWritePos] = x;
    mHistory[mWritePos + kTaps] = x;
    const double* h = mHistory + mWritePos;
    V c;
    __builtin_memcpy(&c, mTaps, sizeof c);
    V acc = c * h[0];
    for (uint32_t k = 1; k < kTaps; ++k) {
      __builtin_memcpy(&c, mTaps + kPhases * k, sizeof c);
      acc += c * h[k];
    }
    // No phase value is NaN: the input is finite and every tap is below 1 in magnitude, so no
    // product overflows and a sum can reach an infinity but never the opposite one. So the
    // order of the maximum is free.
    double m = std::fabs(acc[0]);
    for (int p = 1; p < kPhases; ++p) m = std::fabs(acc[p]) > m ? std::fabs(acc[p]) : m;
    return m;
  }

  void Run(const double* x, int frames, double* peaks, bool maximaOnly);

  // The active table per tap, all phases side by side (tap k of phase p at k * F + p), with
  // its gain applied.
  alignas(32) double mTaps[kTruePeakTaps] = {};
  // Bound of any phase value over the largest input magnitude: the largest absolute tap sum
  // of a phase (at least 1, for the sample itself), raised above any rounding.
  double mBoundGain = 1.0;
  double mHistory[kTruePeakTaps] = {};  // the last taps-per-phase inputs, stored twice in a row
  uint32_t mWritePos = 0;
  uint32_t mFactor = 4;
  double mTapSum = 1.0;
  double mNormaliser = 1.0;
  double mInputScale = 1.0;
  uint32_t mDetectionDelay = 0;
};
