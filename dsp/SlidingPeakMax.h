// SlidingPeakMax: the largest frame peak level (dB) of the last window-length frames, to
// 0.1 dB below. Each 0.1 dB bin remembers the ring position of the latest frame at its
// level; an update is constant-time and a read scans the bins from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SlidingPeakMax {
public:
  static constexpr int kBinCount = 2900;
  static constexpr double kTop = 145.0;
  static constexpr double kBottom = -145.0;
  static constexpr double kSpan = 290.0;

  // Allocates the ring for trunc(windowMs * 0.001 * sampleRate) frames (at least one).
  void Init(double windowMs, double sampleRate);
  // All bins empty, position and full flag 0, current maximum 0.
  void Reset();

  // One frame level in dB.
  void Update(double levelDb);
  // One frame peak as a linear amplitude: the same as Update(kv::AmplitudeLevel(amplitude)),
  // but the bin is found from precomputed amplitude bounds instead of a logarithm.
  void UpdateAmplitude(double amplitude);
  // UpdateAmplitude on each of the n amplitudes in turn.
  void UpdateAmplitudes(const double* amplitude, int n);
  // Scans for the largest level in the window; keeps the current maximum when none is set.
  double Read();

  int WindowLength() const { return mWindowLength; }

  // The bin of a level, and of a linear amplitude's level (kv::AmplitudeLevel).
  static int BinOf(double levelDb);
  static int BinOfAmplitude(double amplitude);

  int32_t mBins[kBinCount];
  std::vector<int16_t> mRingBins;  // the bin of each frame in the window
  // The level of the latest read; 0 until the first read that finds a frame.
  double mCurrentMax = 0.0;
  uint8_t mFull = 0;
  int32_t mPosition = 0;
  int32_t mWindowLength = 1;

private:
  // No bin above this one holds a position; the read starts here instead of at the top.
  int32_t mTopHint = -1;

  void Insert(int bin);
};
