#include "dsp/GatedIntegrator.h"

#include <cmath>

#include "dsp/LoudnessLevels.h"

namespace {

// A gate at or below this value is no gate.
constexpr double kNoGate = -140.0;

}  // namespace

void GatedIntegrator::Init(double absoluteGate, double relativeGate) {
  mAbsoluteGate = absoluteGate;
  mRelativeGate = relativeGate;
  mCountTree.assign(static_cast<size_t>(kBins) + 1, 0);
  mPowerTree.assign(static_cast<size_t>(kBins) + 1, 0.0);
  Reset();
}

void GatedIntegrator::Reset() {
  for (int64_t& c : mCountTree) c = 0;
  for (double& s : mPowerTree) s = 0.0;
  mSum = 0.0;
  mBlockCount = 0;
  mIntegrated = kv::kSilenceLevel;
  mAbsGatedLoudness = kv::kSilenceLevel;
}

int GatedIntegrator::BinOf(double levelDb) {
  const double pos = std::floor((levelDb - kLowestLevel) * kBinsPerLU);
  if (!(pos >= 0.0)) return 0;
  if (pos >= kBins - 1) return kBins - 1;
  return static_cast<int>(pos);
}

void GatedIntegrator::SumFrom(int lowest, int64_t& count, double& sum) const {
  count = 0;
  sum = 0.0;
  // Tree position of bin b is kBins - b, so bins lowest..top are positions 1..kBins-lowest.
  for (int i = kBins - lowest; i > 0; i -= i & -i) {
    count += mCountTree[static_cast<size_t>(i)];
    sum += mPowerTree[static_cast<size_t>(i)];
  }
}

void GatedIntegrator::AddBlock(double power) {
  if (mCountTree.empty()) return;  // not initialised
  // An infinite or NaN power would poison every sum for the rest of the measurement.
  if (!std::isfinite(power)) return;
  const double level = kv::PowerLevelDb(power);  // shown scale, -144 for silence
  if (mAbsoluteGate > kNoGate && !(level >= mAbsoluteGate)) return;

  mSum += power;
  mBlockCount += 1;
  const int bin = BinOf(level);
  for (int i = kBins - bin; i <= kBins; i += i & -i) {
    mCountTree[static_cast<size_t>(i)] += 1;
    mPowerTree[static_cast<size_t>(i)] += power;
  }

  const double meanPower = mSum / static_cast<double>(mBlockCount);
  mAbsGatedLoudness = kv::PowerLoudness(meanPower);
  if (mRelativeGate <= kNoGate) {
    mIntegrated = mAbsGatedLoudness;
    return;
  }

  // Relative threshold on the shown scale; bins whose centre lies at or above it count.
  const double threshold = kv::PowerLevelDb(meanPower) + mRelativeGate;
  const double firstCentre = std::ceil((threshold - kLowestLevel) * kBinsPerLU - 0.5);
  int first = 0;
  if (firstCentre > 0.0) first = firstCentre >= kBins - 1 ? kBins - 1 : static_cast<int>(firstCentre);
  // The loudest stored block is never below the threshold; keep it whatever the rounding.
  int64_t count = 0;
  double sum = 0.0;
  SumFrom(first, count, sum);
  if (count == 0) SumFrom(0, count, sum);
  mIntegrated = count > 0 ? kv::PowerLoudness(sum / static_cast<double>(count)) : kv::kSilenceLevel;
}
