/*
 * Turns channel samples into peak, loudness, range, PLR and PSR figures by cutting the input into
 * stretches and passing each through PeaksStretch and then LoudnessStretch. The per-frame calls
 * take the same path with a stretch of one frame. Squared weighted samples are summed into frame
 * powers for the momentary and short-term windows, whose completed hops feed the integrator and
 * the programme range and trigger PSR. Peaks go first because PLR and PSR compare them with the
 * loudness of the same frames. All steps share the member working buffers, so calls on one engine
 * must not overlap.
 */
#include "dsp/LoudnessEngine.h"

#include "dsp/DspMath.h"

#include <cmath>

#include "dsp/LoudnessLevels.h"
#include "dsp/simd/Kernels.h"

namespace {

struct Gates {
  double absolute;
  double relative;
};

// Dialogue gating gets the same pair as kGateG10, because the programme integrator keeps running
// beside the dialogue gate. A mode not listed gets -144 for both, far below the -70 of the gated
// modes.
Gates GatesOf(int gateMode) {
  switch (gateMode) {
    case kGateG8: return {-70.0, -8.0};
    case kGateG10: return {-70.0, -10.0};
    case kGateDialog: return {-70.0, -10.0};
    default: return {-144.0, -144.0};
  }
}

}  // namespace

// The buffers depend only on kStretch and kMaxChannels, so a new rate or window length never
// resizes them. The per-channel ones hold one row of kStretch values for each position in the
// channel list.
LoudnessEngine::LoudnessEngine()
    : mPeakScratch(static_cast<size_t>(kMaxChannels) * kStretch),
      mLevelScratch(kStretch),
      mPowerScratch(kStretch),
      mDialogScratch(kStretch),
      mWeightedScratch(static_cast<size_t>(kMaxChannels) * kStretch) {}

void LoudnessEngine::Init(double sampleRate, double shortTermMs, double momentaryMs, int gateMode) {
  mSampleRate = sampleRate;
  // A negative mode becomes a very large unsigned value, which the tests against kGateDialog treat
  // as a mode without loudness measurement.
  mGateMode = static_cast<uint32_t>(gateMode);
  const Gates g = GatesOf(gateMode);
  mAbsoluteGate = g.absolute;
  mRelativeGate = g.relative;

  mMomentary.Init(momentaryMs, sampleRate);
  mMomentaryMs = mMomentary.WindowMs();
  mShortTerm.Init(shortTermMs, sampleRate);
  mShortTermMs = mShortTerm.WindowMs();

  // Comes before the dialogue gate's Init, which is passed mDialogInput.mLength.
  mDialogInput.Init(sampleRate);
  mIntegrator.Init(mAbsoluteGate, mRelativeGate);
  // The dialogue gate is fed only in dialogue gating; in the other modes it holds no
  // buffers (its readings stay at their reset values either way).
  mDialogGate.Init(mGateMode == kGateDialog ? kDialogBlocks : 0, sampleRate, mDialogInput.mLength);
  mRange.Init(mRangeAbsoluteGate, mRangeRelativeGate, mRangeLowPercentile, mRangeHighPercentile);
  // The dialogue range has -144 in place of the programme range's relative gate; its blocks are
  // already selected by speech detection in LoudnessStretch.
  mDialogRange.Init(mRangeAbsoluteGate, -144.0, mRangeLowPercentile, mRangeHighPercentile);
  mPLR = kv::kSilenceLevel;

  // Uses the length read back from the short-term window, so that the peak and the loudness
  // compared in PSR cover the same span; the short-term window must therefore be set up first.
  mSlidingPeak.Init(mShortTermMs, sampleRate);
  // The distance to the input shrinks to a tenth in 0.001 * sampleRate steps: at 48000 that is 48
  // steps and a coefficient of about 0.953. A rate of 0 or less gives 0, which makes the follower
  // jump straight to its input.
  const double coef = sampleRate > 0.0 ? std::pow(10.0, -1.0 / (0.001 * sampleRate)) : 0.0;
  mPsrCoefUp = coef;
  mPsrCoefDown = coef;
  mPsrFollower = 0.0;

  for (TruePeakDetector& d : mTruePeak) d.Init(sampleRate);
  for (PeakBallistics& m : mPeakMeters) m.Init(sampleRate);

  Reset();
}

void LoudnessEngine::Reset() {
  mFramePeak = 0.0;
  mFramePeakMax = 0.0;
  mFramePeakMaxOut = 0.0;
  mMomentary.Reset();
  mShortTerm.Reset();
  mDialogInput.Reset();
  mIntegrator.Reset();
  mDialogGate.Reset();
  mRange.Reset();
  mDialogRange.Reset();
  mPLR = kv::kSilenceLevel;
  mPSR = 0.0;
  mPSRMin = 0.0;
  mDialogPresent = 0;
  mPsrFollower = 0.0;
  mSlidingPeak.Reset();
  for (TruePeakDetector& d : mTruePeak) d.Reset();
  for (PeakBallistics& m : mPeakMeters) m.Reset();
}

void LoudnessEngine::ProcessPeaks(const double s[kMaxChannels], const ChannelConfigRow* row,
                                  int truePeakMode) {
  ProcessPeaks(s, ChannelList::Of(row), truePeakMode);
}

// Treats each sample as a channel of one frame, so the single-frame and block calls run the same
// peak code.
void LoudnessEngine::ProcessPeaks(const double s[kMaxChannels], const ChannelList& channels,
                                  int truePeakMode) {
  const double* peak[kMaxChannels];
  for (int k = 0; k < kMaxChannels; ++k) peak[k] = s + k;
  PeaksStretch(peak, channels, 1, truePeakMode);
}

// Advances everything that depends on peaks by n frames. n must not exceed kStretch, the row
// length of the working buffers, and a count of 0 or less returns before x[n - 1] is read.
void LoudnessEngine::PeaksStretch(const double* const peak[], const ChannelList& channels, int n,
                                  int truePeakMode) {
  if (n <= 0) return;
  // The frame peak is the largest magnitude of the listed channels' samples; a non-finite
  // sample counts for nothing, as it does in every other reading. A maximum is exact, so it is
  // taken channel by channel.
  const kvsimd::Kernels& kernels = kvsimd::ActiveKernels();
  double stretchPeak = 0.0;
  double lastFramePeak = 0.0;
  for (int j = 0; j < channels.count; ++j) {
    const double* x = peak[channels.index[j]];
    const double m = kernels.maxFiniteAbs(x, n);
    stretchPeak = m > stretchPeak ? m : stretchPeak;
    const double a = std::fabs(dspmath::SanitizeSample(x[n - 1]));
    lastFramePeak = a > lastFramePeak ? a : lastFramePeak;
  }

  if (mMeasurementOnly) {
    if (truePeakMode != 0) {
      for (int j = 0; j < channels.count; ++j) {
        const int c = channels.index[j];
        mTruePeak[c].ProcessBlockForMaxima(peak[c], n);
      }
    }
  } else {
    double* level = mLevelScratch.data();
    PeakBallistics* meters[kMaxChannels];
    const double* meterInput[kMaxChannels];
    if (truePeakMode != 0) {
      // Every detector takes part in the frame level: one of a channel not listed keeps its
      // last peak.
      double unlisted = 0.0;
      bool listed[kMaxChannels] = {};
      for (int j = 0; j < channels.count; ++j) listed[channels.index[j]] = true;
      for (int c = 0; c < kMaxChannels; ++c) {
        if (!listed[c] && mTruePeak[c].mPeak > unlisted) unlisted = mTruePeak[c].mPeak;
      }
      // Starting from the unlisted peak makes the loop below yield the maximum over all detectors,
      // though only the listed ones advance.
      for (int i = 0; i < n; ++i) level[i] = unlisted;
      for (int j = 0; j < channels.count; ++j) {
        const int c = channels.index[j];
        // Rows go by position in the list, while detectors and meters go by channel slot, so j and
        // c must not be exchanged.
        double* tp = mPeakScratch.data() + j * kStretch;
        mTruePeak[c].ProcessBlock(peak[c], n, tp);
        for (int i = 0; i < n; ++i) level[i] = tp[i] > level[i] ? tp[i] : level[i];
        meters[j] = &mPeakMeters[c];
        meterInput[j] = tp;
      }
    } else {
      for (int i = 0; i < n; ++i) level[i] = 0.0;
      for (int j = 0; j < channels.count; ++j) {
        const int c = channels.index[j];
        const double* x = peak[c];
        double* magnitude = mPeakScratch.data() + j * kStretch;
        for (int i = 0; i < n; ++i) {
          magnitude[i] = std::fabs(dspmath::SanitizeSample(x[i]));
          level[i] = magnitude[i] > level[i] ? magnitude[i] : level[i];
        }
        meters[j] = &mPeakMeters[c];
        meterInput[j] = magnitude;
      }
    }
    // Only the listed channels' meters move on; the others keep their readings. They are fed true
    // peaks or plain magnitudes, depending on truePeakMode.
    PeakBallistics::StepChannels(meters, meterInput, channels.count, n);
    mSlidingPeak.UpdateAmplitudes(level, n);
  }

  // Leaves the same values as single-frame calls would: frame peaks of 0.2, 0.9 and 0.4 give an
  // mFramePeak of 0.4 and raise the two maxima to at least 0.9.
  mFramePeak = lastFramePeak;
  if (stretchPeak > mFramePeakMax) mFramePeakMax = stretchPeak;
  if (stretchPeak > mFramePeakMaxOut) mFramePeakMaxOut = stretchPeak;
}

// Looks at every detector, listed or not, so a channel that has since been disabled still counts
// until its detector is reset.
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

LoudnessReadings LoudnessEngine::Readings() const {
  LoudnessReadings r;
  r.dialogue = mGateMode == kGateDialog;
  r.programmeIntegrated = {mIntegrator.mIntegrated, mIntegrator.HoldsBlock()};
  r.integrated = r.dialogue ? LoudnessReading{DialogLoudness(), mDialogGate.HoldsBlock()}
                            : r.programmeIntegrated;
  // Dialogue gating changes which statistics supply the main range; the programme figures below
  // come from mRange in every mode.
  const LoudnessRangeStats& range = r.dialogue ? mDialogRange : mRange;
  r.range = {range.mRangeLU, range.HoldsBlock()};
  r.rangeLow = {range.mLowLevel, range.HoldsBlock()};
  r.rangeHigh = {range.mHighLevel, range.HoldsBlock()};
  r.programmeRange = {mRange.mRangeLU, mRange.HoldsBlock()};
  r.programmeRangeLow = {mRange.mLowLevel, mRange.HoldsBlock()};
  r.programmeRangeHigh = {mRange.mHighLevel, mRange.HoldsBlock()};

  // The current value and the maximum of a window share one validity flag.
  r.shortTerm = {kv::PowerLoudness(mShortTerm.mMeanPower), mShortTerm.mValid != 0};
  r.shortTermMax = {kv::PowerLoudness(mShortTerm.mMaxPower), mShortTerm.mValid != 0};
  r.momentary = {kv::PowerLoudness(mMomentary.mMeanPower), mMomentary.mValid != 0};
  r.momentaryMax = {kv::PowerLoudness(mMomentary.mMaxPower), mMomentary.mValid != 0};

  r.plr = mPLR;
  r.psr = mPSR;
  r.psrMin = mPSRMin;
  r.samplePeakMax = mFramePeakMax;
  r.truePeakMax = LargestTruePeakHold();
  r.samplePeakSinceTick = mFramePeakMaxOut;
  r.truePeakSinceTick = LargestTruePeakHoldOut();
  r.dialogPercentage = mDialogGate.DialogPercentage();
  r.speechDetection = mDialogGate.IsEnabled();
  r.dialogPresent = mDialogPresent != 0;
  for (int k = 0; k < kMaxChannels; ++k) {
    const PeakBallistics& b = mPeakMeters[k];
    r.channels[k] = {b.mLevel, b.mLevelMax, b.mHeld, b.mPeakMax, mTruePeak[k].mPeakHold};
  }
  return r;
}

// Readings must be taken before this call, or the peaks of the finished tick are lost. The maxima
// kept since the last Reset stay, so PLR is not affected.
void LoudnessEngine::ClearPeaksSinceTick() {
  mFramePeakMaxOut = 0.0;
  for (TruePeakDetector& d : mTruePeak) d.mPeakHoldOut = 0.0;
}

// Only the meters' maxima are cleared; mFramePeakMax and the detectors' holds, from which PLR is
// formed, remain.
void LoudnessEngine::ClearChannelPeakMaxima() {
  for (PeakBallistics& m : mPeakMeters) m.mPeakMax = 0.0;
}

// Takes the largest peak since Reset and rounds its level to a tenth, as the callers do with the
// loudness. A peak level of -1.0 and a loudness of -23.0 give 22.0; a loudness above the peak
// gives 0.
void LoudnessEngine::UpdatePLR(double integratedLufs, int truePeakMode) {
  const double peak = truePeakMode != 0 ? LargestTruePeakHold() : mFramePeakMax;
  const double peakLevel = kv::RoundToTenth(kv::AmplitudeLevel(peak));
  // Loudness this low counts as none. Without the test, a peak at -1 against -144 would show a PLR
  // of 143.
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
  // Moves the follower part of the way to the sliding peak, in linear amplitude. With a
  // coefficient of 0.953, a follower at 0 and a peak of 1.0 give 0.047 after one step and about
  // 0.092 after two.
  mPsrFollower = a + (mPsrFollower - a) * (a > mPsrFollower ? mPsrCoefUp : mPsrCoefDown);
}

void LoudnessEngine::UpdatePSR() {
  const double s = kv::PowerLoudness(mShortTerm.mMeanPower);
  FollowSlidingPeak();
  double r;
  // The first step has already been taken, so this decides by the updated follower; at or below
  // the floor, the logarithm is avoided and the silence level stands in for the peak.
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
  // Until the window is full, the minimum just follows the current value. Otherwise low values
  // from a partly filled window, or the 0 set by Reset, would stick as the minimum.
  if (mShortTerm.IsFull()) {
    if (mPSR < mPSRMin) mPSRMin = mPSR;
  } else {
    mPSRMin = mPSR;
  }
}

void LoudnessEngine::ProcessFrame(const double w[kMaxChannels], const ChannelConfigRow* row,
                                  int truePeakMode, bool measuring, double dialogSample) {
  // The overload makes the same test, but returning here also avoids building the channel list for
  // a frame that measures nothing.
  if (!measuring || mGateMode > kGateDialog) return;
  ProcessFrame(w, ChannelList::Of(row), truePeakMode, measuring, dialogSample);
}

void LoudnessEngine::ProcessFrame(const double w[kMaxChannels], const ChannelList& channels,
                                  int truePeakMode, bool measuring, double dialogSample) {
  if (!measuring || mGateMode > kGateDialog) return;
  Stretch in;
  for (int k = 0; k < kMaxChannels; ++k) in.weighted[k] = w + k;
  // The address of a parameter is enough, since LoudnessStretch uses the sample before this call
  // returns.
  in.dialog = &dialogSample;
  LoudnessStretch(in, channels, 1, truePeakMode);
}

int LoudnessEngine::FramesToEvent() const {
  int n = mMomentary.FramesToHop();
  if (mShortTerm.FramesToHop() < n) n = mShortTerm.FramesToHop();
  // The dialogue input is fed only in dialogue gating; in other modes its count would stand still
  // and could shorten stretches for no reason.
  if (mGateMode == kGateDialog && mDialogInput.FramesToBlock() < n) n = mDialogInput.FramesToBlock();
  return n;
}

// Each pass takes the smallest of the frames left, kStretch and, when measuring loudness, the
// frames to the next event. With 1200 frames and events after 300 and then 4800 more, the
// stretches are 300, 512 and 388. FramesToEvent must return at least 1, or the loop would not
// advance.
void LoudnessEngine::ProcessBlock(const EngineBlock& block, const ChannelList& channels, int frames,
                                  int truePeakMode, bool measuring) {
  const bool loudness = measuring && mGateMode <= kGateDialog;
  const bool dialog = loudness && mGateMode == kGateDialog;
  bool weighs = channels.count > 0;
  // One listed slot without a filter switches the whole block to the samples in block.weighted;
  // the two sources are never mixed.
  for (int j = 0; j < channels.count; ++j) weighs = weighs && block.weighting[channels.index[j]] != nullptr;
  for (int done = 0; done < frames;) {
    int n = frames - done < kStretch ? frames - done : kStretch;
    if (loudness && FramesToEvent() < n) n = FramesToEvent();
    Stretch in;
    for (int j = 0; j < channels.count; ++j) {
      const int c = channels.index[j];
      in.peak[c] = block.peak[c] + done;
      in.weighted[c] = weighs ? nullptr : block.weighted[c] + done;
    }
    if (weighs) {
      in.weighting = block.weighting;
      in.squares = block.squares;
    }
    in.routing = block.routing;
    PeaksStretch(in.peak, channels, n, truePeakMode);
    if (loudness) {
      double* d = mDialogScratch.data();
      if (dialog) {
        for (int i = 0; i < n; ++i) d[i] = 0.0;
        for (int j = 0; j < channels.count; ++j) {
          const double* x = in.peak[channels.index[j]];
          for (int i = 0; i < n; ++i) d[i] += x[i];
        }
        if (channels.count > 0) {
          for (int i = 0; i < n; ++i) d[i] /= channels.count;
        }
      }
      // Outside dialogue gating the buffer may hold old values, but LoudnessStretch does not read
      // it then.
      in.dialog = d;
      LoudnessStretch(in, channels, n, truePeakMode);
    } else if (weighs) {
      WeightStretch(in, channels, n);  // the filters run whether or not the engine measures
    }
    done += n;
  }
}

void LoudnessEngine::WeightStretch(Stretch& in, const ChannelList& channels, int n) {
  WeightingFilter* filters[kMaxChannels];
  const double* peak[kMaxChannels];
  double* out[kMaxChannels];
  double squares[kMaxChannels];
  for (int j = 0; j < channels.count; ++j) {
    const int c = channels.index[j];
    filters[j] = in.weighting[c];
    peak[j] = in.peak[c];
    out[j] = mWeightedScratch.data() + static_cast<size_t>(j) * kStretch;
    // The running sums are copied in and written back below, so each one continues from the
    // caller's value. A slot without a sum starts at 0 and its result is dropped.
    squares[j] = in.squares && in.squares[c] ? *in.squares[c] : 0.0;
    in.weighted[c] = out[j];
  }
  WeightingFilter::ProcessChannels(filters, channels.count, peak, out, n, squares);
  for (int j = 0; j < channels.count; ++j) {
    const int c = channels.index[j];
    if (in.squares && in.squares[c]) *in.squares[c] = squares[j];
  }
  // Marks the samples as weighted. The filters carry state from stretch to stretch, so running
  // them twice over the same frames would disturb what follows.
  in.weighting = nullptr;
}

// Adds the channels' squares into one power per frame and pushes the same powers into both
// windows. With no channels listed, zeros are pushed, so the windows still move on.
void LoudnessEngine::PowersIntoWindows(const Stretch& in, const ChannelList& channels, int n) {
  double* p = mPowerScratch.data();
  for (int i = 0; i < n; ++i) p[i] = 0.0;
  for (int j = 0; j < channels.count; ++j) {
    const int c = channels.index[j];
    const double* w = in.weighted[c];
    if (in.routing) {
      const double weight = in.routing[c];
      for (int i = 0; i < n; ++i) {
        // The weight is applied before squaring and so acts on power as its square: samples of 0.2
        // at weight 1 and 0.4 at weight 0.5 add 0.04 each.
        const double r = w[i] * weight;
        p[i] += r * r;
      }
    } else {
      for (int i = 0; i < n; ++i) p[i] += w[i] * w[i];
    }
  }
  LoudnessWindow::PushBlock(mMomentary, mShortTerm, p, n);
}

void LoudnessEngine::LoudnessStretch(const Stretch& stretch, const ChannelList& channels, int n, int truePeakMode) {
  if (n <= 0) return;
  // A copy, because WeightStretch redirects the weighted pointers and clears the weighting, while
  // the caller's stretch is const.
  Stretch in = stretch;
  if (in.weighting) WeightStretch(in, channels, n);
  PowersIntoWindows(in, channels, n);
  const double* dialogIn = in.dialog;
  const bool dialog = mGateMode == kGateDialog;
  if (dialog) mDialogInput.PushBlock(dialogIn, n);

  // What follows belongs to the stretch's last frame, the only one that can complete a hop
  // or a dialogue block.
  // Only complete windows are gating blocks: the partial means before the momentary window
  // first fills (which count the unfilled part as silence) stay out of the integrator.
  const bool momentaryBlock = mMomentary.mHopDone && mMomentary.mFull;
  if (momentaryBlock) mIntegrator.AddBlock(mMomentary.mMeanPower);

  if (dialog && mDialogInput.mBlockReady) {
    const int speech = mDialogGate.ProcessBlock(mMomentary.mMeanPower, mDialogInput.mSamples.data());
    // Called for every dialogue block, with or without speech, and after the gate has processed
    // it; only a speech block passes the result to the dialogue range.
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
    // Updated at every frame once the window is full and a speech block is held; the latest
    // frame's value is the one that stays, and the condition, once met, holds.
    if (mMomentary.mFull && mDialogGate.HoldsBlock()) UpdatePLR(kv::RoundToTenth(DialogLoudness()), truePeakMode);
  } else if (momentaryBlock) {
    // Comes after AddBlock above, so that PLR uses an integrated value that includes the block
    // just completed.
    UpdatePLR(kv::RoundToTenth(mIntegrator.mIntegrated), truePeakMode);
  }

  // In measurement-only mode the sliding peak is not fed, so PSR has nothing to follow and keeps
  // its reset values.
  if (mShortTerm.mHopDone && !mMeasurementOnly) UpdatePSR();
}
