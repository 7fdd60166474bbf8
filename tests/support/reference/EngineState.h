// Bit-for-bit comparison of two engines' states: every result and every piece of state the
// results grow from (window rings and sums, integrator trees, range histograms, dialogue
// gate ring, delay lines and detector state, sliding peak bins, meters, true-peak rings).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "dsp/LoudnessEngine.h"
#include "tests/support/reference/IsaParam.h"
#include "tests/support/reference/RefEngine.h"

namespace ref {

// Collects only the first mismatch: once mFirst holds text, every later check returns without
// comparing, so the order of the calls decides what a failing test reports. Checks can therefore
// run on after a failure without burying its earliest sign.
class StateDiff {
 public:
  // Compares bits, not values: 0.0 against -0.0 is a difference, while two NaNs with the same
  // payload are equal, which a plain == would decide the other way round.
  void Double(const char* what, double a, double b) {
    if (!mFirst.empty() || SameBits(a, b)) return;
    mFirst = std::string(what) + ": " + Text(a) + " vs " + Text(b);
  }
  void Int(const char* what, long long a, long long b) {
    if (!mFirst.empty() || a == b) return;
    mFirst = std::string(what) + ": " + std::to_string(a) + " vs " + std::to_string(b);
  }
  // The n == 0 test comes before memcmp because an empty vector's data() may be null. The message
  // gives no offset, and padding bytes would count too, so pass plain arrays of numbers.
  void Bytes(const char* what, const void* a, const void* b, size_t n) {
    if (!mFirst.empty() || n == 0 || std::memcmp(a, b, n) == 0) return;
    mFirst = std::string(what) + " differs";
  }
  // Compares elements as raw bytes, so T must be a type whose bytes are its value; an element
  // holding a pointer would be compared by address.
  template <class T>
  void Vector(const char* what, const std::vector<T>& a, const std::vector<T>& b) {
    // A size mismatch is recorded first and the contents are then left alone, since memcmp over
    // the longer length would read past the shorter vector. Sizes 4800 and 4410 under the name
    // "momentary ring" give "momentary ring size: 4800 vs 4410".
    Int((std::string(what) + " size").c_str(), static_cast<long long>(a.size()), static_cast<long long>(b.size()));
    if (a.size() == b.size()) Bytes(what, a.data(), b.data(), sizeof(T) * a.size());
  }
  // A check of the caller's own that failed, in words (kept when it is the first).
  void Fail(const std::string& what) {
    if (mFirst.empty()) mFirst = what;
  }
  testing::AssertionResult Result() const {
    if (mFirst.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << mFirst;
  }

  // Seventeen significant digits tell any two different finite doubles apart, so a last-bit
  // difference shows in the message: 0.1 prints as 0.10000000000000001. NaNs that differ only in
  // payload can still print alike.
  static std::string Text(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
  }

 private:
  // Empty means no difference so far; it serves as both the flag and the message.
  std::string mFirst;
};

// The ring and index come before the sum and means computed from them, so a wrong stored power is
// reported as such and not as a wrong mean.
inline void CompareWindow(StateDiff& d, const char* name, const LoudnessWindow& a, const LoudnessWindow& b) {
  const std::string n = name;
  d.Vector((n + " ring").c_str(), a.mBuffer, b.mBuffer);
  d.Int((n + " index").c_str(), a.mIndex, b.mIndex);
  d.Double((n + " sum").c_str(), a.mSum, b.mSum);
  d.Double((n + " outgoing").c_str(), a.mOutgoing, b.mOutgoing);
  d.Double((n + " mean").c_str(), a.mMeanPower, b.mMeanPower);
  d.Double((n + " max").c_str(), a.mMaxPower, b.mMaxPower);
  d.Int((n + " full").c_str(), a.mFull, b.mFull);
  d.Int((n + " hop done").c_str(), a.mHopDone, b.mHopDone);
  d.Int((n + " valid").c_str(), a.mValid, b.mValid);
  d.Int((n + " hop counter").c_str(), a.mHopCounter, b.mHopCounter);
}

inline void CompareRange(StateDiff& d, const char* name, const LoudnessRangeStats& a, const LoudnessRangeStats& b) {
  const std::string n = name;
  d.Bytes((n + " histogram").c_str(), a.mHistogram, b.mHistogram, sizeof a.mHistogram);
  d.Int((n + " blocks").c_str(), a.mBlockCount, b.mBlockCount);
  d.Int((n + " full").c_str(), a.mFull, b.mFull);
  d.Double((n + " LRA").c_str(), a.mRangeLU, b.mRangeLU);
  d.Double((n + " power sum").c_str(), a.mPowerSum, b.mPowerSum);
  d.Double((n + " mean level").c_str(), a.mMeanLevel, b.mMeanLevel);
  d.Double((n + " threshold").c_str(), a.mRelativeThreshold, b.mRelativeThreshold);
  d.Double((n + " low").c_str(), a.mLowLevel, b.mLowLevel);
  d.Double((n + " high").c_str(), a.mHighLevel, b.mHighLevel);
}

// The two detector types differ, so the fields are paired by hand; a field added to one needs its
// partner here.
inline void CompareDetector(StateDiff& d, int c, const TruePeakDetector& a, const RefTruePeakDetector& b) {
  const std::string n = "true peak " + std::to_string(c);
  d.Double((n + " peak").c_str(), a.mPeak, b.mPeak);
  d.Double((n + " hold").c_str(), a.mPeakHold, b.mPeakHold);
  d.Double((n + " hold out").c_str(), a.mPeakHoldOut, b.mPeakHoldOut);
  d.Int((n + " write position").c_str(), a.WritePos(), b.mWritePos);
  // The byte count is that of the reference's history, so RawHistory must point to at least as
  // many bytes in the same layout.
  d.Bytes((n + " history").c_str(), a.RawHistory(), b.mHistory, sizeof b.mHistory);
}

// The states of `a` (fed through the engine) and of the reference model `r`. With
// measurementOnly, what that mode does not keep (meters, sliding maximum, PSR) is left out.
inline testing::AssertionResult SameEngineState(const LoudnessEngine& a, RefEngine& r, bool measurementOnly) {
  // The parameter r is not const because Engine() and Detector() are non-const members; nothing
  // here changes the model.
  const LoudnessEngine& b = r.Engine();
  StateDiff d;
  d.Double("frame peak", a.mFramePeak, b.mFramePeak);
  d.Double("frame peak max", a.mFramePeakMax, b.mFramePeakMax);
  d.Double("frame peak max out", a.mFramePeakMaxOut, b.mFramePeakMaxOut);
  // PLR is checked before the integrator it is derived from, so an integrator fault that reaches
  // PLR is reported as "PLR".
  d.Double("PLR", a.mPLR, b.mPLR);
  d.Int("dialogue present", a.mDialogPresent, b.mDialogPresent);
  CompareWindow(d, "momentary", a.mMomentary, b.mMomentary);
  CompareWindow(d, "short-term", a.mShortTerm, b.mShortTerm);
  d.Vector("dialogue input", a.mDialogInput.mSamples, b.mDialogInput.mSamples);
  d.Int("dialogue input index", a.mDialogInput.mIndex, b.mDialogInput.mIndex);
  d.Int("dialogue input ready", a.mDialogInput.mBlockReady, b.mDialogInput.mBlockReady);
  d.Double("integrator sum", a.mIntegrator.mSum, b.mIntegrator.mSum);
  d.Double("integrator abs-gated", a.mIntegrator.mAbsGatedLoudness, b.mIntegrator.mAbsGatedLoudness);
  d.Int("integrator blocks", a.mIntegrator.mBlockCount, b.mIntegrator.mBlockCount);
  d.Double("integrated", a.mIntegrator.mIntegrated, b.mIntegrator.mIntegrated);
  // Equal integrated values do not prove equal trees: a difference here may surface only after
  // later blocks.
  d.Vector("integrator count tree", a.mIntegrator.CountTree(), b.mIntegrator.CountTree());
  d.Vector("integrator power tree", a.mIntegrator.PowerTree(), b.mIntegrator.PowerTree());
  const DialogGate& ga = a.mDialogGate;
  const DialogGate& gb = b.mDialogGate;
  d.Double("gate power sum", ga.mPowerSum, gb.mPowerSum);
  d.Int("gate position", ga.mBlockPos, gb.mBlockPos);
  d.Int("gate full", ga.mFull, gb.mFull);
  d.Double("gated power", ga.mGatedPower, gb.mGatedPower);
  d.Int("gate blocks seen", ga.mBlocksSeen, gb.mBlocksSeen);
  d.Int("gate speech blocks", ga.mSpeechBlocks, gb.mSpeechBlocks);
  if (ga.mBlocks && gb.mBlocks) {
    // Only slots already written are compared: all mCapacity once the ring has wrapped, otherwise
    // those below mBlockPos. With position 3 and not full, that is 3 doubles, 24 bytes. Differing
    // positions or full flags were recorded above, so Bytes then returns before using this count
    // on the other ring.
    const int stored = ga.mFull ? ga.mCapacity : ga.mBlockPos;
    d.Bytes("gate ring", ga.mBlocks, gb.mBlocks, sizeof(double) * static_cast<size_t>(stored > 0 ? stored : 0));
  }
  // The tuples hold pointers, so the delay lines are not copied. All three checks on a line share
  // its name, so the message does not say whether length or position differed.
  for (const auto& [name, x, y] : {std::tuple{"gate momentary delay", &ga.mMomentaryDelay, &gb.mMomentaryDelay},
                                   std::tuple{"gate short-term delay", &ga.mShortTermDelay, &gb.mShortTermDelay}}) {
    d.Bytes(name, x->mData, y->mData, sizeof x->mData);
    d.Int(name, x->mLength, y->mLength);
    d.Int(name, x->mPos, y->mPos);
  }
  // The detector state is compared as an opaque block; equal sizes are required so that memcmp
  // stays inside both.
  if (ga.mDetectorState && gb.mDetectorState && ga.DetectorStateSize() == gb.DetectorStateSize())
    d.Bytes("speech detector state", ga.mDetectorState, gb.mDetectorState, ga.DetectorStateSize());
  CompareRange(d, "range", a.mRange, b.mRange);
  CompareRange(d, "dialogue range", a.mDialogRange, b.mDialogRange);
  // The reference side comes from r.Detector(c), not b.mTruePeak, because RefEngine steps its own
  // detectors. Disabled slots are included: the model never steps them, so an engine that did
  // would show up here.
  for (int c = 0; c < kMaxChannels; ++c) CompareDetector(d, c, a.mTruePeak[c], r.Detector(c));
  // RefEngine has no such mode and updates these fields regardless, so comparing them with an
  // engine that skips them would report false differences.
  if (!measurementOnly) {
    d.Double("PSR", a.mPSR, b.mPSR);
    d.Double("PSR min", a.mPSRMin, b.mPSRMin);
    d.Double("PSR follower", a.mPsrFollower, b.mPsrFollower);
    d.Bytes("sliding bins", a.mSlidingPeak.mBins, b.mSlidingPeak.mBins, sizeof a.mSlidingPeak.mBins);
    d.Vector("sliding ring", a.mSlidingPeak.mRingBins, b.mSlidingPeak.mRingBins);
    d.Double("sliding current max", a.mSlidingPeak.mCurrentMax, b.mSlidingPeak.mCurrentMax);
    d.Int("sliding full", a.mSlidingPeak.mFull, b.mSlidingPeak.mFull);
    d.Int("sliding position", a.mSlidingPeak.mPosition, b.mSlidingPeak.mPosition);
    // The meter names carry no channel number, so a failure does not tell which slot differed.
    for (int c = 0; c < kMaxChannels; ++c) {
      const PeakBallistics& p = a.mPeakMeters[c];
      const PeakBallistics& q = b.mPeakMeters[c];
      d.Double("meter level", p.mLevel, q.mLevel);
      d.Double("meter level max", p.mLevelMax, q.mLevelMax);
      d.Double("meter held", p.mHeld, q.mHeld);
      d.Double("meter peak max", p.mPeakMax, q.mPeakMax);
      d.Int("meter hold counter", p.mHoldCounter, q.mHoldCounter);
      d.Int("meter hold state", p.mHoldState, q.mHoldState);
    }
  }
  return d.Result();
}

}  // namespace ref
