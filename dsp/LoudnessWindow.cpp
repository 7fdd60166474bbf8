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
  Reset();
}

void LoudnessWindow::Reset() {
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

int LoudnessWindow::PlainFrames() const {
  const int toWrap = mLength - mIndex;
  const int toHop = mHopLength - mHopCounter;
  return (toWrap < toHop ? toWrap : toHop) - 1;
}

namespace {

// The running sum over plain frames: before the ring is full nothing leaves it; once full, the
// outgoing power leaves and the sum never drops below 0.
template <bool kFull>
inline void PlainStep(double& sum, double& outgoing, double* ring, double p) {
  sum += p;
  outgoing = *ring;
  *ring = p;
  if (kFull) {
    const double s = sum - outgoing;
    sum = s > 0.0 ? s : 0.0;
  }
}

template <bool kFullA, bool kFullB>
void PlainPair(double& sumA, double& outA, double* ringA, double& sumB, double& outB, double* ringB, const double* p,
               int count) {
  double a = sumA, oa = outA, b = sumB, ob = outB;
  for (int j = 0; j < count; ++j) {
    PlainStep<kFullA>(a, oa, ringA + j, p[j]);
    PlainStep<kFullB>(b, ob, ringB + j, p[j]);
  }
  sumA = a;
  outA = oa;
  sumB = b;
  outB = ob;
}

}  // namespace

void LoudnessWindow::PushPlain(const double* p, int count) {
  double* ring = RingAt();
  double sum = mSum, outgoing = mOutgoing;
  if (mFull) {
    for (int j = 0; j < count; ++j) PlainStep<true>(sum, outgoing, ring + j, p[j]);
  } else {
    for (int j = 0; j < count; ++j) PlainStep<false>(sum, outgoing, ring + j, p[j]);
  }
  AdvancePlain(count, sum, outgoing);
}

void LoudnessWindow::AdvancePlain(int count, double sum, double outgoing) {
  mSum = sum;
  mOutgoing = outgoing;
  mIndex += count;
  mHopCounter += count;
  mHopDone = 0;
}

void LoudnessWindow::PushBlock(const double* p, int n) {
  // The frames before the next one that wraps the ring or completes a hop change only the sum
  // and the ring; that frame itself takes the full step.
  for (int i = 0; i < n;) {
    const int plain = PlainFrames() < n - i ? PlainFrames() : n - i;
    if (plain > 0) {
      PushPlain(p + i, plain);
      i += plain;
    }
    if (i < n) Push(p[i++]);
  }
}

void LoudnessWindow::PushBlock(LoudnessWindow& a, LoudnessWindow& b, const double* p, int n) {
  for (int i = 0; i < n;) {
    int plain = a.PlainFrames() < b.PlainFrames() ? a.PlainFrames() : b.PlainFrames();
    if (plain > n - i) plain = n - i;
    if (plain > 0) {
      double sa = a.mSum, oa = a.mOutgoing, sb = b.mSum, ob = b.mOutgoing;
      double* ra = a.RingAt();
      double* rb = b.RingAt();
      const double* q = p + i;
      if (a.mFull && b.mFull) {
        PlainPair<true, true>(sa, oa, ra, sb, ob, rb, q, plain);
      } else if (a.mFull) {
        PlainPair<true, false>(sa, oa, ra, sb, ob, rb, q, plain);
      } else if (b.mFull) {
        PlainPair<false, true>(sa, oa, ra, sb, ob, rb, q, plain);
      } else {
        PlainPair<false, false>(sa, oa, ra, sb, ob, rb, q, plain);
      }
      a.AdvancePlain(plain, sa, oa);
      b.AdvancePlain(plain, sb, ob);
      i += plain;
    }
    if (i < n) {
      // The frame where one of them wraps or hops: each window on its own.
      a.PushBlock(p + i, 1);
      b.PushBlock(p + i, 1);
      ++i;
    }
  }
}
