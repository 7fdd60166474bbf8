#include "dsp/SlidingPeakMax.h"

void SlidingPeakMax::Init(double windowMs, double sampleRate) {
  const double frames = windowMs * 0.001 * sampleRate;
  mWindowLength = frames >= 1.0 && frames < 2.0e9 ? static_cast<int32_t>(frames) : 1;
  mRing.assign(static_cast<size_t>(mWindowLength), 0.0);
  Clear();
}

void SlidingPeakMax::Clear() {
  for (int32_t& b : mBins) b = -1;
  for (double& v : mRing) v = 0.0;
  mCurrentMax = 0.0;
  mFull = 0;
  mPosition = 0;
  mTopHint = -1;
}

int SlidingPeakMax::BinOf(double levelDb) {
  // Limited to -144 ... 144 (a NaN goes to the bottom) and checked against the table.
  const double lo = kBottom + 1.0, hi = kTop - 1.0;
  const double v = levelDb > lo ? (levelDb < hi ? levelDb : hi) : lo;
  int bin = static_cast<int>((v - kBottom) / kSpan * kBinCount);
  if (bin < 0) bin = 0;
  if (bin >= kBinCount) bin = kBinCount - 1;
  return bin;
}

void SlidingPeakMax::Update(double levelDb) {
  if (mRing.empty()) return;
  mCurrentMax = levelDb;
  const int bin = BinOf(levelDb);
  if (mFull) {
    const int leaving = BinOf(mRing[static_cast<size_t>(mPosition)]);
    if (mBins[leaving] == mPosition) mBins[leaving] = -1;
  }
  mBins[bin] = mPosition;
  if (bin > mTopHint) mTopHint = bin;
  mRing[static_cast<size_t>(mPosition)] = levelDb;
  mPosition += 1;
  if (mPosition >= mWindowLength) {
    mPosition = 0;
    mFull = 1;
  }
}

double SlidingPeakMax::Read() {
  for (int b = mTopHint; b >= 0; --b) {
    if (mBins[b] >= 0) {
      mCurrentMax = static_cast<double>(b) / kBinCount * kSpan + kBottom;
      mTopHint = b;
      return mCurrentMax;
    }
  }
  mTopHint = -1;
  return mCurrentMax;
}
