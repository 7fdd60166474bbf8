// GatedIntegrator: integrated loudness of ITU-R BS.1770 over the whole measurement.
//
// Each gating block (a complete momentary window at a hop) that passes the absolute gate
// goes into a histogram of 0.01 LU bins that holds, per bin, the number of blocks and the
// exact sum of their powers. The histogram is kept as two Fenwick trees indexed from the
// loudest bin down, so the blocks at or above the relative threshold and their power sum
// come out in a logarithmic number of steps: every block costs the same however long the
// measurement runs, and nothing is ever dropped. The result differs from the computation
// over every stored block only by blocks that lie within half a bin (0.005 LU) of the
// relative threshold.
//
// The gates compare the block level on the scale the meter shows (10*log10(P), i.e. the
// engine's loudness plus 0.691), so an absolute gate of -70 acts at -70 LUFS as shown.
#pragma once

#include <cstdint>
#include <vector>

class GatedIntegrator {
public:
  static constexpr double kLowestLevel = -70.0;   // bottom of the histogram (shown scale)
  static constexpr double kHighestLevel = 80.0;   // levels above count in the top bin
  static constexpr int kBinsPerLU = 100;
  static constexpr int kBins = static_cast<int>((kHighestLevel - kLowestLevel) * kBinsPerLU);

  // Stores the gates (absolute in LUFS as shown, relative in LU; -144 or below: no gate),
  // allocates the histogram and clears.
  void Init(double absoluteGate, double relativeGate);
  void Reset();

  // One block power (the momentary mean power of a complete window).
  void AddBlock(double power);

  bool HoldsBlock() const { return mBlockCount > 0; }

  // The histogram's trees, for comparing integrators' states.
  const std::vector<int64_t>& CountTree() const { return mCountTree; }
  const std::vector<double>& PowerTree() const { return mPowerTree; }

  double mSum = 0.0;                   // sum of the powers of all stored blocks
  double mAbsGatedLoudness = -144.0;   // loudness (engine scale) of their mean
  int64_t mBlockCount = 0;             // blocks that passed the absolute gate
  double mIntegrated = -144.0;         // integrated loudness in LUFS (engine scale)
  double mAbsoluteGate = -144.0;
  double mRelativeGate = -144.0;

private:
  static int BinOf(double levelDb);
  // Blocks and power sum of the bins from the top down to bin `lowest` (inclusive).
  void SumFrom(int lowest, int64_t& count, double& sum) const;

  std::vector<int64_t> mCountTree;  // Fenwick trees, 1-based, position 1 = loudest bin
  std::vector<double> mPowerTree;
};
