// Peak meters side by side (StepChannels) against the reference model of the meter's step:
// every field the same bits after every block, for 1 to 12 meters (every vector width and
// remainder), through rises, holds that run out, releases, rises while releasing, silence
// and NaN inputs, under every instruction-set build.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/PeakBallistics.h"
#include "tests/support/reference/IsaParam.h"
#include "tests/support/reference/RefPeakBallistics.h"
#include "tests/support/reference/TestSignals.h"

namespace {

class BallisticsBlockReference : public ::testing::TestWithParam<kvsimd::Isa> {};

// Input of meter c at frame i: bursts of noise every 1.3 s (a different level each time,
// so a hold runs out, releases and is met by a new rise), NaN now and then.
double Input(int c, long i, ref::SignalSource& noise, double rate) {
  const double u = std::fabs(noise.Next());
  if (i % 9973 == 101 + c) return std::numeric_limits<double>::quiet_NaN();
  const long period = static_cast<long>(1.3 * rate);
  const long k = i / period;
  const bool burst = i % period < static_cast<long>(0.05 * rate);
  return burst ? u * (0.2 + 0.15 * static_cast<double>((k * 5 + c) % 7)) : 0.001 * u;
}

TEST_P(BallisticsBlockReference, MatchesTheMetersStep) {
  KV_FORCE_ISA_OR_SKIP(GetParam());
  const double rate = 4000.0;  // a hold of 3 s is 12000 frames
  const int lengths[] = {1000, 1, 4097, 33, 2};
  for (int count = 1; count <= 12; ++count) {
    std::vector<PeakBallistics> a(static_cast<size_t>(count)), b(a.size());
    std::vector<ref::SignalSource> noise;
    for (int c = 0; c < count; ++c) {
      a[static_cast<size_t>(c)].Init(rate);
      b[static_cast<size_t>(c)].Init(rate);
      noise.emplace_back(ref::Signal::kNoise, rate, c);
    }
    std::vector<std::vector<double>> x(a.size());
    long frame = 0;
    for (int blockIndex = 0; frame < static_cast<long>(12.0 * rate); ++blockIndex) {
      const int n = lengths[blockIndex % std::size(lengths)];
      std::vector<PeakBallistics*> meters;
      std::vector<const double*> inputs;
      for (int c = 0; c < count; ++c) {
        x[static_cast<size_t>(c)].resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
          const double v = Input(c, frame + i, noise[static_cast<size_t>(c)], rate);
          x[static_cast<size_t>(c)][static_cast<size_t>(i)] = v;
          ref::RefStep(b[static_cast<size_t>(c)], v);
        }
        meters.push_back(&a[static_cast<size_t>(c)]);
        inputs.push_back(x[static_cast<size_t>(c)].data());
      }
      PeakBallistics::StepChannels(meters.data(), inputs.data(), count, n);
      frame += n;
      for (int c = 0; c < count; ++c) {
        const PeakBallistics& p = a[static_cast<size_t>(c)];
        const PeakBallistics& q = b[static_cast<size_t>(c)];
        ASSERT_TRUE(ref::SameBits(p.mLevel, q.mLevel) && ref::SameBits(p.mLevelMax, q.mLevelMax) &&
                    ref::SameBits(p.mHeld, q.mHeld) && ref::SameBits(p.mPeakMax, q.mPeakMax) &&
                    p.mHoldCounter == q.mHoldCounter && p.mHoldState == q.mHoldState)
            << count << " meters, meter " << c << ", frame " << frame;
      }
    }
    // The case went through every state.
    EXPECT_EQ(b[0].mHoldState, PeakBallistics::kReleasing);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, BallisticsBlockReference, ::testing::ValuesIn(kvsimd::kAllIsas),
                         ref::IsaParamName);

}  // namespace
