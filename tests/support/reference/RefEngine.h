// Reference model: the loudness engine's per-frame path as it was first written, run on a
// LoudnessEngine's fields (its set-up, reset, clearing after a record, integrator, range
// statistics and dialogue gate are the engine's own). Every frame visits the ten channel slots, steps the true-peak
// detectors of the reference model one sample at a time, takes the sliding peak level
// through the logarithm and pushes the windows frame by frame. Tests run it beside an engine
// fed through the block path and compare every field bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/ChannelRouting.h"
#include "dsp/LoudnessEngine.h"
#include "dsp/LoudnessLevels.h"
#include "tests/support/reference/IsaParam.h"
#include "tests/support/reference/RefPeakBallistics.h"
#include "tests/support/reference/RefTruePeakDetector.h"

namespace ref {

class RefEngine {
 public:
  // `e` must be initialised; the detectors follow its rate.
  explicit RefEngine(LoudnessEngine& e) : mE(e) {
    for (RefTruePeakDetector& d : mTruePeak) d.Init(e.SampleRate());
  }

  LoudnessEngine& Engine() { return mE; }
  RefTruePeakDetector& Detector(int c) { return mTruePeak[c]; }

  // LoudnessEngine::Reset with the reference detectors cleared too.
  void Reset() {
    mE.Reset();
    for (RefTruePeakDetector& d : mTruePeak) d.Clear();
  }

  // What the history tick clears after a record: the engine's own clearing, and the same
  // maximum of the reference detectors.
  void ClearSinceTick() {
    mE.ClearPeaksSinceTick();
    for (RefTruePeakDetector& d : mTruePeak) d.mPeakHoldOut = 0.0;
  }

  // One frame: the peaks of s, then the loudness of w.
  void Frame(const double s[kMaxChannels], const double w[kMaxChannels], const ChannelConfigRow* row,
             int truePeakMode, bool measuring, double dialogSample) {
    ProcessPeaks(s, row, truePeakMode);
    ProcessFrame(w, row, truePeakMode, measuring, dialogSample);
  }

  void ProcessPeaks(const double s[kMaxChannels], const ChannelConfigRow* row, int truePeakMode) {
    LoudnessEngine& e = mE;
    // A non-finite sample is no peak.
    auto magnitude = [&](int i) { return std::isfinite(s[i]) ? std::fabs(s[i]) : 0.0; };
    double framePeak = 0.0;
    for (int i = 0; i < kMaxChannels; ++i) {
      if (!Enabled(row, i)) continue;
      const double a = magnitude(i);
      if (a > framePeak) framePeak = a;
    }
    double frameLevelAmplitude = framePeak;
    if (truePeakMode != 0) {
      for (int i = 0; i < kMaxChannels; ++i) {
        if (Enabled(row, i)) mTruePeak[i].ProcessSample(s[i]);
      }
      double tp = 0.0;
      for (const RefTruePeakDetector& d : mTruePeak) {
        if (d.mPeak > tp) tp = d.mPeak;
      }
      frameLevelAmplitude = tp;
    }
    e.mFramePeak = framePeak;
    if (framePeak > e.mFramePeakMax) e.mFramePeakMax = framePeak;
    if (framePeak > e.mFramePeakMaxOut) e.mFramePeakMaxOut = framePeak;
    e.mSlidingPeak.Update(kv::AmplitudeLevel(frameLevelAmplitude));
    for (int i = 0; i < kMaxChannels; ++i) {
      if (!Enabled(row, i)) continue;
      RefStep(e.mPeakMeters[i], truePeakMode != 0 ? mTruePeak[i].mPeak : magnitude(i));
    }
  }

  void ProcessFrame(const double w[kMaxChannels], const ChannelConfigRow* row, int truePeakMode, bool measuring,
                    double dialogSample) {
    LoudnessEngine& e = mE;
    if (!measuring || e.mGateMode > kGateDialog) return;
    double p = 0.0;
    for (int i = 0; i < kMaxChannels; ++i) {
      if (Enabled(row, i)) p += w[i] * w[i];
    }
    Push(e.mMomentary, p);
    Push(e.mShortTerm, p);
    const bool dialog = e.mGateMode == kGateDialog;
    if (dialog) PushDialog(e.mDialogInput, dialogSample);
    const bool momentaryBlock = e.mMomentary.mHopDone && e.mMomentary.mFull;
    if (momentaryBlock) e.mIntegrator.AddBlock(e.mMomentary.mMeanPower);
    if (dialog && e.mDialogInput.mBlockReady) {
      const int speech = e.mDialogGate.ProcessBlock(e.mMomentary.mMeanPower, e.mDialogInput.mSamples.data());
      const double x = e.mDialogGate.DelayShortTerm(e.mShortTerm.mMeanPower);
      if (speech) {
        e.mDialogPresent = 1;
        e.mDialogRange.AddBlock(x);
      } else {
        e.mDialogPresent = 0;
      }
    }
    if (e.mShortTerm.mFull && e.mShortTerm.mHopDone) e.mRange.AddBlock(e.mShortTerm.mMeanPower);
    if (dialog) {
      if (e.mMomentary.mFull && e.mDialogGate.HoldsBlock())
        UpdatePLR(kv::RoundToTenth(kv::PowerLoudness(e.mDialogGate.mGatedPower)), truePeakMode);
    } else if (momentaryBlock) {
      UpdatePLR(kv::RoundToTenth(e.mIntegrator.mIntegrated), truePeakMode);
    }
    if (e.mShortTerm.mHopDone) UpdatePSR();
  }

 private:
  static bool Enabled(const ChannelConfigRow* row, int i) { return row != nullptr && row->channelEnabled[i]; }

  static void Push(LoudnessWindow& w, double p) {
    w.mSum += p;
    w.mOutgoing = w.mBuffer[static_cast<size_t>(w.mIndex)];
    w.mBuffer[static_cast<size_t>(w.mIndex)] = p;
    if (++w.mIndex >= w.mLength) {
      w.mIndex = 0;
      w.mFull = 1;
    }
    w.mHopDone = 0;
    if (++w.mHopCounter >= w.mHopLength) {
      w.mHopCounter = 0;
      w.mHopDone = 1;
    }
    if (w.mFull) {
      const double s = w.mSum - w.mOutgoing;
      w.mSum = s > 0.0 ? s : 0.0;
      if (w.mHopDone) {
        w.mMeanPower = w.mSum / w.mLength;
        if (w.mMeanPower > w.mMaxPower) w.mMaxPower = w.mMeanPower;
        w.mValid = 1;
      }
    } else if (w.mHopDone) {
      w.mMeanPower = w.mSum / w.mLength;
      w.mMaxPower = w.mMeanPower;
      w.mValid = 1;
    }
  }

  static void PushDialog(DialogInputRing& r, double x) {
    const double limited = x > -3.0e38 ? (x < 3.0e38 ? x : 3.0e38) : (x <= -3.0e38 ? -3.0e38 : 0.0);
    r.mSamples[static_cast<size_t>(r.mIndex)] = static_cast<float>(limited);
    if (++r.mIndex >= r.mLength) {
      r.mIndex = 0;
      r.mBlockReady = 1;
    } else {
      r.mBlockReady = 0;
    }
  }

  double LargestTruePeakHold() const {
    double m = 0.0;
    for (const RefTruePeakDetector& d : mTruePeak) {
      if (d.mPeakHold > m) m = d.mPeakHold;
    }
    return m;
  }

  void UpdatePLR(double integratedLufs, int truePeakMode) {
    const double peak = truePeakMode != 0 ? LargestTruePeakHold() : mE.mFramePeakMax;
    const double peakLevel = kv::RoundToTenth(kv::AmplitudeLevel(peak));
    if (integratedLufs < -141.0) {
      mE.mPLR = 0.0;
    } else {
      const double d = peakLevel - integratedLufs;
      mE.mPLR = d > 0.0 ? d : 0.0;
    }
  }

  void FollowSlidingPeak() {
    const double m = mE.mSlidingPeak.Read();
    const double a = m > kv::kSilenceLevel ? std::exp(0.11512925464970228 * m) : 0.0;
    mE.mPsrFollower = a + (mE.mPsrFollower - a) * (a > mE.mPsrFollower ? mE.mPsrCoefUp : mE.mPsrCoefDown);
  }

  void UpdatePSR() {
    LoudnessEngine& e = mE;
    const double s = kv::PowerLoudness(e.mShortTerm.mMeanPower);
    FollowSlidingPeak();
    double r;
    if (std::fabs(e.mPsrFollower) > kv::kAmplitudeFloor) {
      FollowSlidingPeak();
      r = kv::kAmplitudeDbPerLn * std::log(std::fabs(e.mPsrFollower)) - s;
    } else {
      r = kv::kSilenceLevel - s;
    }
    const double psr = r - kv::kLoudnessOffset;
    e.mPSR = psr > 0.0 ? psr : 0.0;
    if (e.mShortTerm.IsFull()) {
      if (e.mPSR < e.mPSRMin) e.mPSRMin = e.mPSR;
    } else {
      e.mPSRMin = e.mPSR;
    }
  }

  LoudnessEngine& mE;
  RefTruePeakDetector mTruePeak[kMaxChannels];
};

}  // namespace ref
