#include "dsp/PeakLimiter.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "dsp/DspMath.h"
#include "dsp/simd/Kernels.h"

namespace {
// The larger of a and b, without a branch; a when b is NaN, like std::max(a, b).
inline double MaxOf(double a, double b)
{
  return b > a ? b : a;
}

typedef double V2 __attribute__((vector_size(16)));

inline V2 Load(const double* p)
{
  V2 v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

// Two samples loaded one by one: a caller has usually just stored the frame sample by
// sample, and one wide load over two such stores would wait for both to reach the cache.
// (The empty asm keeps the compiler from merging the loads.)
inline V2 LoadPair(const double* p)
{
  double a = p[0], b = p[1];
#if defined(__x86_64__) || defined(__i386__)
  __asm__("" : "+x"(a), "+x"(b));
#endif
  return V2{a, b};
}

inline void Store(double* p, V2 v)
{
  __builtin_memcpy(p, &v, sizeof v);
}

typedef int64_t I2 __attribute__((vector_size(16)));
constexpr I2 kAbsMask = {INT64_MAX, INT64_MAX};
constexpr V2 kMax2 = {DBL_MAX, DBL_MAX};

inline V2 Abs(V2 v)
{
  return reinterpret_cast<V2>(reinterpret_cast<I2>(v) & kAbsMask);
}

// v where the mask is set, +0 elsewhere.
inline V2 Select(I2 mask, V2 v)
{
  return reinterpret_cast<V2>(reinterpret_cast<I2>(v) & mask);
}
}  // namespace

void PeakLimiter::Init(double sampleRate, uint32_t maxBlock, uint32_t channels, uint32_t maxChannels)
{
  mSampleRate = sampleRate;
  mChannelCount = std::min(channels, maxChannels);
  mMaxChannels = maxChannels;
  mMaxBlock = maxBlock;
  mGainComputer.Init(sampleRate, maxBlock, channels, maxChannels);
  mLookaheadLine.Init(mGainComputer.Lookahead(), sampleRate);
  mOutputLine.Init(mGainComputer.Lookahead(), sampleRate);
  for (TruePeakDetector& d : mDetectors) d.Init(sampleRate);
  mPreDelay = kPreDelayCapacity;
  mPreDelayLine.Init(kPreDelayCapacity, sampleRate);
  mPreDelayLine.SetTarget(static_cast<int>(kPreDelayCapacity));
  // The first configuration after set-up puts every delay at its target at once, so the
  // reported latency is the real one from the first frame.
  mSnapPending = true;
  mStretchIn.assign(static_cast<size_t>(kMaxChannels) * kStretch, 0.0);
  mStretchPeaks.assign(static_cast<size_t>(kMaxChannels) * kStretch, 0.0);
  mFramePeaks.assign(kStretch, 0.0);
  Reset();
}

void PeakLimiter::Configure(const PeakLimiterSettings& settings)
{
  const uint32_t peakMode = settings.peakMode;
  uint32_t window = mGainComputer.WindowLength();
  if (settings.lookaheadMode == 4) window = 2 * settings.lookaheadFactor * settings.blocks;
  mConfiguredWindow = window;
  mPeakMode = peakMode;
  mPreDelay = (peakMode == kLimiterSamplePeak || peakMode == kLimiterTruePeak) ? 5 : 0;

  // In true-peak mode the detector reports the stretch around a sample a few frames late;
  // the gain computer's window must still be full before the sample reaches the gain, so
  // a detector with a long delay gets a shorter window within the same latency.
  const uint32_t latency = mGainComputer.Lookahead() + mPreDelay;
  const uint32_t detectionDelay = peakMode == kLimiterTruePeak ? mDetectors[0].DetectionDelay() : 0;
  window = std::min(window, latency + 1 - detectionDelay);

  mGainComputer.Configure(settings.inputGainDb, settings.ceilingDb, settings.outputLevelDb,
                          settings.releaseMs, settings.releaseMode, settings.averagingMode, window);
  mLookaheadLine.SetTarget(mGainComputer.LookaheadTarget());
  mOutputLine.SetTarget(mGainComputer.OutputTarget());
  UpdateLookahead();
}

void PeakLimiter::UpdateLookahead()
{
  mPreDelayLine.SetTarget(static_cast<int>(std::min(kPreDelayCapacity, mPreDelay)));

  // A sample entering now meets the gain computed (window - 1 + detection delay) frames
  // later, when the window of averaged reductions lies wholly inside the hold of its peak.
  const uint32_t n = mGainComputer.WindowLength();
  const uint32_t detectionDelay = mPeakMode == kLimiterTruePeak ? mDetectors[0].DetectionDelay() : 0;
  const uint32_t alignment = n - 1 + detectionDelay;
  const uint32_t latency = GetLatency();
  mGainDelay = latency > alignment ? std::min(latency - alignment, kGainDelayCapacity - 1) : 0;

  if (mSnapPending) {
    mLookaheadLine.SnapToTarget();
    mOutputLine.SnapToTarget();
    mPreDelayLine.SnapToTarget();
    mSnapPending = false;
  }
}

void PeakLimiter::ProcessFrame(const double* x, int channelCount)
{
  const int n = std::clamp(channelCount, 2, kMaxChannels);
  // Non-finite input counts as silence. The largest magnitude of all channels comes with
  // it; no value is NaN, and a maximum is exact, so the order in which it is taken does
  // not matter.
  double in[kMaxChannels];
  double mag[kMaxChannels];
  V2 peak2 = {0.0, 0.0};
  int k = 0;
  for (; k + 2 <= n; k += 2) {
    const V2 v = LoadPair(x + k);
    const V2 a = Abs(v);
    const I2 finite = a <= kMax2;
    const V2 m = Select(finite, a);
    Store(in + k, Select(finite, v));
    Store(mag + k, m);
    peak2 = m > peak2 ? m : peak2;
  }
  double samplePeak = MaxOf(peak2[0], peak2[1]);
  for (; k < n; ++k) {
    in[k] = dspmath::SanitizeSample(x[k]);
    mag[k] = std::fabs(in[k]);
    samplePeak = MaxOf(samplePeak, mag[k]);
  }

  double peak = 0.0;
  if (mPeakMode == kLimiterSamplePeak) {
    peak = samplePeak;
  } else if (mPeakMode == kLimiterTruePeak) {
    if (mDetectors[0].Factor() == 1) {
      // Without oversampling (above 96 kHz) a detector's true peak is the sample peak;
      // its state is the peaks alone.
      for (k = 0; k < n; ++k) {
        TruePeakDetector& d = mDetectors[k];
        const double p = mag[k];
        d.mPeak = p;
        d.mPeakHold = MaxOf(d.mPeakHold, p);
        d.mPeakHoldOut = MaxOf(d.mPeakHoldOut, p);
      }
      peak = samplePeak;
    } else {
      for (k = 0; k < n; ++k) {
        mDetectors[k].ProcessSample(in[k]);
        peak = MaxOf(peak, mDetectors[k].mPeak);
      }
    }
  }
  GainAndDelays(in, n, peak);
}

void PeakLimiter::GainAndDelays(const double* in, int n, double peak)
{
  int k;
  mGainComputer.ProcessGain(peak);

  mGainHistory[mGainPos] = mGainComputer.Gain();
  const uint32_t back = mGainPos >= mGainDelay ? mGainPos - mGainDelay : mGainPos + kGainDelayCapacity - mGainDelay;
  const double g = mGainHistory[back];
  if (++mGainPos == kGainDelayCapacity) mGainPos = 0;

  // The three delays in one pass over the channels that share their glides (the lines always
  // run the same channels, so they share the same ones), then the others one by one.
  LimiterDelayLine::Frame f1, f2, f3;
  const int m = mLookaheadLine.BeginShared(n, f1);
  [[maybe_unused]] const int m2 = mPreDelayLine.BeginShared(n, f2);
  [[maybe_unused]] const int m3 = mOutputLine.BeginShared(n, f3);
  assert(m2 == m && m3 == m);
  const V2 a1 = {f1.gainA, f1.gainA}, b1 = {f1.gainB, f1.gainB};
  const V2 a2 = {f2.gainA, f2.gainA}, b2 = {f2.gainB, f2.gainB};
  const V2 a3 = {f3.gainA, f3.gainA}, b3 = {f3.gainB, f3.gainB};
  const V2 gv = {g, g};
  k = 0;
  if (f1.rowA == f1.rowB && f2.rowA == f2.rowB && f3.rowA == f3.rowB) {
    // Settled delays: both taps of every line read the same sample.
    for (; k + 2 <= m; k += 2) {
      const V2 x0 = Load(in + k);
      const V2 t1 = Load(f1.rowA + k);
      const V2 y1 = t1 * a1 + t1 * b1;
      Store(f1.rowW + k, x0);
      const V2 t2 = Load(f2.rowA + k);
      const V2 y2 = t2 * a2 + t2 * b2;
      Store(f2.rowW + k, y1);
      const V2 t3 = Load(f3.rowA + k);
      const V2 y3 = t3 * a3 + t3 * b3;
      Store(f3.rowW + k, y2);
      Store(mOutput + k, y3 * gv);
    }
  }
  for (; k + 2 <= m; k += 2) {
    const V2 x0 = Load(in + k);
    const V2 y1 = Load(f1.rowA + k) * a1 + Load(f1.rowB + k) * b1;
    Store(f1.rowW + k, x0);
    const V2 y2 = Load(f2.rowA + k) * a2 + Load(f2.rowB + k) * b2;
    Store(f2.rowW + k, y1);
    const V2 y3 = Load(f3.rowA + k) * a3 + Load(f3.rowB + k) * b3;
    Store(f3.rowW + k, y2);
    Store(mOutput + k, y3 * gv);
  }
  for (; k < m; ++k) {
    const double y1 = f1.rowA[k] * f1.gainA + f1.rowB[k] * f1.gainB;
    f1.rowW[k] = in[k];
    const double y2 = f2.rowA[k] * f2.gainA + f2.rowB[k] * f2.gainB;
    f2.rowW[k] = y1;
    const double y3 = f3.rowA[k] * f3.gainA + f3.rowB[k] * f3.gainB;
    f3.rowW[k] = y2;
    mOutput[k] = y3 * g;
  }
  mLookaheadLine.EndShared();
  mPreDelayLine.EndShared();
  mOutputLine.EndShared();
  for (; k < n; ++k) {
    const double d1 = mLookaheadLine.ProcessOwn(k, in[k]);
    const double d2 = mPreDelayLine.ProcessOwn(k, d1);
    mOutput[k] = mOutputLine.ProcessOwn(k, d2) * g;
  }
}

void PeakLimiter::Reset()
{
  mGainComputer.ResetGain();
  std::fill(std::begin(mGainHistory), std::end(mGainHistory), 1.0);
  ResetDetectors();
}

void PeakLimiter::ResetDetectors()
{
  for (TruePeakDetector& d : mDetectors) d.Reset();
}

void PeakLimiter::ProcessBlock(const double* const* in, double* const* out, int channelCount, int frames)
{
  const int n = std::clamp(channelCount, 2, kMaxChannels);
  const kvsimd::Kernels& kernels = kvsimd::ActiveKernels();
  for (int done = 0; done < frames;) {
    const int m = frames - done < kStretch ? frames - done : kStretch;
    // Non-finite input counts as silence; the frame peak is the largest magnitude (sample
    // peak) or the largest true peak of the channels, taken channel by channel (a maximum is
    // exact in any order).
    double* peak = mFramePeaks.data();
    for (int i = 0; i < m; ++i) peak[i] = 0.0;
    for (int k = 0; k < n; ++k) {
      double* x = mStretchIn.data() + static_cast<size_t>(k) * kStretch;
      kernels.sanitizeCopy(in[k] + done, m, x);
      if (mPeakMode == kLimiterSamplePeak) {
        for (int i = 0; i < m; ++i) peak[i] = MaxOf(peak[i], std::fabs(x[i]));
      } else if (mPeakMode == kLimiterTruePeak) {
        double* tp = mStretchPeaks.data() + static_cast<size_t>(k) * kStretch;
        mDetectors[k].ProcessBlock(x, m, tp);
        for (int i = 0; i < m; ++i) peak[i] = MaxOf(peak[i], tp[i]);
      }
    }
    for (int i = 0; i < m; ++i) {
      double frame[kMaxChannels];
      for (int k = 0; k < n; ++k) frame[k] = mStretchIn[static_cast<size_t>(k) * kStretch + static_cast<size_t>(i)];
      GainAndDelays(frame, n, peak[i]);
      for (int k = 0; k < n; ++k) out[k][done + i] = mOutput[k];
    }
    done += m;
  }
}

uint32_t PeakLimiter::GetLatency() const
{
  return mGainComputer.Lookahead() + mPreDelay;
}
