// LoudnessRangeStats: loudness range (LRA) of the short-term levels after EBU Tech 3342,
// kept as a histogram of 0.1 dB bins from -70 to +30 dB. The whole measurement counts: the
// statistics do not slide, and every block costs the same (a walk of the 1001 bins), so
// the range of a programme of any length is measured whole at constant cost per block.
//
// Levels here are 10*log10(P) without the K offset of the loudness formula, the scale the
// meter shows.
#pragma once

#include <cstdint>

class LoudnessRangeStats {
public:
  static constexpr int kBins = 1001;

  // Stores gates and percentiles and clears the statistics. A relative gate below -140
  // means no relative gate (every stored block counts).
  void Init(double absoluteGate, double relativeGate, double lowPercentile, double highPercentile);

  // Clears every stored block; the configuration stays.
  void Reset();

  // One block power (a short-term mean power). Blocks below the absolute gate change nothing.
  void AddBlock(double power);

  bool HoldsBlock() const { return mFull != 0 || mBlockCount > 0; }

  // The level that bin b stands for.
  double BinLevel(int b) const { return b / 10.0 + mAbsoluteGate; }

  int64_t mHistogram[kBins] = {};
  int64_t mBlockCount = 0;     // blocks stored since the last clear
  uint8_t mFull = 0;           // stays 0: the statistics never wrap
  double mAbsoluteGate = -70.0;
  double mRelativeGate = -20.0;
  double mLowPercentile = 10.0;
  double mHighPercentile = 95.0;
  double mRangeLU = -144.0;    // loudness range in LU, one decimal
  double mPowerSum = 0.0;      // sum of the powers of the stored (binned) levels
  double mMeanLevel = -144.0;  // level of the mean stored power
  double mRelativeThreshold = -144.0;
  double mLowLevel = -144.0;   // level at the low percentile
  double mHighLevel = -144.0;  // level at the high percentile
};
