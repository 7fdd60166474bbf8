#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "dsp/LoudnessEngine.h"
#include "dsp/LoudnessLevels.h"

namespace {

// Scripted speech decisions: block k (0-based, in the order the gate is asked) is speech
// when it lies in [a0, a1) or [b0, b1).
struct Script {
  int calls = 0;
  int a0, a1, b0, b1;
};

int Decide(void* context, const float*, int) {
  Script* s = static_cast<Script*>(context);
  const int k = s->calls++;
  return (k >= s->a0 && k < s->a1) || (k >= s->b0 && k < s->b1) ? 1 : 0;
}

double PowerOfShown(double shown) { return std::pow(10.0, shown / 10.0); }

}  // namespace

TEST(DialogGating, ScriptedSpeechGivesTheExactGatedLoudnessAndShare) {
  const double rate = 48000.0;
  auto e = std::make_unique<LoudnessEngine>();
  e->Init(rate, 3000.0, 400.0, kGateDialog);
  ASSERT_TRUE(e->mDialogGate.IsEnabled());
  ASSERT_EQ(e->mDialogGate.LatencyBlocks(), 21);
  // 20 s at p1, then 20 s at p2: 400 blocks of 100 ms. A speech block meets the momentary
  // and short-term powers of 21 blocks earlier, so blocks 55..99 carry complete windows of
  // p1 and blocks 250..299 complete windows of p2.
  Script script{0, 55, 100, 250, 300};
  e->mDialogGate.SetDecisionSource(&Decide, &script);
  const double p1 = PowerOfShown(-29.95), p2 = PowerOfShown(-17.95);
  const ChannelConfigRow* row = &ChannelConfigTable[0];
  for (int seg = 0; seg < 2; ++seg) {
    const double a = std::sqrt(seg == 0 ? p1 : p2);
    const double w[kMaxChannels] = {a};
    const double s[kMaxChannels] = {0.25, 0.25};
    for (int i = 0; i < 20 * 48000; ++i) {
      e->ProcessPeaks(s, row, 0);
      e->ProcessFrame(w, row, 0, true, 0.1);
    }
  }
  EXPECT_EQ(script.calls, 400);
  EXPECT_EQ(e->mDialogGate.mBlocksSeen, 400);
  EXPECT_EQ(e->mDialogGate.mSpeechBlocks, 95);
  EXPECT_DOUBLE_EQ(e->mDialogGate.DialogPercentage(), 23.75);
  const double gated = (45.0 * p1 + 50.0 * p2) / 95.0;
  EXPECT_NEAR(e->mDialogGate.mGatedPower / gated, 1.0, 1e-9);
  EXPECT_NEAR(e->DialogLoudness() + 0.691, 10.0 * std::log10(gated), 1e-6);
  EXPECT_EQ(e->mDialogPresent, 0u);  // the last block was not speech

  // PLR against the dialogue-gated loudness: peak -12.0 dBFS.
  const double il = std::floor(e->DialogLoudness() * 10.0 + 0.5) / 10.0;
  EXPECT_NEAR(e->mPLR, -12.0 - il, 1e-9);

  // The dialogue range holds the delayed short-term powers of the speech blocks only and
  // has no relative gate: the bins of -29.95 and -17.95 (as shown).
  EXPECT_EQ(e->mDialogRange.mBlockCount, 95);
  EXPECT_NEAR(e->mDialogRange.mLowLevel, -30.0, 1e-9);
  EXPECT_NEAR(e->mDialogRange.mHighLevel, -18.0, 1e-9);
  EXPECT_EQ(e->mDialogRange.mRangeLU, 12.0);
  // The programme integrated loudness is measured alongside (relative gate -10 LU).
  const double programme = 10.0 * std::log10((p1 + p2) / 2.0);
  EXPECT_NEAR(e->mIntegrator.mIntegrated + 0.691, programme, 0.05);
}

TEST(DialogGating, ResetClearsTheShareAndKeepsTheScript) {
  auto e = std::make_unique<LoudnessEngine>();
  e->Init(44100.0, 3000.0, 400.0, kGateDialog);
  Script script{0, 0, 1000000, 0, 0};
  e->mDialogGate.SetDecisionSource(&Decide, &script);
  const double w[kMaxChannels] = {0.1};
  const double s[kMaxChannels] = {0.1};
  for (int i = 0; i < 44100 * 3; ++i) {
    e->ProcessPeaks(s, &ChannelConfigTable[0], 0);
    e->ProcessFrame(w, &ChannelConfigTable[0], 0, true, 0.1);
  }
  EXPECT_EQ(e->mDialogGate.mBlocksSeen, 30);
  EXPECT_EQ(e->mDialogPresent, 1u);
  e->Reset();
  EXPECT_EQ(e->mDialogGate.mBlocksSeen, 0);
  EXPECT_EQ(e->mDialogPresent, 0u);
  EXPECT_FALSE(e->mDialogRange.HoldsBlock());
  EXPECT_FALSE(e->mDialogGate.HoldsBlock());
}
