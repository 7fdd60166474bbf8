// Reference model: kv-measure's figures from their definitions, one frame at a time.
//
// A frame's power is the sum over the measured slots (silence for a slot beyond the file's
// channels) of the squares of the weighted, routed samples: K-weighting designed from its
// prototypes (RefKWeighting.h), the other curves by the weighting filter's sample path (their
// responses are the weighting's tests' subject). The momentary and short-term means are direct
// sums over the window's frames at each hop, the unfilled part of a window counting as
// silence. The integrated loudness is a plain pass over the gating blocks (complete momentary
// windows at their hops): the blocks at or above the absolute gate of -70 (a block whose power
// is not finite is none), the relative threshold 8 or 10 LU below their mean, the mean of the
// blocks at or above it. The loudness range sorts the short-term levels, to 0.1 dB from -70
// to +30, that pass a relative gate of -20 and takes the 10th and 95th percentiles. The
// dialogue loudness is the mean of the momentary powers, delayed by the speech detector's
// latency, of the blocks the detector (primed on silence) calls speech. The peaks are the
// largest finite magnitudes and the largest readings of a true-peak detector per channel; the
// peak-to-loudness ratio is the peak level above the integrated loudness, both to a tenth.
//
// The tool computes the same with running sums and a histogram of the gating blocks, so the
// model gives each figure as the interval of values the arithmetic allows:
//  - a running sum is off by at most u (2^-53) times the magnitude of each result it took
//    (a rounding per addition and per subtraction; the model allows twice that), a direct sum
//    by u times the window's length times its sum; the model's K-weighting and the tool's
//    differ by about 1e-15 of a window's power at every rate (the same formulas, coefficients
//    a few units in the last place apart), the model allows kWeightingError;
//  - the tool's integrator decides the relative gate by bins of 0.01 LU, so a block within
//    0.005 LU of the threshold may count or not; such a block lies far below the mean, so the
//    integrated loudness lies between the mean with all of them and the mean without them;
//  - a rounded or binned figure takes every value that the ends of its input's interval give.
// A decision the arithmetic cannot settle otherwise (a block at the absolute gate within its
// error, a window mean after an overflowed power left the tool's running sum) is counted in
// `undecided`.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/ChannelRouting.h"
#include "dsp/GateMode.h"
#include "dsp/WeightingFilter.h"
#include "dsp/speech/SpeechDetector.h"
#include "tests/support/reference/RefKWeighting.h"
#include "tests/support/reference/RefTruePeakDetector.h"
#include "tools/measure/Measure.h"

namespace ref {

// A figure as the model knows it: whether it is a measurement, and the values it may take.
struct RefFigure {
  bool valid = false;
  double lo = -144.0;
  double hi = -144.0;
};

struct RefMeasureFigures {
  RefFigure integrated, momentaryMax, shortTermMax, rangeLow, rangeHigh, loudnessRange, plr;
  RefFigure samplePeakMax, truePeakMax, dialogIntegrated, dialogPercentage;
  struct Channel {
    RefFigure samplePeak, truePeak, leqK;
  };
  std::vector<Channel> channels;
  long long frames = 0;
  int undecided = 0;
};

class RefMeasure {
 public:
  static constexpr double kWeightingError = 1e-12;

  RefMeasure(double rate, int channels, const kvmeasure::Options& o)
      : mChannels(channels), mWeighting(o.weighting), mGate(o.gate), mPeakMode(o.peakMode),
        mMomentary(o.momentaryMs, rate), mShortTerm(o.shortTermMs, rate), mDialog(rate) {
    int config = o.config;
    for (int r = 0; config < 0 && r < kNumChannelConfigs; ++r)
      if (ChannelConfigTable[r].channelCount == channels) config = r;
    mRow = ChannelConfigTable[config];
    mRoutingWeights = RoutingWeightsRow(o.weighting, o.routing);
    for (int k = 0; k < kMaxChannels; ++k) {
      mSlotK.emplace_back(rate);
      // "Custom": the plug-in's default band limits, 300 Hz and 16 kHz at 12 dB per octave.
      mSlotWeighting[k].Init(static_cast<uint32_t>(o.weighting), rate, 300.0, 0, 16000.0, 0);
    }
    for (int c = 0; c < channels; ++c) {
      mChannelK.emplace_back(rate);
      mTruePeak.emplace_back();
      mTruePeak.back().Init(rate);
    }
    mSamplePeak.assign(static_cast<size_t>(channels), 0.0);
    mSquares.assign(static_cast<size_t>(channels), 0.0);
    switch (o.gate) {
      case kGateG8: mAbsoluteGate = -70.0, mRelativeGate = -8.0; break;
      case kGateG10:
      case kGateDialog: mAbsoluteGate = -70.0, mRelativeGate = -10.0; break;
      default: break;  // no gates
    }
  }

  void Process(const double* interleaved, long long frames) {
    for (long long i = 0; i < frames; ++i) Frame(interleaved + i * mChannels);
  }

  RefMeasureFigures Figures() const {
    RefMeasureFigures f;
    f.frames = mFrames;
    f.undecided = mUndecided;
    const bool dialogue = mGate == kGateDialog;

    // The programme's integrated loudness, as shown (0.691 above the engine's scale).
    f.integrated = mIntegrated;
    f.integrated.valid = mIntegrated.valid && mIntegrated.lo > -144.0;
    if (mIntegrated.valid && mIntegrated.lo <= -144.0 && mIntegrated.hi > -144.0) ++f.undecided;
    f.integrated.lo += kOffset;
    f.integrated.hi += kOffset;

    f.momentaryMax = mMomentary.MaxLoudness();
    f.shortTermMax = mShortTerm.MaxLoudness();
    f.rangeLow = mRangeLow;
    f.rangeHigh = mRangeHigh;
    f.loudnessRange = mRangeLU;

    // The ratio is measured against the loudness of the gating in use.
    RefFigure plr = mProgrammePlr;
    bool ratioBase = f.integrated.valid;
    if (dialogue) {
      ratioBase = !mSpeechPowers.empty();
      const Power p = DialogPower();
      plr = mMomentary.Full() && ratioBase ? Ratio(Peak(), Loudness(p.Low()), Loudness(p.High())) : RefFigure{};
    }
    f.plr = {ratioBase && plr.valid, plr.lo - kOffset, plr.hi - kOffset};

    double samplePeak = 0.0, truePeak = 0.0;
    for (int c = 0; c < mChannels; ++c) {
      if (!mRow.channelEnabled[c]) continue;
      samplePeak = std::max(samplePeak, mSamplePeak[static_cast<size_t>(c)]);
      truePeak = std::max(truePeak, mTruePeak[static_cast<size_t>(c)].mPeakHold);
    }
    f.samplePeakMax = PeakFigure(samplePeak);
    f.truePeakMax = PeakFigure(truePeak);

    const Power dialog = DialogPower();
    f.dialogIntegrated = {dialogue && !mSpeechPowers.empty(), Loudness(dialog.Low()) + kOffset,
                          Loudness(dialog.High()) + kOffset};
    const double share = mBlocksSeen > 0 ? 100.0 * mSpeechBlocks / mBlocksSeen : 0.0;
    f.dialogPercentage = {dialogue && mDialog.enabled, share, share};

    for (int c = 0; c < mChannels; ++c) {
      RefMeasureFigures::Channel ch;
      const double peak = Amplitude(mSamplePeak[static_cast<size_t>(c)]);
      const double tp = Amplitude(mTruePeak[static_cast<size_t>(c)].mPeakHold);
      ch.samplePeak = {true, peak, peak};
      ch.truePeak = {true, tp, tp};
      // The tool adds the squares in frame order too: only the weighted samples differ.
      const double n = static_cast<double>(mFrames);
      const double sum = mSquares[static_cast<size_t>(c)];
      const Power mean{sum / n, (2.0 * kWeightingError + 2.0 * kU * n) * sum / n};
      ch.leqK = mFrames > 0 ? RefFigure{true, Level(mean.Low()), Level(mean.High())} : RefFigure{true, -144.0, -144.0};
      f.channels.push_back(ch);
    }
    return f;
  }

 private:
  static constexpr double kU = 0x1p-53;
  static constexpr double kOffset = 0.691;  // the engine's loudness lies this far below the shown

  // A power and the bound of its error.
  struct Power {
    double value = 0.0;
    double error = 0.0;
    double Low() const { return std::isinf(value) ? value : std::max(value - error, 0.0); }
    double High() const { return std::isinf(value) ? value : value + error; }
  };

  // The mean of n powers from their sum (value and error): the summation's rounding, the
  // tool's and the model's, adds at most n u of the mean each.
  static Power Mean(const Power& sum, double n) {
    return {sum.value / n, (sum.error + 2.0 * kU * n * sum.value) / n};
  }
  static Power MeanOf(const std::vector<Power>& powers) {
    Power sum;
    for (const Power& p : powers) {
      sum.value += p.value;
      sum.error += p.error;
    }
    return Mean(sum, static_cast<double>(powers.size()));
  }

  // 10 log10 of a power (4.342944819 ln P), -144 at or below 4.667e-15.
  static double Level(double p) { return p > 4.667e-15 ? 4.342944819 * std::log(p) : -144.0; }
  static double Loudness(double p) { return p > 4.667e-15 ? Level(p) - kOffset : -144.0; }
  // 20 log10 of an amplitude, -144 at or below 6.309e-8.
  static double Amplitude(double a) {
    return std::fabs(a) > 6.309e-8 ? 8.685889638065037 * std::log(std::fabs(a)) : -144.0;
  }
  static double Tenth(double x) { return std::floor(x * 10.0 + 0.5) / 10.0; }

  static RefFigure PeakFigure(double peak) {
    const double level = Amplitude(peak);
    return {level > -144.0, level, level};
  }

  // A sliding window of frame powers, its mean taken by a direct sum at every hop.
  class Window {
   public:
    Window(double ms, double rate) {
      mLength = Frames(ms * 0.001 * rate);
      mHop = Frames((ms < 200.0 ? 0.5 * ms * 0.001 : 0.1) * rate);
    }

    // The powers of every frame so far, the latest last. True when a hop completes.
    bool Step(const std::vector<double>& powers, int& undecided) {
      const long t = static_cast<long>(powers.size());
      const double p = powers.back();
      // What the tool's running sum passes through: the sum with the new power, then
      // without the one leaving.
      const double withNew = mRunning + p;
      mPassed += withNew;
      mRunning = t > mLength ? std::max(withNew - powers[static_cast<size_t>(t - 1 - mLength)], 0.0) : withNew;
      mPassed += mRunning;
      if (t % mHop != 0) return false;

      double sum = 0.0;
      for (long i = std::max(0L, t - mLength); i < t; ++i) sum += powers[static_cast<size_t>(i)];
      const double length = static_cast<double>(mLength);
      Power mean{sum / length, 0.0};
      if (!std::isinf(mean.value)) {
        if (!std::isfinite(mPassed)) ++undecided;  // an overflowed power passed the tool's sum
        mean.error = (2.0 * kU * mPassed + kU * length * sum + 2.0 * kWeightingError * sum) / length +
                     kU * mean.value;
      }
      mMean = mean;
      mFull = t >= mLength;
      // Until the window is full its largest mean is its latest; from then on the largest
      // since (the last partial mean included).
      if (!mFull || !mValid) {
        mMaxLow = mean.Low(), mMaxHigh = mean.High();
      } else {
        mMaxLow = std::max(mMaxLow, mean.Low());
        mMaxHigh = std::max(mMaxHigh, mean.High());
      }
      mValid = true;
      return true;
    }

    bool Full() const { return mFull; }
    const Power& Mean() const { return mMean; }
    RefFigure MaxLoudness() const {
      return {mValid, Loudness(mMaxLow) + kOffset, Loudness(mMaxHigh) + kOffset};
    }

   private:
    static long Frames(double f) { return f >= 1.0 && f < 2.0e9 ? static_cast<long>(f) : 1; }

    long mLength = 1;
    long mHop = 1;
    double mRunning = 0.0;  // the running sum the tool keeps, for the bound of its error
    double mPassed = 0.0;   // the magnitudes that running sum passed through
    Power mMean;
    double mMaxLow = 0.0, mMaxHigh = 0.0;
    bool mFull = false;
    bool mValid = false;
  };

  // The speech detector as the dialogue gate runs it: 100 ms blocks of the mono input as
  // floats, primed on silence until its first decision; its latency in blocks is one more
  // than the blocks it took to decide.
  struct Speech {
    explicit Speech(double rate) {
      const double frames = 100.0 * 0.001 * rate;
      length = frames >= 1.0 ? static_cast<int>(frames) : 1;
      block.assign(static_cast<size_t>(length), 0.0f);
      const int r = static_cast<int>(std::trunc(rate));
      if (r != 32000 && r != 44100 && r != 48000) return;
      const uint32_t size = SpeechDetectorSize(static_cast<uint32_t>(r), static_cast<uint32_t>(length));
      state.assign((size + 3) / 4, 0u);
      if (SpeechDetectorInit(state.data(), size, static_cast<uint32_t>(r), static_cast<uint32_t>(length)) != 0) return;
      const std::vector<float> zeros(static_cast<size_t>(length), 0.0f);
      int waited = 0;
      while (SpeechDetectorProcess(state.data(), zeros.data(), static_cast<uint32_t>(length)) == -1) {
        if (++waited == 100000) return;  // never decides
      }
      latency = std::min(static_cast<int>(static_cast<long long>(length) * (waited + 1) / (r / 10)), 128);
      enabled = true;
    }

    // The decision on the block just completed: speech or not.
    bool Decide() {
      return SpeechDetectorProcess(state.data(), block.data(), static_cast<uint32_t>(length)) == 1;
    }

    int length = 1;
    std::vector<float> block;
    int filled = 0;
    std::vector<uint32_t> state;
    int latency = 0;
    bool enabled = false;
  };

  void Frame(const double* x) {
    ++mFrames;
    double s[kMaxChannels];
    for (int k = 0; k < kMaxChannels; ++k) s[k] = k < mChannels && mRow.channelEnabled[k] ? x[k] : 0.0;

    for (int c = 0; c < mChannels; ++c) {
      const size_t i = static_cast<size_t>(c);
      if (std::isfinite(x[c])) mSamplePeak[i] = std::max(mSamplePeak[i], std::fabs(x[c]));
      mTruePeak[i].ProcessSample(x[c]);
      const double k = mChannelK[i].Process(x[c]);
      mSquares[i] += k * k;
    }

    double power = 0.0;
    int measured = 0;
    double mono = 0.0;
    for (int k = 0; k < kMaxChannels; ++k) {
      if (!mRow.channelEnabled[k]) continue;
      ++measured;
      mono += s[k];
      const double w = mWeighting == kWeightingK ? mSlotK[static_cast<size_t>(k)].Process(s[k])
                                                 : mSlotWeighting[k].ProcessSample(s[k]);
      const double r = mRoutingWeights != nullptr ? w * mRoutingWeights[k] : w;
      power += r * r;
    }
    mPowers.push_back(power);
    const bool momentaryHop = mMomentary.Step(mPowers, mUndecided);
    const bool shortTermHop = mShortTerm.Step(mPowers, mUndecided);
    if (momentaryHop && mMomentary.Full()) {
      GatingBlock(mMomentary.Mean());
      // Outside dialogue gating the ratio follows every complete window, with the peak then.
      if (mGate != kGateDialog) mProgrammePlr = Ratio(Peak(), mIntegrated.lo, mIntegrated.hi);
    }
    if (mGate == kGateDialog) DialogueSample(measured > 0 ? mono / measured : 0.0);
    if (shortTermHop && mShortTerm.Full()) RangeBlock(mShortTerm.Mean());
  }

  // The largest peak since the start: of the true-peak detectors in true-peak mode, else of
  // the samples, over the measured channels.
  double Peak() const {
    double peak = 0.0;
    for (int c = 0; c < mChannels; ++c) {
      if (!mRow.channelEnabled[c]) continue;
      peak = std::max(peak, mPeakMode != 0 ? mTruePeak[static_cast<size_t>(c)].mPeakHold
                                           : mSamplePeak[static_cast<size_t>(c)]);
    }
    return peak;
  }

  // The ratio (engine scale) of a peak above a loudness, both to a tenth; 0 while the
  // loudness is below -141.
  static double RatioAt(double peak, double loudness) {
    const double l = Tenth(loudness);
    return l < -141.0 ? 0.0 : std::max(Tenth(Amplitude(peak)) - l, 0.0);
  }

  // The ratio for every loudness of the interval [lo, hi] (it falls as the loudness rises).
  static RefFigure Ratio(double peak, double lo, double hi) {
    return {true, RatioAt(peak, hi), RatioAt(peak, lo)};
  }

  // A complete momentary window at a hop: a gating block when it passes the absolute gate.
  void GatingBlock(const Power& block) {
    if (!std::isfinite(block.value)) return;
    if (mAbsoluteGate > -140.0) {
      if ((Level(block.High()) >= mAbsoluteGate) != (Level(block.Low()) >= mAbsoluteGate)) ++mUndecided;
      if (!(Level(block.value) >= mAbsoluteGate)) return;
    }
    mBlocks.push_back(block);

    const Power mean = MeanOf(mBlocks);
    if (mRelativeGate <= -140.0) {
      mIntegrated = {true, Loudness(mean.Low()), Loudness(mean.High())};
      return;
    }
    // The threshold on the shown scale. A block that lies within the errors of its level and
    // of the threshold, or within the tool's half bin of it, may count or not.
    const double threshold = Level(mean.value) + mRelativeGate;
    const double margin = 4.342944819 * mean.error / mean.value + 0.005 + 1e-9;
    Power sure, near;
    int sureCount = 0, nearCount = 0;
    for (const Power& b : mBlocks) {
      const double level = Level(b.value);
      const double spread = 4.342944819 * b.error / b.value + margin;
      if (level + spread < threshold) continue;  // below it whatever the rounding
      const bool certain = level - spread >= threshold;
      Power& into = certain ? sure : near;
      into.value += b.value;
      into.error += b.error;
      (certain ? sureCount : nearCount) += 1;
    }
    // The gated mean at its lowest (every such block in) and at its highest (none).
    const Power lowest = Mean({sure.value + near.value, sure.error + near.error}, sureCount + nearCount);
    const Power highest = sureCount > 0 ? Mean(sure, sureCount) : lowest;
    mIntegrated = {true, Loudness(lowest.Low()), Loudness(highest.High())};
  }

  void DialogueSample(double mono) {
    // The detector takes floats: NaN counts as silence, larger values stop at the float range.
    const float v = std::isnan(mono) ? 0.0f : static_cast<float>(std::clamp(mono, -3.0e38, 3.0e38));
    mDialog.block[static_cast<size_t>(mDialog.filled++)] = v;
    if (mDialog.filled < mDialog.length) return;
    mDialog.filled = 0;
    if (!mDialog.enabled) return;
    Power momentary = mMomentary.Mean();
    if (!std::isfinite(momentary.value)) momentary = {};
    mHanded.push_back(momentary);
    const size_t n = mHanded.size();
    const size_t latency = static_cast<size_t>(mDialog.latency);
    const Power delayed = n > latency ? mHanded[n - 1 - latency] : Power{};
    ++mBlocksSeen;
    if (mDialog.Decide()) {
      ++mSpeechBlocks;
      mSpeechPowers.push_back(delayed);
    }
  }

  // The mean power of the speech blocks (0 before the first).
  Power DialogPower() const { return mSpeechPowers.empty() ? Power{} : MeanOf(mSpeechPowers); }

  // A short-term window at a hop, once full: a block of the range when at or above -70.
  void RangeBlock(const Power& block) {
    const double low = Level(block.Low()), level = Level(block.value), high = Level(block.High());
    if ((low >= -70.0) != (high >= -70.0)) ++mUndecided;
    if (!(level >= -70.0)) return;
    mRangeLevels.push_back({low, high});
    // The statistics at both ends of the levels' errors, and every value between.
    const RangeFigures a = RangeAt(false), b = RangeAt(true);
    mRangeLow = {true, std::min(a.low, b.low), std::max(a.low, b.low)};
    mRangeHigh = {true, std::min(a.high, b.high), std::max(a.high, b.high)};
    mRangeLU = {true, std::min(a.lu, b.lu), std::max(a.lu, b.lu)};
  }

  struct RangeFigures {
    double low, high, lu;
  };

  // The range of the stored levels, each at the low or the high end of its error: levels to
  // 0.1 dB, the relative gate 20 dB below the level of their mean power, the percentiles of
  // the sorted levels that pass it.
  RangeFigures RangeAt(bool upper) {
    std::vector<double> binned;
    double sum = 0.0;
    for (const auto& [low, high] : mRangeLevels) {
      const double limited = std::clamp(upper ? high : low, -70.0, 30.0);
      const double b = static_cast<int>((limited + 70.0) * 10.0) / 10.0 - 70.0;
      binned.push_back(b);
      sum += std::exp(b / 4.342944819);
    }
    const double threshold = Level(sum / static_cast<double>(binned.size())) - 20.0;
    std::vector<double> gated;
    for (double b : binned) {
      if (std::fabs(b - threshold) < 1e-9) ++mUndecided;
      if (b >= threshold) gated.push_back(b);
    }
    std::sort(gated.begin(), gated.end());
    const double last = static_cast<double>(gated.size() - 1);
    const double lo = gated[static_cast<size_t>(std::floor(last * 10.0 / 100.0 + 0.5))];
    const double hi = gated[static_cast<size_t>(std::floor(last * 95.0 / 100.0 + 0.5))];
    return {lo, hi, hi - lo > 0.0 ? Tenth(hi - lo) : 0.0};
  }

  int mChannels;
  int mWeighting;
  int mGate;
  int mPeakMode;
  ChannelConfigRow mRow{};
  const double* mRoutingWeights = nullptr;
  double mAbsoluteGate = -144.0;
  double mRelativeGate = -144.0;

  std::vector<RefKWeighting> mSlotK;
  WeightingFilter mSlotWeighting[kMaxChannels];
  std::vector<RefKWeighting> mChannelK;
  std::vector<RefTruePeakDetector> mTruePeak;
  std::vector<double> mSamplePeak;
  std::vector<double> mSquares;

  std::vector<double> mPowers;
  Window mMomentary;
  Window mShortTerm;
  std::vector<Power> mBlocks;
  RefFigure mIntegrated;
  RefFigure mProgrammePlr;
  std::vector<std::pair<double, double>> mRangeLevels;  // the stored levels at both ends
  RefFigure mRangeLow, mRangeHigh, mRangeLU;

  Speech mDialog;
  std::vector<Power> mHanded;        // the momentary powers handed to the gate, one a block
  std::vector<Power> mSpeechPowers;  // the delayed powers of the speech blocks
  int mBlocksSeen = 0;
  int mSpeechBlocks = 0;

  long long mFrames = 0;
  int mUndecided = 0;
};

}  // namespace ref
