/*
 * Feeds hand-counted level sequences to the windowed maximum and to the peak ballistics, both set
 * up at 1000 frames per second so that one frame is one millisecond. Window readings are compared
 * within one 0.1 dB bin, because a reading is the lower edge of a bin and not the level that went
 * in. The ballistics test checks the public fields after the rise, the hold and the release in
 * turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/PeakBallistics.h"
#include "dsp/SlidingPeakMax.h"

TEST(SlidingPeakMax, ForgetsAPeakOneWindowLaterUnlessTheLevelRecurs) {
  SlidingPeakMax m;
  m.Init(10.0, 1000.0);  // 10 frames
  ASSERT_EQ(m.WindowLength(), 10);
  m.Update(-3.0);
  for (int i = 0; i < 9; ++i) m.Update(-20.0);
  EXPECT_NEAR(m.Read(), -3.0, 0.1 + 1e-9);
  m.Update(-20.0);  // the -3 dB frame leaves now
  EXPECT_NEAR(m.Read(), -20.0, 0.1 + 1e-9);

  SlidingPeakMax k;
  k.Init(10.0, 1000.0);
  k.Update(-3.0);
  for (int i = 0; i < 4; ++i) k.Update(-20.0);
  k.Update(-3.0);  // same 0.1 dB bin, later: keeps the bin
  // Frame 0 leaves during this loop, so only frame 5 holds the reading up; it leaves with the last
  // frame of the next loop.
  for (int i = 0; i < 5; ++i) k.Update(-20.0);
  EXPECT_NEAR(k.Read(), -3.0, 0.1 + 1e-9);
  for (int i = 0; i < 5; ++i) k.Update(-20.0);
  EXPECT_NEAR(k.Read(), -20.0, 0.1 + 1e-9);
}

TEST(SlidingPeakMax, ReadsToTheTenthBelowAndLimitsExtremeLevels) {
  SlidingPeakMax m;
  m.Init(100.0, 1000.0);
  m.Update(-6.04);
  const double v = m.Read();
  EXPECT_LE(v, -6.04);
  EXPECT_GT(v, -6.04 - 0.1 - 1e-9);
  m.Update(std::numeric_limits<double>::infinity());
  EXPECT_NEAR(m.Read(), 144.0, 0.1 + 1e-9);
  SlidingPeakMax n;
  n.Init(100.0, 1000.0);
  // Both frames stay inside the 100-frame window, so a NaN counted in a higher bin would show in
  // the reading.
  n.Update(std::numeric_limits<double>::quiet_NaN());
  n.Update(-std::numeric_limits<double>::infinity());
  EXPECT_NEAR(n.Read(), -144.0, 0.1 + 1e-9);
}

TEST(PeakBallistics, HoldsThreeSecondsThenFallsTwentyDbPerSecond) {
  const double rate = 1000.0;
  PeakBallistics p;
  p.Init(rate);
  p.Step(1.0);
  EXPECT_EQ(p.mLevel, 1.0);
  EXPECT_EQ(p.mHeld, 1.0);
  for (int i = 0; i < 1000; ++i) p.Step(0.0);
  EXPECT_NEAR(p.mLevel, 0.1, 1e-9);  // -20 dB after one second
  for (int i = 1000; i < 3000; ++i) p.Step(0.0);
  EXPECT_EQ(p.mHeld, 1.0);  // still held 3 s after the rise
  EXPECT_EQ(p.mHoldState, static_cast<uint32_t>(PeakBallistics::kHolding));
  p.Step(0.0);
  EXPECT_EQ(p.mHoldState, static_cast<uint32_t>(PeakBallistics::kReleasing));
  // The step above was the first of the release, so 999 more make one second: 1.0 falls to 0.1.
  for (int i = 1; i < 1000; ++i) p.Step(0.0);
  EXPECT_NEAR(p.mHeld, 0.1, 1e-9);
  EXPECT_EQ(p.mPeakMax, 1.0);
  EXPECT_EQ(p.mLevelMax, 1.0);
  p.Step(0.5);  // a new rise holds again
  EXPECT_EQ(p.mHeld, 0.5);
  EXPECT_EQ(p.mHoldState, static_cast<uint32_t>(PeakBallistics::kHolding));
}
