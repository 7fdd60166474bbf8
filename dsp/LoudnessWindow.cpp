#include "dsp/LoudnessWindow.h"

namespace {

int32_t FramesOf(double frames) {
  return frames >= 1.0 && frames < 2.0e9 ? static_cast<int32_t>(frames) : 1;
}

}  // namespace

void LoudnessWindow::Init(double requestedMs, double sampleRate) {
  double ms = requestedMs;
  if (!(ms >= 10.0)) ms = 10.0;  // also catches NaN
  if (ms > 60000.0) ms = 60000.0;
  mMs = ms;
  mLength = FramesOf(ms * 0.001 * sampleRate);
  const double hopSeconds = requestedMs < 200.0 ? 0.5 * requestedMs * 0.001 : 0.1;
  mHopLength = FramesOf(hopSeconds * sampleRate);
  mBuffer.assign(static_cast<size_t>(mLength), 0.0);
  Clear();
}

void LoudnessWindow::Clear() {
  for (double& v : mBuffer) v = 0.0;
  mIndex = 0;
  mSum = 0.0;
  mOutgoing = 0.0;
  mMeanPower = 0.0;
  mMaxPower = 0.0;
  mFull = 0;
  mHopDone = 0;
  mValid = 0;
  mHopCounter = 0;
}

void LoudnessWindow::PushBlock(const double* p, int n) {
  int i = 0;
  while (i < n) {
    // The frames before the next one that wraps the ring or completes a hop change only the
    // sum and the ring; that frame itself takes the full step.
    const int toWrap = mLength - mIndex;
    const int toHop = mHopLength - mHopCounter;
    int plain = (toWrap < toHop ? toWrap : toHop) - 1;
    if (plain > n - i) plain = n - i;
    if (plain > 0) {
      double sum = mSum;
      double outgoing = mOutgoing;
      double* ring = mBuffer.data() + mIndex;
      const double* in = p + i;
      if (mFull) {
        for (int j = 0; j < plain; ++j) {
          sum += in[j];
          outgoing = ring[j];
          ring[j] = in[j];
          const double s = sum - outgoing;
          sum = s > 0.0 ? s : 0.0;
        }
      } else {
        for (int j = 0; j < plain; ++j) {
          sum += in[j];
          outgoing = ring[j];
          ring[j] = in[j];
        }
      }
      mSum = sum;
      mOutgoing = outgoing;
      mIndex += plain;
      mHopCounter += plain;
      mHopDone = 0;
      i += plain;
    }
    if (i < n) Push(p[i++]);
  }
}
