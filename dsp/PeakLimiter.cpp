#include "dsp/PeakLimiter.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspMath.h"

void PeakLimiter::Init(double sampleRate, uint32_t maxBlock, uint32_t channels, uint32_t maxChannels)
{
  mSampleRate = sampleRate;
  mChannelCount = std::min(channels, maxChannels);
  mMaxChannels = maxChannels;
  mMaxBlock = maxBlock;
  for (LimiterChannel& c : mChannels) c.Init(sampleRate, maxBlock, channels, maxChannels);
  for (TruePeakDetector& d : mDetectors) d.Init(sampleRate);
  mPreDelay = kPreDelayCapacity;
  for (LimiterDelayLine& l : mPreDelayLines) {
    l.Init(kPreDelayCapacity, sampleRate);
    l.SetTarget(static_cast<int>(kPreDelayCapacity));
  }
  // The first configuration after set-up puts every delay at its target at once, so the
  // reported latency is the real one from the first frame.
  mSnapPending = true;
  Reset();
}

void PeakLimiter::Configure(double inputGainDb, double ceilingDb, double outputLevelDb, double /*reserved1*/,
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

  for (LimiterChannel& c : mChannels)
    c.Configure(inputGainDb, ceilingDb, outputLevelDb, releaseMs, releaseMode, averagingMode, window);
  UpdateLookahead();
}

void PeakLimiter::UpdateLookahead()
{
  for (LimiterDelayLine& l : mPreDelayLines) l.SetTarget(static_cast<int>(std::min(kPreDelayCapacity, mPreDelay)));

  // A sample entering now meets the gain computed (window - 1 + detection delay) frames
  // later, when the window of averaged reductions lies wholly inside the hold of its peak.
  const uint32_t n = mChannels[0].WindowLength();
  const uint32_t detectionDelay = mPeakMode == kLimiterTruePeak ? mDetectors[0].DetectionDelay() : 0;
  const uint32_t alignment = n - 1 + detectionDelay;
  const uint32_t latency = GetLatency();
  mGainDelay = latency > alignment ? std::min(latency - alignment, kGainDelayCapacity - 1) : 0;

  if (mSnapPending) {
    for (LimiterChannel& c : mChannels) {
      c.mLookaheadLine.SnapToTarget();
      c.mOutputLine.SnapToTarget();
    }
    for (LimiterDelayLine& l : mPreDelayLines) l.SnapToTarget();
    mSnapPending = false;
  }
}

void PeakLimiter::ProcessFrame(const double* x, int channelCount)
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

void PeakLimiter::Reset()
{
  for (LimiterChannel& c : mChannels) c.ResetGain();
  std::fill(std::begin(mGainHistory), std::end(mGainHistory), 1.0);
  ResetDetectors();
}

void PeakLimiter::ResetDetectors()
{
  for (TruePeakDetector& d : mDetectors) d.Clear();
}

uint32_t PeakLimiter::GetLatency() const
{
  return mChannels[0].Lookahead() + mPreDelay;
}
