// LoudnessWindow: a sliding mean-square window over frame powers with a hop counter. The
// mean is refreshed only at hops (from a running sum); the maximum accumulates once the
// window has filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LoudnessWindow {
public:
  // Window of trunc(ms * 0.001 * rate) frames with its ms clamped to 10 ... 60000; hop of
  // half the window when the requested length is below 200 ms, else 100 ms. Lengths are at
  // least one frame. Allocates and clears.
  void Init(double requestedMs, double sampleRate);
  // Ring, sums, means and flags to 0; lengths stay.
  void Reset();

  inline void Push(double p) {
    mSum += p;
    mOutgoing = mBuffer[static_cast<size_t>(mIndex)];
    mBuffer[static_cast<size_t>(mIndex)] = p;
    if (++mIndex >= mLength) {
      mIndex = 0;
      mFull = 1;
    }
    mHopDone = 0;
    if (++mHopCounter >= mHopLength) {
      mHopCounter = 0;
      mHopDone = 1;
    }
    if (mFull) {
      const double s = mSum - mOutgoing;
      mSum = s > 0.0 ? s : 0.0;
      if (mHopDone) {
        mMeanPower = mSum / mLength;
        if (mMeanPower > mMaxPower) mMaxPower = mMeanPower;
        mValid = 1;
      }
    } else if (mHopDone) {
      mMeanPower = mSum / mLength;  // the unfilled part counts as zeros
      mMaxPower = mMeanPower;
      mValid = 1;
    }
  }

  // The same as Push on each of the n powers in turn.
  void PushBlock(const double* p, int n);
  // PushBlock of the same powers into two windows, their running sums side by side.
  static void PushBlock(LoudnessWindow& a, LoudnessWindow& b, const double* p, int n);

  // Frames until the next hop completes (1 when the next frame completes one).
  int FramesToHop() const { return mHopLength - mHopCounter; }

  double WindowMs() const { return mMs; }
  int Length() const { return mLength; }
  int HopLength() const { return mHopLength; }
  bool IsFull() const { return mFull != 0; }

  std::vector<double> mBuffer;
  int32_t mLength = 1;
  int32_t mIndex = 0;
  double mSum = 0.0;
  double mOutgoing = 0.0;
  double mMeanPower = 0.0;
  double mMaxPower = 0.0;
  uint32_t mFull = 0;
  uint32_t mHopDone = 0;
  uint32_t mValid = 0;
  int32_t mHopCounter = 0;
  int32_t mHopLength = 1;

private:
  // Frames before the next one that wraps the ring or completes a hop ("plain" frames: they
  // change only the sum, the outgoing value and the ring, from RingAt() on).
  int PlainFrames() const;
  double* RingAt() { return mBuffer.data() + mIndex; }
  // After `count` plain frames: the new sum and outgoing value, and the positions.
  void AdvancePlain(int count, double sum, double outgoing);
  // `count` frames that neither wrap the ring nor complete a hop: the sum and the ring.
  void PushPlain(const double* p, int count);

  double mMs = 0.0;
};
