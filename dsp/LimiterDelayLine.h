#pragma once
// A delay for every channel of the limiter whose length can change without clicks: the
// delay glides toward its target and each channel reads through two taps that hand over to
// each other with linear crossfades.
//
// The glide and the crossfade depend only on the configuration and on how many frames a
// channel has run, not on its audio, so the channels that have always run together share
// one glide state and read the same rows of a frame-major buffer (all channels of a frame
// side by side). A channel that misses frames keeps its own copy of the state from then on.

#include <cstdint>
#include <vector>

class LimiterDelayLine {
 public:
  static constexpr int kMaxChannels = 10;

  // Allocates and zeroes a buffer of `capacity` frames (the largest delay) for every channel
  // and resets the glide and the taps; the target is kept, limited to the capacity. Not for
  // the audio thread.
  void Init(uint32_t capacity, double sampleRate);

  // The delay the line glides toward, limited to the capacity.
  void SetTarget(int frames);
  int Target() const { return mShared.target; }

  // Puts the line at its target at once, with both taps on it, so that no glide follows.
  void SnapToTarget();

  // One frame of the channels that share the glide: the rows both taps read, their gains
  // and the row the frame is written to.
  struct Frame {
    const double* rowA;
    const double* rowB;
    double* rowW;
    double gainA, gainB;
  };

  // Starts a frame in which the channels 0 <= k < n (n <= kMaxChannels) run; the others
  // keep their state. Returns how many of the leading channels share the glide: the caller
  // reads out[k] = rowA[k] * gainA + rowB[k] * gainB and then writes rowW[k] = x[k] for
  // those, calls EndShared, and runs ProcessOwn for the rest of the n channels.
  inline int BeginShared(int n, Frame& f)
  {
    if (n < mSharedCount) {
      // Channels that stop now keep the shared state as their own.
      LeaveTable();
      for (int k = n; k < mSharedCount; ++k) {
        mOwn[k] = mShared;
        mOwnWritePos[k] = mSharedWritePos;
      }
      mSharedCount = n;
    }
    Taps t;
    if (mMode == kTable) {
      t.delayA = t.delayB = mTableDelay;
      t.gainA = mTableGainA[mPhase];
      t.gainB = mTableGainB[mPhase];
      if (++mPhase == mPeriod) mPhase = 0;
    } else {
      StepShared(t);
    }
    const uint32_t w = mSharedWritePos;
    f.rowA = &mBuffer[Index(w, t.delayA) * kStride];
    f.rowB = &mBuffer[Index(w, t.delayB) * kStride];
    f.rowW = &mBuffer[w * kStride];
    f.gainA = t.gainA;
    f.gainB = t.gainB;
    return mSharedCount;
  }

  inline void EndShared()
  {
    if (++mSharedWritePos == mCapacity) mSharedWritePos = 0;
  }

  // One frame of a channel k >= the shared count: writes x and returns the delayed sample.
  double ProcessOwn(int k, double x);

  // The delay in frames that channel 0 currently reads with.
  int CurrentDelay() const;
  uint32_t Capacity() const { return mCapacity; }

 private:
  static constexpr uint32_t kStride = kMaxChannels;

  // Both taps of one frame and their gains.
  struct Taps {
    int delayA, delayB;
    double gainA, gainB;
  };

  struct Glide {
    double smoothed = 0.0;
    double coef = 0.0, oneMinusCoef = 1.0;
    double gainA = 0.0, gainB = 1.0;
    double incA = 0.0, incB = 0.0;
    int target = 0;
    int fadeLengthConfigured = 1;
    int toggle = 1;
    int segmentCounter = 0;
    int segmentLength = 1;
    int delayA = 0, delayB = 0;
    int lastFade = 0;  // the fade whose step lastStep holds
    double lastStep = 0.0;

    // Advances the glide by one frame: the taps and gains to read this frame with.
    inline void Step(Taps& t)
    {
      smoothed = smoothed * coef + static_cast<double>(target) * oneMinusCoef;
      int d = static_cast<int>(smoothed);
      if (d - target <= 1 && target - d <= 1) d = target;
      if (d == 0) d = 1;
      if (segmentCounter == 0) {
        // A new segment: the tap that faded out takes the current delay and fades in.
        toggle = 1 - toggle;
        segmentLength = d;
        int fade = fadeLengthConfigured < d ? fadeLengthConfigured : d;
        if (fade < 1) fade = 1;
        if (fade != lastFade) {
          lastFade = fade;
          lastStep = 1.0 / fade;
        }
        const double step = lastStep;
        if (toggle == 1) {
          delayB = d;
          incB = step;
          incA = -step;
        } else {
          delayA = d;
          incA = step;
          incB = -step;
        }
      }
      if (++segmentCounter >= segmentLength) segmentCounter = 0;
      t.delayA = delayA;
      t.delayB = delayB;
      t.gainA = gainA;
      t.gainB = gainB;
      gainA = Clamp01(gainA + incA);
      gainB = Clamp01(gainB + incB);
    }
  };

  // Once the delay has settled (its smoothed value no longer moves), the glide repeats the
  // same two crossfades between taps on the same delay for ever. Two segments of it are
  // recorded, and when the state at their end is the state at their start, the line plays
  // the recorded gains in a loop instead of stepping. kTable keeps the state of the start of
  // the loop in mLoopStart; mShared is brought up to date when anything else needs it.
  enum Mode { kStepping, kRecording, kTable };

  void StepShared(Taps& t);
  void LeaveTable();
  static bool SameState(const Glide& a, const Glide& b);

  static inline double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

  // Buffer row that lies `delay` frames behind the write position; a delay of 0 or of the
  // capacity reads the oldest frame, the one written over next. Delays never leave
  // 0 .. capacity: targets are limited to it, and the smoothed delay lies between targets.
  inline uint32_t Index(uint32_t writePos, int delay) const
  {
    const uint32_t d = static_cast<uint32_t>(delay);
    return writePos >= d ? writePos - d : writePos + mCapacity - d;
  }

  std::vector<double> mBuffer;  // mCapacity frames of kStride samples
  uint32_t mCapacity = 1;
  Glide mShared;
  uint32_t mSharedWritePos = 0;
  int mSharedCount = kMaxChannels;  // channels 0 .. mSharedCount - 1 follow mShared
  Mode mMode = kStepping;
  Glide mLoopStart;
  int mPhase = 0;       // frames into the loop (kRecording: recorded so far)
  int mPeriod = 0;      // frames of the loop
  int mTableDelay = 1;  // both taps' delay in the loop
  std::vector<double> mTableGainA;
  std::vector<double> mTableGainB;
  Glide mOwn[kMaxChannels];
  uint32_t mOwnWritePos[kMaxChannels] = {};
};
