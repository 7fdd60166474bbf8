#include <gtest/gtest.h>

#include "dsp/AlertTrigger.h"

namespace {

AlertTrigger Make(uint32_t mode, uint32_t direction, double level, double period) {
  AlertTrigger a;
  a.mMode = mode;
  a.mDirection = direction;
  a.mLevel = level;
  a.mPeriod = period;
  return a;
}

// Number of consecutive 100 ms updates with the condition true until the first firing,
// 0 when it does not fire within the limit.
int UpdatesUntilFire(AlertTrigger a, int limit) {
  for (int i = 1; i <= limit; ++i) {
    a.Update(1.0, 100.0);
    if (a.mCount > 0) return i;
  }
  return 0;
}

// The wait as it was with "accumulate while below the period" (the form that never fires
// when the sum lands exactly on the period).
int OldRuleUpdatesUntilFire(double period, int limit) {
  double elapsed = 0.0;
  for (int i = 1; i <= limit; ++i) {
    if (elapsed < period) elapsed += 100.0 / 1000.0;
    if (elapsed > period) return i;
  }
  return 0;
}

}  // namespace

TEST(AlertTrigger, OnModeKeepsShowingAndCountsEveryFiringUpdate) {
  AlertTrigger a = Make(AlertTrigger::kOn, 1, -10.0, 0.0);
  for (int i = 0; i < 3; ++i) a.Update(-9.0, 100.0);
  EXPECT_EQ(a.mCount, 3);
  EXPECT_EQ(a.mActive, 1);
  a.Update(-11.0, 100.0);
  EXPECT_EQ(a.mActive, 1);
  EXPECT_EQ(a.mElapsed, 0.0);
  EXPECT_EQ(a.mCount, 3);
}

TEST(AlertTrigger, AutoModeFollowsTheConditionAndEqualityNeverFires) {
  AlertTrigger a = Make(AlertTrigger::kAuto, 0, -30.0, 0.0);
  a.Update(-31.0, 100.0);
  EXPECT_EQ(a.mActive, 1);
  a.Update(-30.0, 100.0);  // at the level: not beyond it
  EXPECT_EQ(a.mActive, 0);
  a.Update(-35.0, 100.0);
  EXPECT_EQ(a.mActive, 1);
  EXPECT_EQ(a.mCount, 2);

  AlertTrigger up = Make(AlertTrigger::kOn, 1, 5.0, 0.0);
  up.Update(5.0, 100.0);
  EXPECT_EQ(up.mCount, 0);
}

TEST(AlertTrigger, OffClearsActiveButKeepsTheCount) {
  AlertTrigger a = Make(AlertTrigger::kOn, 1, 0.0, 0.0);
  a.Update(1.0, 100.0);
  a.Update(1.0, 100.0);
  a.mMode = AlertTrigger::kOff;
  a.Update(1.0, 100.0);
  EXPECT_EQ(a.mActive, 0);
  EXPECT_EQ(a.mCount, 2);
}

TEST(AlertTrigger, PeriodWaitsAndAMissRestartsTheWait) {
  AlertTrigger a = Make(AlertTrigger::kAuto, 1, 0.0, 1.0);
  for (int i = 0; i < 10; ++i) a.Update(1.0, 100.0);
  EXPECT_EQ(a.mCount, 0);
  a.Update(-1.0, 100.0);  // one miss
  EXPECT_EQ(a.mElapsed, 0.0);
  for (int i = 0; i < 10; ++i) a.Update(1.0, 100.0);
  EXPECT_EQ(a.mCount, 0);
  a.Update(1.0, 100.0);  // the eleventh consecutive update fires
  EXPECT_EQ(a.mCount, 1);
  const double elapsed = a.mElapsed;
  a.Update(1.0, 100.0);  // every further update fires, elapsed stays
  EXPECT_EQ(a.mCount, 2);
  EXPECT_EQ(a.mElapsed, elapsed);
}

TEST(AlertTrigger, NineteenSecondPeriodFires) {
  AlertTrigger a = Make(AlertTrigger::kOn, 1, 0.0, 19.0);
  EXPECT_EQ(UpdatesUntilFire(a, 1000), 191);
}

TEST(AlertTrigger, EveryWholeSecondPeriodFiresAndOthersKeepTheirTiming) {
  for (int seconds = 1; seconds <= 60; ++seconds) {
    const double period = seconds;
    const int fixed = UpdatesUntilFire(Make(AlertTrigger::kOn, 1, 0.0, period), 1000);
    const int old = OldRuleUpdatesUntilFire(period, 1000);
    ASSERT_GT(fixed, 0) << "period " << seconds;
    if (old != 0) {
      EXPECT_EQ(fixed, old) << "period " << seconds;
    } else {
      EXPECT_EQ(fixed, seconds * 10 + 1) << "period " << seconds;
    }
  }
}
