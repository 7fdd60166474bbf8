// DialogInputRing: collects 100 ms of mono input for the speech detector; the ready flag
// is 1 on the frame that completed a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DialogInputRing {
  double mLengthMs = 100.0;
  std::vector<float> mSamples;
  int32_t mLength = 1;
  int32_t mIndex = 0;
  uint8_t mBlockReady = 0;

  void Init(double sampleRate) {
    const double frames = mLengthMs * 0.001 * sampleRate;
    mLength = frames >= 1.0 && frames < 2.0e9 ? static_cast<int32_t>(frames) : 1;
    mSamples.assign(static_cast<size_t>(mLength), 0.0f);
    Reset();
  }

  void Reset() {
    for (float& s : mSamples) s = 0.0f;
    mIndex = 0;
    mBlockReady = 0;
  }

  inline void Push(double x) { PushBlock(&x, 1); }

  // The same as Push on each of the n samples in turn.
  void PushBlock(const double* x, int n) {
    for (int i = 0; i < n;) {
      const int run = n - i < mLength - mIndex ? n - i : mLength - mIndex;
      float* out = mSamples.data() + mIndex;
      for (int j = 0; j < run; ++j) out[j] = ToFloat(x[i + j]);
      i += run;
      mIndex += run;
      mBlockReady = 0;
      if (mIndex >= mLength) {
        mIndex = 0;
        mBlockReady = 1;
      }
    }
  }

  // Frames until the next block completes (1 when the next sample completes one).
  int FramesToBlock() const { return mLength - mIndex; }

 private:
  // Limited to the float range (a NaN becomes 0; the detector treats it as silence anyway).
  static float ToFloat(double x) {
    const double limited = x > -3.0e38 ? (x < 3.0e38 ? x : 3.0e38) : (x <= -3.0e38 ? -3.0e38 : 0.0);
    return static_cast<float>(limited);
  }
};
