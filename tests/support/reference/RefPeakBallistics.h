// Reference model: the peak meter's step as it was first written.
#pragma once

#include <cstdint>

#include "dsp/PeakBallistics.h"

namespace ref {

// Advances a meter by one value x: updates both maxima, smooths the level, then lets the held peak
// rise, hold or release.
inline void RefStep(PeakBallistics& m, double x) {
  if (x > m.mPeakMax) m.mPeakMax = x;
  if (x > m.mLevelMax) m.mLevelMax = x;
  m.mLevel = x + (m.mLevel - x) * (x > m.mLevel ? m.mAttack : m.mRelease);
  if (x > m.mHeld) {
    m.mHeld = x + (m.mHeld - x) * m.mHoldAttack;
    m.mHoldCounter = 0;
    m.mHoldState = PeakBallistics::kHolding;
    return;
  }
  if (m.mHoldState == PeakBallistics::kHolding) {
    // The count before the increment decides, so with mHoldLength 2 the third call without a
    // higher x ends the hold and already releases below.
    const int32_t old = m.mHoldCounter;
    if (m.mHoldCounter < 0x7fffffff) m.mHoldCounter += 1;
    if (old >= m.mHoldLength) m.mHoldState = PeakBallistics::kReleasing;
  }
  if (m.mHoldState == PeakBallistics::kReleasing) m.mHeld = x + (m.mHeld - x) * m.mHoldRelease;
}

}  // namespace ref
