// AlertTrigger: watches one measured value against a level over time and counts how often
// it is beyond it. The plug-in holds fifteen; each is updated once per history tick.
#pragma once

#include <cstdint>

struct AlertTrigger {
  enum Mode : uint32_t { kOff = 0, kOn = 1, kAuto = 2 };

  int32_t mCount = 0;       // updates that fired since the record was cleared
  double mElapsed = 0.0;    // seconds the condition has held so far (with a period)
  uint8_t mActive = 0;      // 1 while the alert shows as triggered
  uint32_t mDirection = 0;  // 1: watches for values above the level; 0: below
  uint32_t mMode = kOff;    // "Off", "On" or "Auto"
  double mLevel = 0.0;      // the limit, in the unit of the watched value
  double mPeriod = 0.0;     // seconds the condition must last; 0 fires at once
  uint32_t mResets = 0;     // how often the record was cleared: a reader that latched what it
                            // showed lets it go when this changes

  // One observation of the watched value; stepMs is the time since the previous one.
  void Update(double value, double stepMs);

  bool operator==(const AlertTrigger&) const = default;

  // Clears count, elapsed time and the active flag; the settings stay.
  void Reset() {
    mCount = 0;
    mElapsed = 0.0;
    mActive = 0;
    ++mResets;
  }
};
