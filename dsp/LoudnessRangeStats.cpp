/*
 * Files gated block powers into the histogram and recomputes every result on each accepted block.
 * AddBlock turns a power into a bin, updates the mean of the binned powers, derives the relative
 * threshold from it and reads both percentile levels off the bins that pass. Init clears old
 * counts because bin levels depend on the absolute gate.
 */
#include "dsp/LoudnessRangeStats.h"

#include <cmath>

#include "dsp/LoudnessLevels.h"

void LoudnessRangeStats::Init(double absoluteGate, double relativeGate, double lowPercentile,
                              double highPercentile) {
  mAbsoluteGate = absoluteGate;
  mRelativeGate = relativeGate;
  mLowPercentile = lowPercentile;
  mHighPercentile = highPercentile;
  Reset();
}

void LoudnessRangeStats::Reset() {
  for (int64_t& c : mHistogram) c = 0;
  mBlockCount = 0;
  mFull = 0;
  mPowerSum = 0.0;
  mRangeLU = kv::kSilenceLevel;
  mMeanLevel = kv::kSilenceLevel;
  mRelativeThreshold = kv::kSilenceLevel;
  mLowLevel = kv::kSilenceLevel;
  mHighLevel = kv::kSilenceLevel;
}

void LoudnessRangeStats::AddBlock(double power) {
  const double level = kv::PowerLevelDb(power);  // never NaN
  if (!(level >= mAbsoluteGate)) return;

  // Bounding the level before the integer cast keeps an infinite power convertible: it counts as
  // 30 dB, bin 1000 with a -70 gate.
  const double limited = std::fmin(std::fmax(level, -70.0), 30.0);
  int bin = static_cast<int>((limited - mAbsoluteGate) * 10.0);
  if (bin < 0) bin = 0;
  if (bin >= kBins) bin = kBins - 1;

  // The sum takes the bin's level, so the mean agrees with the histogram: with a -70 gate, -23.04
  // truncates to bin 469 and counts as -23.1.
  mPowerSum += kv::LevelDbToPower(BinLevel(bin));
  mHistogram[bin] += 1;
  mBlockCount += 1;

  mMeanLevel = kv::PowerLevelDb(mPowerSum / static_cast<double>(mBlockCount));
  mRelativeThreshold = mMeanLevel + mRelativeGate;

  // First bin that passes the relative gate: computed, then settled on the exact test.
  int firstBin = 0;
  if (mRelativeGate >= -140.0) {
    const double guess = std::ceil((mRelativeThreshold - mAbsoluteGate) * 10.0);
    firstBin = guess <= 0.0 ? 0 : (guess >= kBins - 1 ? kBins - 1 : static_cast<int>(guess));
    while (firstBin > 0 && BinLevel(firstBin - 1) >= mRelativeThreshold) --firstBin;
    while (firstBin < kBins - 1 && BinLevel(firstBin) < mRelativeThreshold) ++firstBin;
  }
  int64_t gated = 0;
  for (int b = firstBin; b < kBins; ++b) gated += mHistogram[b];
  if (gated <= 0) return;  // cannot happen: the loudest block is never below the threshold

  // Ranks start at 0 and round to nearest: ten gated blocks at 10 and 95 percent give ranks 1 and
  // 9.
  const double lastRank = static_cast<double>(gated - 1);
  const int64_t lowRank = static_cast<int64_t>(std::floor(lastRank * mLowPercentile / 100.0 + 0.5));
  const int64_t highRank = static_cast<int64_t>(std::floor(lastRank * mHighPercentile / 100.0 + 0.5));
  // One walk up the histogram finds both ranks (the list is ascending by construction).
  int64_t seen = 0;
  int lowBin = -1, highBin = -1, lastBin = firstBin;
  for (int b = firstBin; b < kBins && highBin < 0; ++b) {
    const int64_t c = mHistogram[b];
    if (c <= 0) continue;
    lastBin = b;
    seen += c;
    if (lowBin < 0 && lowRank < seen) lowBin = b;
    if (highRank < seen) highBin = b;
  }
  mLowLevel = BinLevel(lowBin >= 0 ? lowBin : lastBin);
  mHighLevel = BinLevel(highBin >= 0 ? highBin : lastBin);
  const double d = mHighLevel - mLowLevel;
  // Rounding removes the binary residue of subtracting two tenths.
  mRangeLU = d > 0.0 ? kv::RoundToTenth(d) : 0.0;
}
