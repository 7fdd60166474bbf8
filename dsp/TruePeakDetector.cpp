#include "dsp/TruePeakDetector.h"

#include <cfloat>
#include <cstring>

#include "dsp/simd/Kernels.h"

namespace {
// Frames filtered per kernel call, with the filter's history in front of them.
constexpr int kChunk = 256;
constexpr int kMaxLead = kTruePeakTaps / 2 - 1;
// Raises the tap sum's bound above the rounding of twelve or 24 products and sums (a relative
// 1e-12 against at most 25 roundings of 1.1e-16 each), and above underflow (absolute).
constexpr double kBoundMargin = 1e-12;
constexpr double kBoundFloor = 1e-300;
}  // namespace

void TruePeakDetector::Init(double sampleRate)
{
  const long long rate = static_cast<long long>(sampleRate);  // fraction cut off
  mFactor = rate <= 48000 ? 4 : (rate <= 96000 ? 2 : 1);
  mInputScale = static_cast<double>(mFactor);
  const double* table = mFactor == 4 ? kTruePeakTable4x : (mFactor == 2 ? kTruePeakTable2x : nullptr);
  mTapSum = 1.0;
  if (table) {
    mTapSum = 0.0;
    for (int i = 0; i < kTruePeakTaps; ++i) mTapSum += table[i];
  }
  mNormaliser = 1.0 / mTapSum;

  // The fourfold table is the published filter as it stands: each of its phases already has
  // about unity pass-band gain, and scaling it by F / tap sum would read every true peak
  // 0.11 dB high. The twofold table is normalised so that both of its phases have unity gain.
  double sum2 = 0.0;
  for (int i = 0; i < kTruePeakTaps; ++i) sum2 += kTruePeakTable2x[i];
  for (int i = 0; i < kTruePeakTaps; ++i) {
    mTaps[i] = mFactor == 2 ? kTruePeakTable2x[i] * (2.0 / sum2) : kTruePeakTable4x[i];
  }
  mBoundGain = 1.0;
  if (table) {
    for (uint32_t p = 0; p < mFactor; ++p) {
      double sum = 0.0;
      for (int i = static_cast<int>(p); i < kTruePeakTaps; i += static_cast<int>(mFactor)) sum += std::fabs(mTaps[i]);
      if (sum > mBoundGain) mBoundGain = sum;
    }
  }
  mBoundGain *= 1.0 + kBoundMargin;

  // The filter reports the stretch between x[n - d] and x[n - d + 1] at frame n, where d is
  // the position of phase 0's largest tap.
  mDetectionDelay = 0;
  if (table) {
    double best = -1.0;
    for (int k = 0; k < kTruePeakTaps / static_cast<int>(mFactor); ++k) {
      const double v = std::fabs(table[mFactor * k]);
      if (v > best) {
        best = v;
        mDetectionDelay = static_cast<uint32_t>(k);
      }
    }
  }
  Reset();
}

void TruePeakDetector::ProcessBlock(const double* x, int frames, double* peaks)
{
  Run(x, frames, peaks, false);
}

void TruePeakDetector::ProcessBlockForMaxima(const double* x, int frames)
{
  Run(x, frames, nullptr, true);
}

void TruePeakDetector::Run(const double* x, int frames, double* peaks, bool maximaOnly)
{
  if (frames <= 0) return;
  if (frames == 1) {
    // One sample: the sample path does the same, without the block's set-up.
    ProcessSample(x[0]);
    if (peaks) peaks[0] = mPeak;
    return;
  }
  double largest = 0.0;
  double last = 0.0;
  const kvsimd::Kernels& kernels = kvsimd::ActiveKernels();
  if (mFactor != 2 && mFactor != 4) {
    if (peaks) {
      for (int i = 0; i < frames; ++i) peaks[i] = std::fabs(dspmath::SanitizeSample(x[i]));
      largest = kernels.maxAbs(peaks, frames);
    } else {
      largest = kernels.maxFiniteAbs(x, frames);
    }
    last = std::fabs(dspmath::SanitizeSample(x[frames - 1]));
  } else {
    const auto filter = mFactor == 4 ? kernels.fourPhases : kernels.twoPhases;
    const int taps = kTruePeakTaps / static_cast<int>(mFactor);
    const int lead = taps - 1;
    // The history, oldest first, then the chunk's samples.
    double buf[kMaxLead + kChunk];
    double scratch[kChunk];
    const double* h = mHistory + mWritePos;  // h[k] is the input k + 1 samples before the block
    for (int j = 0; j < lead; ++j) buf[j] = h[lead - 1 - j];
    double* cur = buf + lead;
    for (int done = 0; done < frames;) {
      const int n = frames - done < kChunk ? frames - done : kChunk;
      const double leadMagnitude = kernels.maxAbs(buf, lead);
      const double chunkMagnitude = kernels.sanitizeCopy(x + done, n, cur);
      const double magnitude = leadMagnitude > chunkMagnitude ? leadMagnitude : chunkMagnitude;
      const bool lastChunk = done + n == frames;
      if (maximaOnly && magnitude * mBoundGain + kBoundFloor <= mPeakHoldOut) {
        if (lastChunk) filter(cur + n - 1, 1, mTaps, &last);
      } else {
        double* out = peaks ? peaks + done : scratch;
        const double m = filter(cur, n, mTaps, out);
        largest = m > largest ? m : largest;
        last = out[n - 1];
      }
      std::memmove(buf, buf + n, sizeof(double) * static_cast<size_t>(lead));
      done += n;
    }
    // The ring as the samples one by one leave it: only the last `taps` writes remain.
    const uint32_t t = static_cast<uint32_t>(taps);
    for (int j = frames > taps ? frames - taps : 0; j < frames; ++j) {
      const uint32_t q = static_cast<uint32_t>((static_cast<long long>(mWritePos) - 1 - j) % taps + taps) % t;
      const double v = dspmath::SanitizeSample(x[j]);
      mHistory[q] = v;
      mHistory[q + t] = v;
    }
    mWritePos = static_cast<uint32_t>((static_cast<long long>(mWritePos) - frames) % taps + taps) % t;
  }
  mPeak = last;
  if (largest > mPeakHold) mPeakHold = largest;
  if (largest > mPeakHoldOut) mPeakHoldOut = largest;
}

void TruePeakDetector::Reset()
{
  std::memset(mHistory, 0, sizeof(mHistory));
  mWritePos = 0;
  mPeak = 0.0;
  mPeakHold = 0.0;
  mPeakHoldOut = 0.0;
}
