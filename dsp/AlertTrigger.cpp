#include "dsp/AlertTrigger.h"

void AlertTrigger::Update(double value, double stepMs) {
  if (mMode == kOff) {
    mActive = 0;
    return;
  }
  const bool beyond = mDirection == 1 ? value > mLevel : value < mLevel;
  if (!beyond) {
    if (mMode != kOn) mActive = 0;  // "Auto" follows the condition; "On" stays shown
    mElapsed = 0.0;
    return;
  }
  if (mPeriod != 0.0) {
    // The elapsed time keeps growing while it has not passed the period. Sums of 0.1 s steps
    // can land exactly on the period (190 steps make exactly 19.0); testing "at most" rather
    // than "below" lets the next step pass it instead of waiting for ever.
    if (mElapsed <= mPeriod) mElapsed += stepMs / 1000.0;
    if (!(mElapsed > mPeriod)) return;
  }
  mActive = 1;
  mCount += 1;
}
