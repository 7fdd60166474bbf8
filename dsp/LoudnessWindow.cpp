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
