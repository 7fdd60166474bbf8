// Reference model: the look-ahead limiter as it was first written, frame by frame: one delay
// line object per channel and stage, each with its own glide and crossfade, a gain computer
// that scans its whole window whenever the held peak leaves it, and the former per-sample
// true-peak detectors. The limiter's frame and block forms must match it bit for bit.
//
// Its own Init and Configure are the former set-up, which the limiter's tests hold against
// the limiter's (lengths, latency, alignment). SetUpAs instead takes the set-up of a
// limiter that PeakLimiter's Init and Configure made, for tests whose subject is the frames.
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

// One channel of the look-ahead limiter: its two delay lines and a gain computer (only
// channel 0's computer is used; its gain applies to every channel).

class RefChannel {
 public:
  // Allocates the peak window, the averaging rings and both delay lines for a look-ahead
  // of maxBlock x maxChannels frames, and resets the gain computer.
  void Init(double sampleRate, uint32_t maxBlock, uint32_t channels, uint32_t maxChannels);

  // Stores the configuration; a new window length or averaging mode restarts the gain
  // computer. windowLength is at most the look-ahead and is rounded down to even.
  void Configure(double inputGainDb, double ceilingDb, double outputLevelDb, double releaseMs,
                 uint32_t releaseMode, uint32_t averagingMode, uint32_t windowLength);

  // Gain computer: next frame's peak in, gain for this frame in mGain.
  void ProcessGain(double peak);

  // Restarts the gain computer (window, rings, hold, reduction) at unity gain.
  void ResetGain();

  // Set up as the limiter's gain computer g is after the limiter's Init and its first
  // Configure with settings s: the look-ahead, the window and both delays' targets as that
  // set-up decided them, the delays at their targets, the gain computer restarted.
  void SetUpAs(const LimiterChannel& g, double sampleRate, const PeakLimiterSettings& s);

  uint32_t Lookahead() const { return mLookahead; }
  uint32_t WindowLength() const { return mN; }
  double Gain() const { return mGain; }

  RefDelayLine mLookaheadLine;
  RefDelayLine mOutputLine;

 private:
  void UpdateParams();
  // The gains and the release from the stored settings and window.
  void UpdateGains();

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
  double mSampleRate = 48000.0;
  uint32_t mChannels = 1;
  uint32_t mMaxChannels = 1;
  double mGout = 1.0, mGin = 1.0, mReleaseCoef = 1.0, mCmax = 1.0, mReleaseFrames = 0.0;
  uint32_t mN = 1;
  uint32_t mNMinus1 = 0;
  uint32_t mAveragingMode = 0;
  double mInputGainDb = 0.0, mCeilingDb = 0.0, mOutputLevelDb = 0.0, mReleaseMs = 0.0;
  uint32_t mReleaseMode = 0;
  double mGain = 1.0;
};

// Reductions this small are dropped, so the release never decays into denormals.
inline constexpr double kReductionFloor = 1e-30;

inline void RefChannel::Init(double sampleRate, uint32_t maxBlock, uint32_t channels, uint32_t maxChannels)
{
  mSampleRate = sampleRate;
  mChannels = channels;
  mMaxChannels = maxChannels;
  mLookahead = std::max<uint32_t>(maxBlock * maxChannels, 2);
  mN = std::max<uint32_t>(std::min(channels, maxChannels), 1);
  mNMinus1 = mN - 1;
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

inline void RefChannel::Configure(double inputGainDb, double ceilingDb, double outputLevelDb, double releaseMs,
                               uint32_t releaseMode, uint32_t averagingMode, uint32_t windowLength)
{
  uint32_t n = std::clamp<uint32_t>(windowLength, 2, mLookahead) & ~1u;
  const bool restart = n != mN || averagingMode != mAveragingMode;
  mN = n;
  mNMinus1 = n - 1;
  mAveragingMode = averagingMode;
  mInputGainDb = inputGainDb;
  mCeilingDb = ceilingDb;
  mOutputLevelDb = outputLevelDb;
  mReleaseMs = releaseMs;
  mReleaseMode = releaseMode;
  UpdateParams();
  if (restart) ResetGain();
}

inline void RefChannel::SetUpAs(const LimiterChannel& g, double sampleRate, const PeakLimiterSettings& s)
{
  mSampleRate = sampleRate;
  mLookahead = g.Lookahead();
  mN = g.WindowLength();
  mNMinus1 = mN - 1;
  mAveragingMode = s.averagingMode;
  mInputGainDb = s.inputGainDb;
  mCeilingDb = s.ceilingDb;
  mOutputLevelDb = s.outputLevelDb;
  mReleaseMs = s.releaseMs;
  mReleaseMode = s.releaseMode;
  mWindow.assign(mLookahead, 0.0);
  mRing1.assign(mLookahead / 2 + 1, 0.0);
  mRing2.assign(mLookahead / 2 + 1, 0.0);
  for (auto [line, target] : {std::pair{&mLookaheadLine, g.LookaheadTarget()}, std::pair{&mOutputLine, g.OutputTarget()}}) {
    line->Init(mLookahead, sampleRate);
    line->SetTarget(target);
    line->SnapToTarget();
  }
  UpdateGains();
  ResetGain();
}

inline void RefChannel::UpdateParams()
{
  mLookaheadLine.SetTarget(static_cast<int>(std::min(mNMinus1, mLookaheadLine.Capacity())));
  mOutputLine.SetTarget(static_cast<int>(std::min(mOutputLine.Capacity(), mLookahead - mNMinus1)));
  UpdateGains();
}

inline void RefChannel::UpdateGains()
{
  mInvN = 1.0 / mN;
  mGin = dspmath::DbToLinear(mInputGainDb);
  mCmax = dspmath::DbToLinear(mCeilingDb);
  mGout = dspmath::DbToLinear(mOutputLevelDb);
  const double ms = std::max(mReleaseMs, 0.001);
  mReleaseFrames = ms * mSampleRate / 1000.0;
  mReleaseCoef = std::pow(2.0, -1.0 / mReleaseFrames);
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

  // Input gain, ceiling and output level in dB; release in ms; release mode; averaging
  // mode (1: moving average); look-ahead mode (4: window of 2 x factor x blocks frames)
  // and factor; peak mode (0 sample peak, 1 true peak, other: no limiting); blocks.
  void Configure(double inputGainDb, double ceilingDb, double outputLevelDb, double reserved1,
                 double releaseMs, uint32_t releaseMode, uint32_t averagingMode, uint32_t lookaheadMode,
                 uint32_t lookaheadFactor, double reserved2, uint32_t peakMode, uint32_t blocks);

  // One sample frame; the limited, delayed samples land in mOutput. Channels 0 and 1 are
  // always processed, channel k > 1 only when channelCount > k.
  void ProcessFrame(const double* x, int channelCount);

  // Set up as `limiter` is after its Init at sampleRate and its first Configure with
  // settings (the meter's limiter after a DSP set-up): every length, target, the pre-delay and
  // the gain delay as the limiter's own set-up decided them, every delay at its target, the
  // detectors set up for the rate; then Reset.
  void SetUpAs(const PeakLimiter& limiter, double sampleRate, const PeakLimiterSettings& settings);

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
  void UpdateLookahead();

  static constexpr uint32_t kPreDelayCapacity = 6;
  static constexpr uint32_t kGainDelayCapacity = 16;

  uint32_t mPreDelay = kPreDelayCapacity;
  RefDelayLine mPreDelayLines[kMaxChannels];
  uint32_t mPeakMode = kLimiterSamplePeak;
  double mSampleRate = 48000.0;
  uint32_t mChannelCount = 1;
  uint32_t mMaxChannels = 1;
  uint32_t mMaxBlock = 122;
  uint32_t mConfiguredWindow = 122;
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
  mChannelCount = std::min(channels, maxChannels);
  mMaxChannels = maxChannels;
  mMaxBlock = maxBlock;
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

inline void RefLimiter::Configure(double inputGainDb, double ceilingDb, double outputLevelDb, double /*reserved1*/,
                            double releaseMs, uint32_t releaseMode, uint32_t averagingMode,
                            uint32_t lookaheadMode, uint32_t lookaheadFactor, double /*reserved2*/,
                            uint32_t peakMode, uint32_t blocks)
{
  uint32_t window = mChannels[0].WindowLength();
  if (lookaheadMode == 4) window = 2 * lookaheadFactor * blocks;
  mConfiguredWindow = window;
  mPeakMode = peakMode;
  mPreDelay = (peakMode == kLimiterSamplePeak || peakMode == kLimiterTruePeak) ? 5 : 0;

  // In true-peak mode the detector reports the stretch around a sample a few frames late;
  // the gain computer's window must still be full before the sample reaches the gain, so
  // a detector with a long delay gets a shorter window within the same latency.
  const uint32_t latency = mChannels[0].Lookahead() + mPreDelay;
  const uint32_t detectionDelay = peakMode == kLimiterTruePeak ? mDetectors[0].DetectionDelay() : 0;
  window = std::min(window, latency + 1 - detectionDelay);

  for (RefChannel& c : mChannels)
    c.Configure(inputGainDb, ceilingDb, outputLevelDb, releaseMs, releaseMode, averagingMode, window);
  UpdateLookahead();
}

inline void RefLimiter::UpdateLookahead()
{
  for (RefDelayLine& l : mPreDelayLines) l.SetTarget(static_cast<int>(std::min(kPreDelayCapacity, mPreDelay)));

  // A sample entering now meets the gain computed (window - 1 + detection delay) frames
  // later, when the window of averaged reductions lies wholly inside the hold of its peak.
  const uint32_t n = mChannels[0].WindowLength();
  const uint32_t detectionDelay = mPeakMode == kLimiterTruePeak ? mDetectors[0].DetectionDelay() : 0;
  const uint32_t alignment = n - 1 + detectionDelay;
  const uint32_t latency = GetLatency();
  mGainDelay = latency > alignment ? std::min(latency - alignment, kGainDelayCapacity - 1) : 0;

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

inline void RefLimiter::SetUpAs(const PeakLimiter& limiter, double sampleRate, const PeakLimiterSettings& settings)
{
  const LimiterChannel& g = limiter.GainComputer();
  mSampleRate = sampleRate;
  mChannelCount = mMaxChannels = 1;
  mMaxBlock = g.Lookahead();
  mConfiguredWindow = g.WindowLength();
  mPeakMode = limiter.PeakMode();
  mPreDelay = limiter.GetLatency() - g.Lookahead();
  mGainDelay = limiter.GetLatency() - limiter.GainAlignment();
  for (RefChannel& c : mChannels) c.SetUpAs(g, sampleRate, settings);
  for (RefTruePeakDetector& d : mDetectors) d.Init(sampleRate);
  for (RefDelayLine& l : mPreDelayLines) {
    l.Init(kPreDelayCapacity, sampleRate);
    l.SetTarget(static_cast<int>(std::min(kPreDelayCapacity, mPreDelay)));
    l.SnapToTarget();
  }
  mGainPos = 0;
  mSnapPending = false;
  Reset();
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
