#include "dsp/LoudnessEngine.h"

#include <cmath>

#include "dsp/LoudnessLevels.h"

namespace {

struct Gates {
  double absolute;
  double relative;
};

Gates GatesOf(int gateMode) {
  switch (gateMode) {
    case kGateG8: return {-70.0, -8.0};
    case kGateG10: return {-70.0, -10.0};
    case kGateDialog: return {-70.0, -10.0};
    default: return {-144.0, -144.0};
  }
}

}  // namespace

LoudnessEngine::LoudnessEngine() = default;

void LoudnessEngine::Init(double sampleRate, double shortTermMs, double momentaryMs, int gateMode) {
  mSampleRate = sampleRate;
  mGateMode = static_cast<uint32_t>(gateMode);
  const Gates g = GatesOf(gateMode);
  mAbsoluteGate = g.absolute;
  mRelativeGate = g.relative;

  mMomentary.Init(momentaryMs, sampleRate);
  mMomentaryMs = mMomentary.WindowMs();
  mShortTerm.Init(shortTermMs, sampleRate);
  mShortTermMs = mShortTerm.WindowMs();

  mDialogInput.Init(sampleRate);
  mIntegrator.Init(mAbsoluteGate, mRelativeGate);
  // The dialogue gate is fed only in dialogue gating; in the other modes it holds no
  // buffers (its readings stay at their reset values either way).
  mDialogGate.Init(mGateMode == kGateDialog ? kDialogBlocks : 0, sampleRate, mDialogInput.mLength);
  mRange.Init(mRangeAbsoluteGate, mRangeRelativeGate, mRangeLowPercentile, mRangeHighPercentile);
  mDialogRange.Init(mRangeAbsoluteGate, -144.0, mRangeLowPercentile, mRangeHighPercentile);
  mPLR = kv::kSilenceLevel;

  mSlidingPeak.Init(mShortTermMs, sampleRate);
  const double coef = sampleRate > 0.0 ? std::pow(10.0, -1.0 / (0.001 * sampleRate)) : 0.0;
  mPsrCoefUp = coef;
  mPsrCoefDown = coef;
  mPsrFollower = 0.0;

  for (TruePeakDetector& d : mTruePeak) d.Init(sampleRate);
  for (PeakBallistics& m : mPeakMeters) m.Setup(sampleRate);

  Reset();
}

void LoudnessEngine::Reset() {
  mFramePeak = 0.0;
  mFramePeakMax = 0.0;
  mFramePeakMaxOut = 0.0;
  mMomentary.Clear();
  mShortTerm.Clear();
  mDialogInput.Clear();
  mIntegrator.Clear();
  mDialogGate.Reset();
  mRange.Clear();
  mDialogRange.Clear();
  mPLR = kv::kSilenceLevel;
  mPSR = 0.0;
  mPSRMin = 0.0;
  mDialogPresent = 0;
  mPsrFollower = 0.0;
  mSlidingPeak.Clear();
  for (TruePeakDetector& d : mTruePeak) d.Clear();
  for (PeakBallistics& m : mPeakMeters) m.Clear();
}

void LoudnessEngine::ProcessPeaks(const double s[kMaxChannels], const ChannelConfigRow* row,
                                  int truePeakMode) {
  ProcessPeaks(s, ChannelList::Of(row), truePeakMode);
}

void LoudnessEngine::ProcessPeaks(const double s[kMaxChannels], const ChannelList& channels,
                                  int truePeakMode) {
  // Each channel's detector and meter depend on that channel alone, so one pass per channel
  // does the frame peak, the true peak and the meter step.
  double framePeak = 0.0;
  double frameLevelAmplitude;
  if (truePeakMode != 0) {
    for (int n = 0; n < channels.count; ++n) {
      const int i = channels.index[n];
      const double a = std::fabs(s[i]);
      if (a > framePeak) framePeak = a;
      TruePeakDetector& d = mTruePeak[i];
      d.ProcessSample(s[i]);
      mPeakMeters[i].Step(d.mPeak);
    }
    // Every detector takes part: one of a channel no longer measured keeps its last peak.
    double tp = 0.0;
    for (const TruePeakDetector& d : mTruePeak) {
      if (d.mPeak > tp) tp = d.mPeak;
    }
    frameLevelAmplitude = tp;
  } else {
    for (int n = 0; n < channels.count; ++n) {
      const int i = channels.index[n];
      const double a = std::fabs(s[i]);
      if (a > framePeak) framePeak = a;
      mPeakMeters[i].Step(a);
    }
    frameLevelAmplitude = framePeak;
  }
  mFramePeak = framePeak;
  if (framePeak > mFramePeakMax) mFramePeakMax = framePeak;
  if (framePeak > mFramePeakMaxOut) mFramePeakMaxOut = framePeak;
  mSlidingPeak.UpdateAmplitude(frameLevelAmplitude);
}

double LoudnessEngine::LargestTruePeakHold() const {
  double m = 0.0;
  for (const TruePeakDetector& d : mTruePeak) {
    if (d.mPeakHold > m) m = d.mPeakHold;
  }
  return m;
}

double LoudnessEngine::LargestTruePeakHoldOut() const {
  double m = 0.0;
  for (const TruePeakDetector& d : mTruePeak) {
    if (d.mPeakHoldOut > m) m = d.mPeakHoldOut;
  }
  return m;
}

double LoudnessEngine::DialogLoudness() const { return kv::PowerLoudness(mDialogGate.mGatedPower); }

void LoudnessEngine::UpdatePLR(double integratedLufs, int truePeakMode) {
  const double peak = truePeakMode != 0 ? LargestTruePeakHold() : mFramePeakMax;
  const double peakLevel = kv::RoundToTenth(kv::AmplitudeLevel(peak));
  if (integratedLufs < -141.0) {
    mPLR = 0.0;
  } else {
    const double d = peakLevel - integratedLufs;
    mPLR = d > 0.0 ? d : 0.0;
  }
}

void LoudnessEngine::FollowSlidingPeak() {
  const double m = mSlidingPeak.Read();
  const double a = kv::DbToGain(m);
  mPsrFollower = a + (mPsrFollower - a) * (a > mPsrFollower ? mPsrCoefUp : mPsrCoefDown);
}

void LoudnessEngine::UpdatePSR() {
  const double s = kv::PowerLoudness(mShortTerm.mMeanPower);
  FollowSlidingPeak();
  double r;
  if (std::fabs(mPsrFollower) > kv::kAmplitudeFloor) {
    // A follower that holds a level takes a second step in the same hop. It is stepped per
    // short-term hop, not per frame, so its per-sample coefficients make it slow; the second
    // step (towards the same sliding maximum, which cannot change in between) makes it close
    // in on a changing peak faster. The PSR shown, stored in the history and exported is
    // defined with both steps, so changing this changes every PSR value.
    FollowSlidingPeak();
    r = kv::kAmplitudeDbPerLn * std::log(std::fabs(mPsrFollower)) - s;
  } else {
    r = kv::kSilenceLevel - s;
  }
  const double psr = r - kv::kLoudnessOffset;
  mPSR = psr > 0.0 ? psr : 0.0;
  if (mShortTerm.IsFull()) {
    if (mPSR < mPSRMin) mPSRMin = mPSR;
  } else {
    mPSRMin = mPSR;
  }
}

void LoudnessEngine::ProcessFrame(const double w[kMaxChannels], const ChannelConfigRow* row,
                                  int truePeakMode, bool measuring, double dialogSample) {
  if (!measuring || mGateMode > kGateDialog) return;
  ProcessFrame(w, ChannelList::Of(row), truePeakMode, measuring, dialogSample);
}

void LoudnessEngine::ProcessFrame(const double w[kMaxChannels], const ChannelList& channels,
                                  int truePeakMode, bool measuring, double dialogSample) {
  if (!measuring || mGateMode > kGateDialog) return;

  double p = 0.0;
  for (int n = 0; n < channels.count; ++n) {
    const double v = w[channels.index[n]];
    p += v * v;
  }

  mMomentary.Push(p);
  mShortTerm.Push(p);
  const bool dialog = mGateMode == kGateDialog;
  if (dialog) mDialogInput.Push(dialogSample);

  // Only complete windows are gating blocks: the partial means before the momentary window
  // first fills (which count the unfilled part as silence) stay out of the integrator.
  const bool momentaryBlock = mMomentary.mHopDone && mMomentary.mFull;
  if (momentaryBlock) mIntegrator.AddBlock(mMomentary.mMeanPower);

  if (dialog && mDialogInput.mBlockReady) {
    const int speech = mDialogGate.ProcessBlock(mMomentary.mMeanPower, mDialogInput.mSamples.data());
    const double x = mDialogGate.DelayShortTerm(mShortTerm.mMeanPower);
    if (speech) {
      mDialogPresent = 1;
      mDialogRange.AddBlock(x);
    } else {
      mDialogPresent = 0;
    }
  }

  if (mShortTerm.mFull && mShortTerm.mHopDone) mRange.AddBlock(mShortTerm.mMeanPower);

  if (dialog) {
    if (mMomentary.mFull && mDialogGate.HoldsBlock()) UpdatePLR(kv::RoundToTenth(DialogLoudness()), truePeakMode);
  } else if (momentaryBlock) {
    UpdatePLR(kv::RoundToTenth(mIntegrator.mIntegrated), truePeakMode);
  }

  if (mShortTerm.mHopDone) UpdatePSR();
}
