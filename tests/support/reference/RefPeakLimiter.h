// Reference model: the look-ahead limiter as it was first written, frame by frame: one delay
// line object per channel and stage, each with its own glide and crossfade, a gain computer
// that scans its whole window whenever the held peak leaves it, and the former per-sample
// true-peak detectors. The limiter's frame and block forms must match it bit for bit.
//
// What a configuration makes of the limiter (its window, delays, gain alignment, gains and
// release) the model derives from the definitions in RefLimiterSetUpFor, all at once from the
// settings; the limiter's tests hold the limiter's own set-up (lengths, latency, alignment and
// every frame it gives) against it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "dsp/DspMath.h"
#include "dsp/PeakLimiter.h"
#include "tests/support/reference/RefTruePeakDetector.h"

namespace ref {

// A delay whose length can change without clicks: the delay glides toward its target and
// the line reads through two taps that hand over to each other with linear crossfades.


class RefDelayLine {
 public:
  // Allocates and zeroes a buffer of `capacity` frames (the largest delay) and resets the
  // glide and the taps. Not for the audio thread.
  void Init(uint32_t capacity, double sampleRate);

  // The delay the line glides toward, limited to the capacity.
  void SetTarget(int frames);
  int Target() const { return mTarget; }

  // Puts the line at its target at once, with both taps on it, so that no glide follows.
  void SnapToTarget();

  // Writes x and returns the sample read with the current delay.
  inline double Process(double x)
  {
    mSmoothed = mSmoothed * mCoef + static_cast<double>(mTarget) * mOneMinusCoef;
    int d = static_cast<int>(mSmoothed);
    if (d - mTarget <= 1 && mTarget - d <= 1) d = mTarget;
    if (d == 0) d = 1;
    const double out = Read(d);
    mBuffer[mWritePos] = x;
    if (++mWritePos == mCapacity) mWritePos = 0;
    return out;
  }

  // The delay in frames that the line currently reads with.
  int CurrentDelay() const;
  uint32_t Capacity() const { return mCapacity; }

 private:
  inline double TapValue(int delay, double fallback)
  {
    if (delay < 0 || delay > static_cast<int>(mCapacity)) return fallback;
    const uint32_t d = static_cast<uint32_t>(delay);
    const uint32_t idx = mWritePos >= d ? mWritePos - d : mWritePos + mCapacity - d;
    return mBuffer[idx == mCapacity ? 0 : idx];
  }

  inline double Read(int d)
  {
    if (mSegmentCounter == 0) {
      mToggle = 1 - mToggle;
      mSegmentLength = d;
      int fade = mFadeLengthConfigured < d ? mFadeLengthConfigured : d;
      if (fade < 1) fade = 1;
      mFadeLength = fade;
      const double step = 1.0 / fade;
      if (mToggle == 1) {
        mDelayB = d;
        mIncB = step;
        mIncA = -step;
      } else {
        mDelayA = d;
        mIncA = step;
        mIncB = -step;
      }
    }
    if (++mSegmentCounter >= mSegmentLength) mSegmentCounter = 0;

    const double a = TapValue(mDelayA, mLastRead);
    mLastRead = a;
    const double b = TapValue(mDelayB, a);
    const double out = a * mGainA + b * mGainB;
    mGainA = Clamp01(mGainA + mIncA);
    mGainB = Clamp01(mGainB + mIncB);
    return out;
  }

  static inline double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

  std::vector<double> mBuffer;
  uint32_t mCapacity = 1;
  uint32_t mWritePos = 0;
  double mLastRead = 0.0;
  int mFadeLength = 1;
  int mFadeLengthConfigured = 1;
  int mToggle = 1;
  int mSegmentCounter = 0;
  double mGainA = 0.0, mGainB = 1.0;
  double mIncA = 0.0, mIncB = 0.0;
  int mDelayA = 0, mDelayB = 0;
  int mSegmentLength = 1;
  int mTarget = 0;
  double mCoef = 0.0, mOneMinusCoef = 1.0;
  double mSmoothed = 0.0;
};

inline void RefDelayLine::Init(uint32_t capacity, double sampleRate)
{
  mCapacity = std::max<uint32_t>(capacity, 1);
  mBuffer.assign(mCapacity, 0.0);
  mWritePos = 0;
  mLastRead = 0.0;
  // Glides and crossfades take 0.2 s.
  const int glide = std::max(1, static_cast<int>(0.2 * sampleRate));
  mFadeLengthConfigured = glide;
  mFadeLength = glide;
  mCoef = std::exp(-2.0 * dspmath::kPi / glide);
  mOneMinusCoef = 1.0 - mCoef;
  mToggle = 1;
  mSegmentCounter = 0;
  mGainA = 0.0;
  mGainB = 1.0;
  mIncA = mIncB = 0.0;
  mDelayA = mDelayB = 0;
  mSegmentLength = 1;
  mSmoothed = 0.0;
  mTarget = std::min<int>(mTarget, static_cast<int>(mCapacity));
}

inline void RefDelayLine::SetTarget(int frames)
{
  mTarget = std::clamp(frames, 0, static_cast<int>(mCapacity));
}

inline void RefDelayLine::SnapToTarget()
{
  mSmoothed = mTarget;
  const int d = std::max(mTarget, 1);
  mDelayA = mDelayB = d;
  mGainA = 0.0;
  mGainB = 1.0;
  mIncA = mIncB = 0.0;
  mSegmentCounter = 0;
}

inline int RefDelayLine::CurrentDelay() const
{
  int d = static_cast<int>(mSmoothed);
  if (std::abs(d - mTarget) <= 1) d = mTarget;
  return std::max(d, 1);
}

// What a configuration makes of the limiter, derived from what its delays are for:
//  - The look-ahead L (the window's capacity) and the pre-delay P (5 frames while the limiter
//    detects peaks, none otherwise) make the latency L + P.
//  - A peak reaches the gain computer D frames after its sample arrives (the true-peak
//    detectors' delay; none for sample peaks). The computer holds it for the N frames of its
//    window and averages the reductions of the last N frames, so the gain falls over N
//    frames and is down N - 1 frames after the peak came in. That must be before the sample
//    leaves: D + N - 1 <= L + P. The window is the longest even one of at least 2 frames
//    within the look-ahead, the window asked for and that bound.
//  - The sample passes N - 1 frames of the look-ahead before the gain computer sees its peak,
//    the pre-delay, then the rest of the look-ahead; it leaves with the gain that was computed
//    D + N - 1 frames after it arrived, L + P - (D + N - 1) frames before it leaves (the gain
//    history reaches back 15 frames at most).
//  - Input gain, ceiling and output level are 10^(dB/20), 0 at -144 dB or below; the
//    reduction halves in each release time (0.001 ms at least).
struct RefLimiterSetUp {
  uint32_t preDelay = 0;
  uint32_t window = 2;
  int lookaheadDelay = 1;
  int outputDelay = 0;
  uint32_t gainDelay = 0;
  uint32_t averagingMode = 0;
  double inputGain = 1.0, ceiling = 1.0, outputGain = 1.0, releaseCoef = 1.0;
};

// The set-up of settings s at `rate` for a limiter with the given look-ahead, whose window is
// now `window` (kept unless the look-ahead mode sets one) and whose true-peak detectors
// report a sample's peak detectorDelay frames late.
inline RefLimiterSetUp RefLimiterSetUpFor(const PeakLimiterSettings& s, double rate, uint32_t lookahead,
                                          uint32_t window, uint32_t detectorDelay)
{
  RefLimiterSetUp u;
  const bool detects = s.peakMode == kLimiterSamplePeak || s.peakMode == kLimiterTruePeak;
  u.preDelay = detects ? 5 : 0;
  const uint32_t latency = lookahead + u.preDelay;
  const uint32_t late = s.peakMode == kLimiterTruePeak ? detectorDelay : 0;
  const uint32_t asked = s.lookaheadMode == 4 ? 2 * s.lookaheadFactor * s.blocks : window;
  uint32_t n = std::min(asked, lookahead);
  n = std::max<uint32_t>(n - n % 2, 2);
  while (n > 2 && late + n - 1 > latency) n -= 2;
  u.window = n;
  u.lookaheadDelay = static_cast<int>(n - 1);
  u.outputDelay = static_cast<int>(lookahead - (n - 1));
  const uint32_t meets = late + n - 1;  // frames from a sample's arrival to the gain it meets
  u.gainDelay = latency > meets ? std::min(latency - meets, 15u) : 0;
  u.averagingMode = s.averagingMode;
  auto linear = [](double db) { return db > -144.0 ? std::pow(10.0, db / 20.0) : 0.0; };
  u.inputGain = linear(s.inputGainDb);
  u.ceiling = linear(s.ceilingDb);
  u.outputGain = linear(s.outputLevelDb);
  const double releaseFrames = std::max(s.releaseMs, 0.001) * rate / 1000.0;
  u.releaseCoef = std::pow(2.0, -1.0 / releaseFrames);
  return u;
}

// One channel of the look-ahead limiter: its two delay lines and a gain computer (only
// channel 0's computer is used; its gain applies to every channel).

class RefChannel {
 public:
  // Allocates the peak window, the averaging rings and both delay lines for a look-ahead
  // of maxBlock x maxChannels frames, and resets the gain computer.
  void Init(double sampleRate, uint32_t maxBlock, uint32_t channels, uint32_t maxChannels);

  // Takes a set-up: the window, the gains, the release and both delays' targets; a new window
  // length or averaging mode restarts the gain computer.
  void Configure(const RefLimiterSetUp& s);

  // Gain computer: next frame's peak in, gain for this frame in mGain.
  void ProcessGain(double peak);

  // Restarts the gain computer (window, rings, hold, reduction) at unity gain.
  void ResetGain();

  uint32_t Lookahead() const { return mLookahead; }
  uint32_t WindowLength() const { return mN; }
  double Gain() const { return mGain; }

  RefDelayLine mLookaheadLine;
  RefDelayLine mOutputLine;

 private:
  std::vector<double> mWindow;  // peaks of the last N frames
  std::vector<double> mRing1;   // last N/2 reductions
  std::vector<double> mRing2;   // the N/2 reductions before those
  uint32_t mLookahead = 1;
  double mInvN = 1.0;
  int32_t mHold = 0;
  double mReduction = 0.0;
  double mHeldPeak = 0.0;
  uint32_t mWritePos = 0;
  uint32_t mRingPos = 0;
  double mSum1 = 0.0;
  double mSum2 = 0.0;
  double mGout = 1.0, mGin = 1.0, mReleaseCoef = 1.0, mCmax = 1.0;
  uint32_t mN = 1;
  uint32_t mAveragingMode = 0;
  double mGain = 1.0;
};

// Reductions this small are dropped, so the release never decays into denormals.
inline constexpr double kReductionFloor = 1e-30;

inline void RefChannel::Init(double sampleRate, uint32_t maxBlock, uint32_t channels, uint32_t maxChannels)
{
  mLookahead = std::max<uint32_t>(maxBlock * maxChannels, 2);
  mN = std::max<uint32_t>(std::min(channels, maxChannels), 1);
  mAveragingMode = 0;
  mGout = mGin = mReleaseCoef = 1.0;
  mWindow.assign(mLookahead, 0.0);
  mRing1.assign(mLookahead / 2 + 1, 0.0);
  mRing2.assign(mLookahead / 2 + 1, 0.0);
  mLookaheadLine.Init(mLookahead, sampleRate);
  mOutputLine.Init(mLookahead, sampleRate);
  ResetGain();
}

inline void RefChannel::ResetGain()
{
  std::fill(mWindow.begin(), mWindow.end(), 0.0);
  std::fill(mRing1.begin(), mRing1.end(), 0.0);
  std::fill(mRing2.begin(), mRing2.end(), 0.0);
  mGain = 1.0;
  mHold = 0;
  mReduction = 0.0;
  mHeldPeak = 0.0;
  mWritePos = 0;
  mRingPos = 0;
  mSum1 = mSum2 = 0.0;
}

inline void RefChannel::Configure(const RefLimiterSetUp& s)
{
  const bool restart = s.window != mN || s.averagingMode != mAveragingMode;
  mN = s.window;
  mInvN = 1.0 / s.window;
  mAveragingMode = s.averagingMode;
  mGin = s.inputGain;
  mCmax = s.ceiling;
  mGout = s.outputGain;
  mReleaseCoef = s.releaseCoef;
  mLookaheadLine.SetTarget(s.lookaheadDelay);
  mOutputLine.SetTarget(s.outputDelay);
  if (restart) ResetGain();
}

inline void RefChannel::ProcessGain(double peak)
{
  const double a = std::fabs(peak);
  const int32_t n = static_cast<int32_t>(mN);

  // Largest peak of the window, held while it is in the window.
  if (a >= mHeldPeak) {
    mHeldPeak = a;
    mHold = n;
  } else if (mHold > 0) {
    --mHold;
  } else {
    double h = std::fabs(mWindow[0]);
    int32_t best = 1;
    for (int32_t i = 1; i < n; ++i) {
      const double v = std::fabs(mWindow[i]);
      if (v > h) {
        h = v;
        best = i + 1;
      }
    }
    mHeldPeak = h;
    mHold = best - static_cast<int32_t>(mWritePos);
    if (mHold < 0) mHold += n;
    if (a > mHeldPeak) {
      mHeldPeak = a;
      mHold = n;
    }
  }
  mWindow[mWritePos] = peak;
  if (++mWritePos == mN) mWritePos = 0;

  // Reduction that brings the held peak down to the ceiling, released exponentially.
  mReduction *= mReleaseCoef;
  if (mReduction < kReductionFloor) mReduction = 0.0;
  const double level = mGin * mHeldPeak;
  if (level > mCmax) mReduction = std::max(mReduction, (level - mCmax) / level);

  // Mean of the reduction over the last N frames: two rings in a chain of N/2 each.
  double average = mReduction;
  if (mAveragingMode == 1) {
    const uint32_t half = mN / 2;
    mSum2 += mReduction - mRing2[mRingPos];
    mRing2[mRingPos] = mRing1[mRingPos];
    mRing1[mRingPos] = mReduction;
    if (++mRingPos == half) {
      mRingPos = 0;
      // The running sum is rebuilt exactly once per lap, so rounding never accumulates
      // over a long run.
      double s = 0.0;
      for (uint32_t i = 0; i < half; ++i) s += mRing1[i] + mRing2[i];
      mSum2 = s;
    }
    average = mSum2 * mInvN;
  }

  // A ceiling of silence (-144 dB or lower) silences the output instead of dividing by 0.
  mGain = mCmax > 0.0 ? mGout * mGin * (1.0 - average) / mCmax : 0.0;
}

// Linked look-ahead limiter: one gain, computed from the largest sample or true peak of all
// channels, applied to every channel, with every channel delayed so that the gain is in
// place before the peak that caused it reaches the output. The delay is the latency.

class RefLimiter {
 public:
  static constexpr int kMaxChannels = 10;

  // Allocates and zeroes every buffer for the rate; ends with Reset. Not for the audio thread.
  void Init(double sampleRate, uint32_t maxBlock, uint32_t channels, uint32_t maxChannels);

  // Takes new settings (the set-up RefLimiterSetUpFor derives); the delay lines follow
  // towards their new lengths, at once on the first configuration after Init.
  void Configure(const PeakLimiterSettings& settings);

  // One sample frame; the limited, delayed samples land in mOutput. Channels 0 and 1 are
  // always processed, channel k > 1 only when channelCount > k.
  void ProcessFrame(const double* x, int channelCount);

  // Restarts the gain computer and the detectors; the delay lines keep their audio.
  void Reset();
  void ResetDetectors();

  // Frames of delay between input and output.
  uint32_t GetLatency() const;

  uint32_t PeakMode() const { return mPeakMode; }
  // Frames between a sample's arrival and the frame whose gain it meets.
  uint32_t GainAlignment() const { return GetLatency() - mGainDelay; }
  const RefChannel& Channel(int k) const { return mChannels[k]; }

  RefTruePeakDetector mDetectors[kMaxChannels];
  double mOutput[kMaxChannels] = {};

 private:
  static constexpr uint32_t kPreDelayCapacity = 6;
  static constexpr uint32_t kGainDelayCapacity = 16;

  uint32_t mPreDelay = kPreDelayCapacity;
  RefDelayLine mPreDelayLines[kMaxChannels];
  uint32_t mPeakMode = kLimiterSamplePeak;
  double mSampleRate = 48000.0;
  RefChannel mChannels[kMaxChannels];

  // The gain is applied behind the full delay; this short ring of past gains picks the gain
  // computed when the sample leaving now was exactly aligned with the gain computer's hold.
  double mGainHistory[kGainDelayCapacity] = {};
  uint32_t mGainPos = 0;
  uint32_t mGainDelay = 0;
  bool mSnapPending = false;
};

inline void RefLimiter::Init(double sampleRate, uint32_t maxBlock, uint32_t channels, uint32_t maxChannels)
{
  mSampleRate = sampleRate;
  for (RefChannel& c : mChannels) c.Init(sampleRate, maxBlock, channels, maxChannels);
  for (RefTruePeakDetector& d : mDetectors) d.Init(sampleRate);
  mPreDelay = kPreDelayCapacity;
  for (RefDelayLine& l : mPreDelayLines) {
    l.Init(kPreDelayCapacity, sampleRate);
    l.SetTarget(static_cast<int>(kPreDelayCapacity));
  }
  // The first configuration after set-up puts every delay at its target at once, so the
  // reported latency is the real one from the first frame.
  mSnapPending = true;
  Reset();
}

inline void RefLimiter::Configure(const PeakLimiterSettings& settings)
{
  const RefLimiterSetUp s = RefLimiterSetUpFor(settings, mSampleRate, mChannels[0].Lookahead(),
                                               mChannels[0].WindowLength(), mDetectors[0].DetectionDelay());
  mPeakMode = settings.peakMode;
  mPreDelay = s.preDelay;
  mGainDelay = s.gainDelay;
  for (RefChannel& c : mChannels) c.Configure(s);
  for (RefDelayLine& l : mPreDelayLines) l.SetTarget(static_cast<int>(std::min(kPreDelayCapacity, s.preDelay)));
  if (mSnapPending) {
    for (RefChannel& c : mChannels) {
      c.mLookaheadLine.SnapToTarget();
      c.mOutputLine.SnapToTarget();
    }
    for (RefDelayLine& l : mPreDelayLines) l.SnapToTarget();
    mSnapPending = false;
  }
}

inline void RefLimiter::ProcessFrame(const double* x, int channelCount)
{
  const int n = std::clamp(channelCount, 2, kMaxChannels);
  double in[kMaxChannels];
  for (int k = 0; k < n; ++k) in[k] = dspmath::SanitizeSample(x[k]);

  double peak = 0.0;
  if (mPeakMode == kLimiterSamplePeak) {
    for (int k = 0; k < n; ++k) peak = std::max(peak, std::fabs(in[k]));
  } else if (mPeakMode == kLimiterTruePeak) {
    for (int k = 0; k < n; ++k) {
      mDetectors[k].ProcessSample(in[k]);
      peak = std::max(peak, mDetectors[k].mPeak);
    }
  }
  mChannels[0].ProcessGain(peak);

  mGainHistory[mGainPos] = mChannels[0].Gain();
  const uint32_t back = mGainPos >= mGainDelay ? mGainPos - mGainDelay : mGainPos + kGainDelayCapacity - mGainDelay;
  const double g = mGainHistory[back];
  if (++mGainPos == kGainDelayCapacity) mGainPos = 0;

  for (int k = 0; k < n; ++k) {
    const double d1 = mChannels[k].mLookaheadLine.Process(in[k]);
    const double d2 = mPreDelayLines[k].Process(d1);
    mOutput[k] = mChannels[k].mOutputLine.Process(d2) * g;
  }
}

inline void RefLimiter::Reset()
{
  for (RefChannel& c : mChannels) c.ResetGain();
  std::fill(std::begin(mGainHistory), std::end(mGainHistory), 1.0);
  ResetDetectors();
}

inline void RefLimiter::ResetDetectors()
{
  for (RefTruePeakDetector& d : mDetectors) d.Clear();
}

inline uint32_t RefLimiter::GetLatency() const
{
  return mChannels[0].Lookahead() + mPreDelay;
}

}  // namespace ref
