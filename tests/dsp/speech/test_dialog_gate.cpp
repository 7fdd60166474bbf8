// DialogGate: latency and delay lines, the dialogue share, the scripted-decision
// seam, the primed reset, and the mended faults (ring wrap, Init at an unsupported rate,
// non-finite input).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/DialogGate.h"
#include "dsp/speech/SpeechDetector.h"
#include "tests/dsp/speech/SpeechTestUtil.h"

namespace {

// Feeds the dialogue gate one 100 ms block at a time, each with its power, and checks which powers
// it averages and what share of blocks it calls speech. Each power passes through a delay line of
// 21 blocks before it is stored, so the value stored with a speech decision is the one from 21
// blocks earlier. Most tests replace the detector by a scripted source, which makes the sums
// predictable by hand; the others run the real detector. Init must come first and starts
// everything afresh, while Reset clears the sums but keeps what is in the delay lines.
constexpr double kRates[3] = {32000.0, 44100.0, 48000.0};

// A scripted decision source: plays `pattern` cyclically.
struct Script {
  // Must not be empty, since Next takes the call number modulo its size.
  std::vector<int> pattern;
  size_t calls = 0;
  // Has the form SetDecisionSource expects, with the Script itself passed as the context pointer.
  // The Script must therefore live as long as the gate may call it. The two checks confirm that
  // the gate hands over a real block of samples with each request.
  static int Next(void* ctx, const float* samples, int count) {
    auto* s = static_cast<Script*>(ctx);
    EXPECT_NE(samples, nullptr);
    EXPECT_GT(count, 0);
    return s->pattern[s->calls++ % s->pattern.size()];
  }
};

// 100 ms of samples, cut to a whole number: 3200, 4410 and 4800 at the three rates.
int SamplesPerCall(double rate) { return (int)(100 * 0.001 * rate); }

}  // namespace

TEST(DialogGate, ConstructedDisabledWithEmptyDelayLines) {
  DialogGate g;
  EXPECT_FALSE(g.IsEnabled());
  EXPECT_EQ(g.mBlocks, nullptr);
  EXPECT_EQ(g.mDetectorState, nullptr);
  EXPECT_EQ(g.mMomentaryDelay.mCapacity, 128);
  EXPECT_EQ(g.mMomentaryDelay.mLength, 0);
  EXPECT_EQ(g.mShortTermDelay.mPos, 0);
  EXPECT_EQ(g.DelayShortTerm(3.5), 3.5);  // length 0 passes through
  const std::vector<float> x(4800, 0.0f);
  EXPECT_EQ(g.ProcessBlock(1.0, x.data()), 0);
  EXPECT_EQ(g.mBlocksSeen, 0);
  // No block has been counted yet, so the share must come out as 0 and not as 0 / 0.
  EXPECT_EQ(g.DialogPercentage(), 0.0);
}

TEST(DialogGate, LatencyIs21BlocksAtTheSupportedRates) {
  for (double rate : kRates) {
    DialogGate g;
    g.Init(36000, rate, SamplesPerCall(rate));
    ASSERT_TRUE(g.IsEnabled()) << rate;
    // Matches the detector, whose first decision comes on its 21st block. Both delay lines take
    // this length, so momentary and short-term values stay in step with each other.
    EXPECT_EQ(g.LatencyBlocks(), 21) << rate;
    EXPECT_EQ(g.mMomentaryDelay.mLength, 21);
    EXPECT_EQ(g.mShortTermDelay.mLength, 21);
    EXPECT_EQ(g.mCapacity, 36000);
    EXPECT_EQ(g.mSamplesPerCall, SamplesPerCall(rate));
    EXPECT_EQ(g.mBlocksSeen, 0);
  }
}

TEST(DialogGate, At96kHzNothingIsSpeech) {
  DialogGate g;
  g.Init(36000, 96000.0, 9600);
  EXPECT_FALSE(g.IsEnabled());
  // This source would call each block speech, so a result of 0 shows that a disabled gate returns
  // before it asks. The call count at the end confirms it.
  Script always{{1}};
  g.SetDecisionSource(&Script::Next, &always);
  const auto x = speechtest::Sine(200, 96000, 9600, 0.5);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(g.ProcessBlock(0.1, x.data()), 0);
  EXPECT_EQ(g.mBlocksSeen, 0);
  EXPECT_EQ(g.mSpeechBlocks, 0);
  EXPECT_FALSE(g.HoldsBlock());
  EXPECT_EQ(always.calls, 0u);
}

TEST(DialogGate, DelayedPowersAndTheFirst21AreZero) {
  DialogGate g;
  g.Init(36000, 48000.0, 4800);
  Script always{{1}};
  g.SetDecisionSource(&Script::Next, &always);
  const std::vector<float> x(4800, 0.0f);
  for (int k = 0; k < 60; ++k) EXPECT_EQ(g.ProcessBlock(1.0 + k, x.data()), 1);
  // The powers are 1 to 60. Position 21 holds 1.0, the power of block 0, and position 59 holds
  // 39.0; the last 21 powers are still in the line.
  for (int k = 0; k < 60; ++k) EXPECT_EQ(g.mBlocks[k], k < 21 ? 0.0 : 1.0 + (k - 21)) << k;
  EXPECT_EQ(g.mBlockPos, 60);
  EXPECT_EQ(g.mSpeechBlocks, 60);
  double sum = 0;
  for (int k = 0; k < 60; ++k) sum += g.mBlocks[k];
  // The sum is 1 + 2 + ... + 39 = 780, and 780 / 60 = 13. The 21 leading zeros count in the
  // divisor, because their blocks were called speech.
  EXPECT_DOUBLE_EQ(g.mGatedPower, sum / 60);
  EXPECT_DOUBLE_EQ(g.mPowerSum, sum);
  // The short-term line delays by the same latency.
  for (int k = 0; k < 21; ++k) EXPECT_EQ(g.DelayShortTerm(100.0 + k), 0.0);
  EXPECT_EQ(g.DelayShortTerm(0.0), 100.0);
}

TEST(DialogGate, ResetKeepsTheDelayLineContents) {
  DialogGate g;
  g.Init(36000, 44100.0, 4410);
  Script always{{1}};
  g.SetDecisionSource(&Script::Next, &always);
  const std::vector<float> x(4410, 0.0f);
  for (int k = 0; k < 40; ++k) g.ProcessBlock(1.0 + k, x.data());
  for (int k = 0; k < 40; ++k) g.DelayShortTerm(500.0 + k);
  g.Reset();
  EXPECT_EQ(g.mBlocksSeen, 0);
  EXPECT_EQ(g.mBlockPos, 0);
  EXPECT_EQ(g.mGatedPower, 0.0);
  EXPECT_FALSE(g.HoldsBlock());
  // 21 blocks push out exactly what the line held before the reset. They are stored from position
  // 0 again, and the scripted source must still be set for them to be stored at all.
  for (int k = 0; k < 21; ++k) g.ProcessBlock(0.0, x.data());
  // The 21 delayed values after the reset are the powers of the last 21 blocks before it.
  for (int k = 0; k < 21; ++k) EXPECT_EQ(g.mBlocks[k], 1.0 + 19 + k) << k;
  EXPECT_EQ(g.DelayShortTerm(0.0), 500.0 + 19);
}

TEST(DialogGate, ShareAndScriptedDecisions) {
  DialogGate g;
  g.Init(36000, 32000.0, 3200);
  Script s{{1, 0, -1, 1}};  // -1 counts as no speech
  g.SetDecisionSource(&Script::Next, &s);
  const std::vector<float> x(3200, 0.0f);
  int speech = 0;
  // The pattern of four is played 25 times with two speech blocks in each, which gives 50 of 100.
  for (int k = 0; k < 100; ++k) speech += g.ProcessBlock(0.5, x.data());
  EXPECT_EQ(speech, 50);
  EXPECT_EQ(g.mSpeechBlocks, 50);
  EXPECT_EQ(g.mBlocksSeen, 100);
  EXPECT_DOUBLE_EQ(g.DialogPercentage(), 50.0);
  // The seam survives Init and Reset.
  g.Init(36000, 48000.0, 4800);
  const std::vector<float> y(4800, 0.0f);
  // The script has been called 100 times, a multiple of four, so it starts again at its first
  // entry, 1.
  EXPECT_EQ(g.ProcessBlock(0.5, y.data()), 1);
  g.SetDecisionSource(nullptr, nullptr);  // back to the detector: silence is not speech
  for (int k = 0; k < 50; ++k) EXPECT_EQ(g.ProcessBlock(0.5, y.data()), 0);
}

TEST(DialogGate, SpeechBlockWithZeroDelayedPowerLowersTheGatedPower) {
  DialogGate g;
  g.Init(36000, 48000.0, 4800);
  Script s{{1}};
  g.SetDecisionSource(&Script::Next, &s);
  const std::vector<float> x(4800, 0.0f);
  for (int k = 0; k < 30; ++k) g.ProcessBlock(k < 5 ? 2.0 : 0.0, x.data());
  // Delayed: blocks 21 ... 25 hold 2.0, the rest 0 (the first 21 are the line's zeros).
  EXPECT_DOUBLE_EQ(g.mGatedPower, 10.0 / 30);
  g.ProcessBlock(0.0, x.data());
  // The divisor is the number of speech blocks, not of those with power, so one more zero takes
  // the mean from about 0.333 to about 0.323.
  EXPECT_DOUBLE_EQ(g.mGatedPower, 10.0 / 31);
}

// Fault 1: the gate holds a block when the ring is full or the position is above 0.
TEST(DialogGate, HoldsBlockAcrossTheRingWrap) {
  DialogGate g;
  // A ring of just 5 blocks, so that it wraps many times within a short test.
  g.Init(5, 48000.0, 4800);
  Script s{{1}};
  g.SetDecisionSource(&Script::Next, &s);
  const std::vector<float> x(4800, 0.0f);
  for (int k = 0; k < 21; ++k) g.ProcessBlock(0.0, x.data());  // fill the delay line
  for (int k = 0; k < 4; ++k) g.ProcessBlock(0.0, x.data());
  int pos0 = 0;
  // The 25 blocks so far have filled the ring five times over and left the position at 0. It
  // returns to 0 at blocks 30 and 35, which gives the two wraps asked for below. The powers of 4.0
  // have not come through the delay yet, so the gate must hold a block even while the stored
  // powers are 0.
  for (int k = 0; k < 12; ++k) {
    g.ProcessBlock(4.0, x.data());
    if (g.mBlockPos == 0) {
      ++pos0;
      EXPECT_EQ(g.mFull, 1u);
      EXPECT_TRUE(g.HoldsBlock()) << "the ring just wrapped";
    }
  }
  EXPECT_GE(pos0, 2);
  // At most the last 5 speech blocks are averaged: the delayed 4.0s have arrived.
  for (int k = 0; k < 30; ++k) g.ProcessBlock(4.0, x.data());
  EXPECT_DOUBLE_EQ(g.mGatedPower, 4.0);
  EXPECT_TRUE(g.HoldsBlock());
}

// Fault 2: every Init clears every accumulation, whatever the rate, and leaves no dangling pointer.
TEST(DialogGate, InitAtAnUnsupportedRateClearsEverything) {
  DialogGate g;
  g.Init(36000, 48000.0, 4800);
  Script s{{1, 1, 0}};
  g.SetDecisionSource(&Script::Next, &s);
  const std::vector<float> x(4800, 0.0f);
  for (int k = 0; k < 50; ++k) g.ProcessBlock(0.3, x.data());
  for (int k = 0; k < 30; ++k) g.DelayShortTerm(0.7);
  ASSERT_GT(g.DialogPercentage(), 0.0);
  ASSERT_TRUE(g.HoldsBlock());
  // The test first makes sure that there is a share and a held block, so the zeros below come from
  // this call and not from an unused gate.
  g.Init(36000, 96000.0, 9600);
  EXPECT_FALSE(g.IsEnabled());
  EXPECT_EQ(g.mBlocksSeen, 0);
  EXPECT_EQ(g.mSpeechBlocks, 0);
  EXPECT_EQ(g.DialogPercentage(), 0.0);
  EXPECT_EQ(g.mBlockPos, 0);
  EXPECT_EQ(g.mFull, 0u);
  EXPECT_EQ(g.mPowerSum, 0.0);
  EXPECT_EQ(g.mGatedPower, 0.0);
  EXPECT_FALSE(g.HoldsBlock());
  EXPECT_EQ(g.mBlocks, nullptr);
  EXPECT_EQ(g.mDetectorState, nullptr);
  EXPECT_EQ(g.mCapacity, 0);
  EXPECT_EQ(g.mMomentaryDelay.mLength, 0);
  // A delay line of length 0 hands its input straight back, so the 0.7 values fed earlier are
  // gone.
  EXPECT_EQ(g.DelayShortTerm(0.25), 0.25);
  g.Reset();  // harmless while disabled
  EXPECT_EQ(g.ProcessBlock(0.3, x.data()), 0);
  // And back to a supported rate: a fresh start (the first delayed values are 0 again).
  g.Init(36000, 44100.0, 4410);
  ASSERT_TRUE(g.IsEnabled());
  EXPECT_EQ(g.mBlocksSeen, 0);
  // Init clears the lines, unlike Reset, which would let the old values come out here.
  for (int k = 0; k < 21; ++k) EXPECT_EQ(g.DelayShortTerm(9.0), 0.0);
  // Nonsense set-ups disable it too.
  g.Init(36000, std::numeric_limits<double>::quiet_NaN(), 4800);
  EXPECT_FALSE(g.IsEnabled());
  g.Init(0, 48000.0, 4800);
  EXPECT_FALSE(g.IsEnabled());
  g.Init(36000, 48000.0, 0);
  EXPECT_FALSE(g.IsEnabled());
  g.Init(36000, 48000.9, 4800);  // trunc(rate) is 48000
  EXPECT_TRUE(g.IsEnabled());
}

// Fault 4: non-finite samples and powers never reach the detector's features or the sums.
TEST(DialogGate, NonFiniteInputIsTreatedAsZero) {
  DialogGate g;
  g.Init(36000, 48000.0, 4800);
  std::vector<float> bad(4800);
  for (size_t i = 0; i < bad.size(); ++i) bad[i] = i % 2 ? std::numeric_limits<float>::infinity() : std::nanf("");
  for (int k = 0; k < 100; ++k) EXPECT_EQ(g.ProcessBlock(std::numeric_limits<double>::quiet_NaN(), bad.data()), 0);
  // Bad blocks still count as seen, so they lower the dialogue share just as silence does.
  EXPECT_EQ(g.mBlocksSeen, 100);
  const float* f = SpeechDetectorFeatures(g.mDetectorState);
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f[i], 0.0f);
  Script s{{1}};
  g.SetDecisionSource(&Script::Next, &s);
  // The script makes the gate store a power for each block. After the 21 blocks of delay, the last
  // 19 stored values are those fed in this loop, so the zero sums show that NaN and infinity were
  // replaced and not merely delayed.
  for (int k = 0; k < 40; ++k) g.ProcessBlock(k % 2 ? INFINITY : NAN, bad.data());
  EXPECT_EQ(g.mPowerSum, 0.0);
  EXPECT_EQ(g.mGatedPower, 0.0);
}

// A reset restores the primed detector: the same bytes as initialising and priming afresh.
TEST(DialogGate, ResetIsTheFreshlyPrimedDetector) {
  for (double rate : kRates) {
    const int spc = SamplesPerCall(rate);
    DialogGate g;
    g.Init(36000, rate, spc);
    const auto words = speechtest::PinkNoise((size_t)spc * 30, 0.4);
    for (int k = 0; k < 30; ++k) g.ProcessBlock(0.1, words.data() + (size_t)spc * k);
    g.Reset();

    // The fresh detector is built with the same size, rate and block length as the gate's own,
    // since its layout depends on them.
    const uint32_t size = SpeechDetectorSize((uint32_t)rate, (uint32_t)spc);
    std::vector<uint64_t> fresh(size / 8 + 1);
    ASSERT_EQ(SpeechDetectorInit(fresh.data(), size, (uint32_t)rate, (uint32_t)spc), 0);
    const std::vector<float> zeros((size_t)spc, 0.0f);
    // Counts the silent calls without a decision. The loop ends with the first decision, so the
    // detector has then had n + 1 = 21 silent blocks, just as the primed one. The ASSERT above
    // also keeps the loop finite, because a detector whose Init failed returns -1 on each call.
    int n = 0;
    while (SpeechDetectorProcess(fresh.data(), zeros.data(), (uint32_t)spc) == -1) ++n;
    EXPECT_EQ(n, 20);
    // Compares the whole state, so even a filter or history value left over from the noise would
    // be found.
    EXPECT_EQ(std::memcmp(fresh.data(), g.mDetectorState, size), 0) << rate;
  }
}

TEST(DialogGate, TwoGatesShareThePrimedImageButNotTheirState) {
  DialogGate a, b;
  a.Init(36000, 48000.0, 4800);
  b.Init(36000, 48000.0, 4800);
  EXPECT_NE(a.mDetectorState, b.mDetectorState);
  const auto x = speechtest::PinkNoise(4800 * 10, 0.4);
  for (int k = 0; k < 10; ++k) a.ProcessBlock(0.1, x.data() + 4800 * k);
  // b is reset while a is in the middle of its stream; a must keep its count of 10.
  b.Reset();
  EXPECT_EQ(a.mBlocksSeen, 10);
  EXPECT_EQ(b.mBlocksSeen, 0);
}

TEST(DialogGate, SilenceThroughTheRealDetectorIsNeverSpeech) {
  for (double rate : kRates) {
    DialogGate g;
    g.Init(36000, rate, SamplesPerCall(rate));
    const std::vector<float> x((size_t)SamplesPerCall(rate), 0.0f);
    // The power is above 0 on purpose: the decision has to come from the samples, and a block that
    // is not speech must not have its power stored.
    for (int k = 0; k < 80; ++k) ASSERT_EQ(g.ProcessBlock(1e-3, x.data()), 0);
    EXPECT_EQ(g.mSpeechBlocks, 0);
    EXPECT_FALSE(g.HoldsBlock());
    EXPECT_EQ(g.DialogPercentage(), 0.0);
  }
}

TEST(DialogGate, SpokenWordsRaiseTheDialogueShare) {
  for (double rate : kRates) {
    const auto words = speechtest::SpokenWords((int)rate);
    if (words.empty()) GTEST_SKIP() << "espeak-ng or sox not available";
    const int spc = SamplesPerCall(rate);
    DialogGate g;
    g.Init(36000, rate, spc);
    // No silence is fed first, because Init already leaves the detector primed. The first blocks,
    // with their partly silent history, count towards the share, so the bound is half.
    for (size_t i = 0; i + (size_t)spc <= words.size(); i += (size_t)spc) g.ProcessBlock(0.01, words.data() + i);
    EXPECT_GT(g.DialogPercentage(), 50.0) << rate;
    EXPECT_TRUE(g.HoldsBlock());
  }
}
