#include "dsp/TruePeakDetector.h"

#include <cstring>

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
  for (int k = 0; k < kTaps4; ++k)
    for (int p = 0; p < 4; ++p) mCoef4[k][p] = kTruePeakTable4x[p + 4 * k];
  for (int k = 0; k < kTaps2; ++k)
    for (int p = 0; p < 2; ++p) mCoef2[k][p] = kTruePeakTable2x[p + 2 * k] * (2.0 / sum2);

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
  Clear();
}

void TruePeakDetector::ProcessBlock(const double* x, int frames)
{
  for (int i = 0; i < frames; ++i) ProcessSample(x[i]);
}

void TruePeakDetector::Clear()
{
  std::memset(mHistory, 0, sizeof(mHistory));
  mWritePos = 0;
  mPeak = 0.0;
  mPeakHold = 0.0;
  mPeakHoldOut = 0.0;
}
