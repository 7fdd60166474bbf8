/*
 * Delays each channel by a length that glides to its target, and replaces the glide's arithmetic
 * with a recorded gain loop once it has come to rest. StepShared advances the one state of the
 * channels that run together, while ProcessOwn runs a channel that dropped out, with its own state
 * and write position. The shared state stands still while the loop plays, so SetTarget,
 * SnapToTarget and the drop-out in BeginShared call LeaveTable before they touch it.
 */
#include "dsp/LimiterDelayLine.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "dsp/DspMath.h"

void LimiterDelayLine::Init(uint32_t capacity, double sampleRate)
{
  mCapacity = std::max<uint32_t>(capacity, 1);
  mBuffer.assign(static_cast<size_t>(mCapacity) * kStride, 0.0);
  Glide g;
  // Glides and crossfades take 0.2 s.
  const int glide = std::max(1, static_cast<int>(0.2 * sampleRate));
  g.fadeLengthConfigured = glide;
  g.coef = std::exp(-2.0 * dspmath::kPi / glide);
  g.oneMinusCoef = 1.0 - g.coef;
  g.target = std::min<int>(mShared.target, static_cast<int>(mCapacity));
  mShared = g;
  mMode = kStepping;
  mPhase = mPeriod = 0;
  // A loop is two segments of at most mCapacity frames each, so the longest one fits; a settled
  // delay of 480 takes 960 entries.
  mTableGainA.assign(2 * static_cast<size_t>(mCapacity) + 2, 0.0);
  mTableGainB.assign(2 * static_cast<size_t>(mCapacity) + 2, 0.0);
  mSharedWritePos = 0;
  mSharedCount = kMaxChannels;
  for (int k = 0; k < kMaxChannels; ++k) {
    mOwn[k] = g;
    mOwnWritePos[k] = 0;
  }
}

void LimiterDelayLine::SetTarget(int frames)
{
  const int t = std::clamp(frames, 0, static_cast<int>(mCapacity));
  // Every glide has the same target; an unchanged one leaves the loop as it is.
  if (t == mShared.target) return;
  // Must come before the target changes: it rebuilds mShared from mLoopStart, which still holds
  // the old target.
  LeaveTable();
  mShared.target = t;
  for (Glide& g : mOwn) g.target = t;
}

void LimiterDelayLine::SnapToTarget()
{
  auto snap = [](Glide& g) {
    g.smoothed = g.target;
    const int d = std::max(g.target, 1);
    g.delayA = g.delayB = d;
    g.gainA = 0.0;
    g.gainB = 1.0;
    g.incA = g.incB = 0.0;
    g.segmentCounter = 0;
  };
  LeaveTable();
  snap(mShared);
  for (Glide& g : mOwn) snap(g);
}

double LimiterDelayLine::ProcessOwn(int k, double x)
{
  Glide& g = mOwn[k];
  Taps t;
  g.Step(t);
  uint32_t& w = mOwnWritePos[k];
  // Both taps are read before x is stored, since a delay equal to the capacity reads the very row
  // that x replaces.
  const double a = mBuffer[Index(w, t.delayA) * kStride + k];
  const double b = mBuffer[Index(w, t.delayB) * kStride + k];
  mBuffer[w * kStride + k] = x;
  if (++w == mCapacity) w = 0;
  return a * t.gainA + b * t.gainB;
}

void LimiterDelayLine::StepShared(Taps& t)
{
  const double before = mShared.smoothed;
  mShared.Step(t);
  // Compared bit for bit, because the loop repeats exactly only if a further step leaves the
  // smoothed value unchanged.
  const bool still = std::bit_cast<uint64_t>(mShared.smoothed) == std::bit_cast<uint64_t>(before);
  if (mMode == kRecording) {
    if (!still || t.delayA != t.delayB || t.delayA != mShared.segmentLength) {
      mMode = kStepping;
      return;
    }
    if (mPhase == 0) mPeriod = 2 * mShared.segmentLength;
    mTableGainA[mPhase] = t.gainA;
    mTableGainB[mPhase] = t.gainB;
    if (++mPhase < mPeriod) return;
    if (SameState(mShared, mLoopStart)) {
      mMode = kTable;
      mTableDelay = t.delayA;
      mPhase = 0;
      return;
    }
    // Falls through to the test below, which can start a new recording on this same frame.
    mMode = kStepping;
  }
  // A loop starts with the segment that hands over to tap B.
  if (still && mShared.segmentCounter == 0 && mShared.toggle == 0) {
    mMode = kRecording;
    mLoopStart = mShared;
    mPhase = 0;
  }
}

void LimiterDelayLine::LeaveTable()
{
  if (mMode == kRecording) mMode = kStepping;
  if (mMode != kTable) return;
  mShared = mLoopStart;
  Taps t;
  // A whole loop ends in the state it began with, so replaying mPhase steps, fewer than one
  // period, is enough.
  for (int i = 0; i < mPhase; ++i) mShared.Step(t);
  mMode = kStepping;
}

bool LimiterDelayLine::SameState(const Glide& a, const Glide& b)
{
  auto same = [](double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); };
  return same(a.smoothed, b.smoothed) && same(a.coef, b.coef) && same(a.oneMinusCoef, b.oneMinusCoef) &&
         same(a.gainA, b.gainA) && same(a.gainB, b.gainB) && same(a.incA, b.incA) && same(a.incB, b.incB) &&
         a.target == b.target && a.fadeLengthConfigured == b.fadeLengthConfigured && a.toggle == b.toggle &&
         a.segmentCounter == b.segmentCounter && a.segmentLength == b.segmentLength && a.delayA == b.delayA &&
         a.delayB == b.delayB && a.lastFade == b.lastFade && same(a.lastStep, b.lastStep);
}

int LimiterDelayLine::CurrentDelay() const
{
  const Glide& g = mSharedCount > 0 ? mShared : mOwn[0];
  int d = static_cast<int>(g.smoothed);
  if (std::abs(d - g.target) <= 1) d = g.target;
  return std::max(d, 1);
}
