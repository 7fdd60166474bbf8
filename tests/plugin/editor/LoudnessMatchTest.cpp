// The loudness match: the new pre-gain from the measured loudness, the target and the current
// pre-gain, its preconditions, and the match on a programme end to end.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/LoudnessLevels.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::FeedSilence;
using metertest::FeedSineAt;
using metertest::HeldMouse;
using metertest::MakeMeter;
using metertest::SetParam;
using metertest::TextIndex;

namespace {

class LoudnessMatchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }

  // A meter with some history, so that a reset shows.
  std::unique_ptr<Korvanelle> Measuring() {
    auto k = MakeMeter(2, 48000.0);
    metertest::SetEbuMode(*k);
    long t = 0;
    FeedSineAt(*k, 1.0, -30.0, &t);
    return k;
  }
  static double PreGain(Korvanelle& k) { return k.GetParam(kPreGain)->mValue; }
  // Clicks a match button: the command while the mouse is held.
  static void Click(Korvanelle& k, int id) {
    HeldMouse held(k);
    k.HandleParamChange(id);
  }
};

TEST_F(LoudnessMatchTest, IntegratedLoudnessMeetsTheTargetWhateverTheReferenceOffset) {
  struct Case {
    const char* what;
    double engineIntegrated;  // the engine's scale: shown LUFS less 0.691
    double target, refOffset, preGain;
    double expected;
  };
  // -18.04 on the engine's scale shows -17.349, matched as -17.3.
  for (const Case c : {Case{"worked example", -18.04, -23.0, 0.0, 0.0, -5.7},
                       Case{"offset -23, target -23", -18.04, -23.0, -23.0, 0.0, -5.7},
                       Case{"offset +5", -18.04, -23.0, 5.0, 0.0, -5.7},
                       Case{"with a pre-gain", -18.04, -23.0, 0.0, 2.0, -3.7},
                       Case{"louder target", -30.691, -16.0, -23.0, 0.0, 14.0},
                       Case{"beyond the pre-gain range", -50.691, 24.0, 0.0, 0.0, 60.0}}) {
    auto k = Measuring();
    SetParam(*k, kRefOffset, c.refOffset);
    SetParam(*k, kLoudness_Target, c.target);
    SetParam(*k, kPreGain, c.preGain);
    long t = 0;
    FeedSineAt(*k, 0.5, -30.0, &t);
    auto& integrator = k->mLoudnessEngine->mIntegrator;
    integrator.mIntegrated = c.engineIntegrated;
    integrator.mBlockCount = 1;
    ASSERT_GT(k->mHistory.Count(), 0);
    Click(*k, kCmdMatchIL);
    EXPECT_NEAR(PreGain(*k), c.expected, 1e-9) << c.what;
    EXPECT_NEAR(k->mPreGain, c.expected, 1e-9) << c.what;
    EXPECT_NEAR(k->mPreGainLinear, std::exp(c.expected * 0.11512925464970228), 1e-12) << c.what;
    EXPECT_EQ(k->mHistory.Count(), 0) << c.what << ": the measurement starts again";
  }
}

TEST_F(LoudnessMatchTest, MaximaAreMatchedFromTheirWindows) {
  // A -30 dBFS sine: short-term and momentary maxima read -30.0.
  for (int id : {kCmdMatchSLMax, kCmdMatchMLMax}) {
    auto k = MakeMeter(2, 48000.0);
    metertest::SetEbuMode(*k);
    SetParam(*k, kLoudness_Target, -23.0);
    long t = 0;
    FeedSineAt(*k, 4.0, -30.0, &t);
    Click(*k, id);
    EXPECT_NEAR(PreGain(*k), 7.0, 1e-9) << id;
  }
}

TEST_F(LoudnessMatchTest, NothingHappensWithoutAValidMeasurementOrAClick) {
  struct Case {
    const char* what;
    int id;
    int gate;  // "Gating mode" text index
    bool silence;
    bool click;
  };
  const int g10 = TextIndex(kGate_mode, "G10");
  const int dial = TextIndex(kGate_mode, "Dial");
  for (const Case c : {
           Case{"no click", kCmdMatchIL, g10, false, false},
           Case{"SL Max without a click", kCmdMatchSLMax, g10, false, false},
           Case{"no gated block yet", kCmdMatchIL, g10, true, true},
           Case{"silence: SL Max -143.3", kCmdMatchSLMax, g10, true, true},
           Case{"silence: ML Max -143.3", kCmdMatchMLMax, g10, true, true},
           Case{"dialogue gating without speech", kCmdMatchIL, dial, false, true},
           Case{"ML Max under dialogue gating", kCmdMatchMLMax, dial, false, true},
       }) {
    auto k = MakeMeter(2, 48000.0);
    metertest::SetEbuMode(*k);
    SetParam(*k, kGate_mode, c.gate);
    long t = 0;
    if (c.silence) {
      FeedSilence(*k, 4.0);
    } else {
      FeedSineAt(*k, 4.0, -30.0, &t);  // a sine: no speech for the dialogue gate
    }
    const int records = k->mHistory.Count();
    ASSERT_GT(records, 0);
    if (c.click) {
      Click(*k, c.id);
    } else {
      k->HandleParamChange(c.id);
    }
    EXPECT_EQ(PreGain(*k), 0.0) << c.what;
    EXPECT_EQ(k->mPreGainLinear, 1.0) << c.what;
    EXPECT_EQ(k->mHistory.Count(), records) << c.what << ": no reset";
  }
}

TEST_F(LoudnessMatchTest, IntegratedLoudnessBelowTheAbsoluteGateIsNotMatched) {
  for (const double shown : {-70.0, -80.0, -143.3}) {
    auto k = Measuring();
    auto& integrator = k->mLoudnessEngine->mIntegrator;
    integrator.mIntegrated = shown - kv::kLoudnessOffset;
    integrator.mBlockCount = 5;
    Click(*k, kCmdMatchIL);
    EXPECT_EQ(PreGain(*k), 0.0) << shown;
  }
}

TEST_F(LoudnessMatchTest, DialogueGatingMatchesTheSpeechLoudness) {
  auto k = MakeMeter(2, 48000.0);
  metertest::SetEbuMode(*k);
  SetParam(*k, kGate_mode, TextIndex(kGate_mode, "Dial"));
  SetParam(*k, kLoudness_Target, -23.0);
  auto& gate = k->mLoudnessEngine->mDialogGate;
  gate.mGatedPower = kv::LevelDbToPower(-20.0);  // shows -20.0
  gate.mBlockPos = 1;
  Click(*k, kCmdMatchIL);
  EXPECT_NEAR(PreGain(*k), -3.0, 1e-9);
}

TEST_F(LoudnessMatchTest, TheSamePreGainStillRestartsTheMeasurement) {
  auto k = Measuring();
  SetParam(*k, kLoudness_Target, -23.0);
  auto& integrator = k->mLoudnessEngine->mIntegrator;
  integrator.mIntegrated = -23.0 - kv::kLoudnessOffset;  // already on target
  integrator.mBlockCount = 1;
  k->mPreGainLinear = 0.5;  // recomputed by the match
  Click(*k, kCmdMatchIL);
  EXPECT_EQ(PreGain(*k), 0.0);
  EXPECT_EQ(k->mPreGainLinear, 1.0);
  EXPECT_EQ(k->mHistory.Count(), 0);
}

// A stationary programme at -20 LUFS: "Match IL" after 10 s with the target -23 makes the audio
// after the click read -23.0, with and without a reference offset.
TEST_F(LoudnessMatchTest, MatchedProgrammeReadsTheTarget) {
  for (const double offset : {0.0, -23.0}) {
    auto k = MakeMeter(2, 48000.0);
    metertest::SetEbuMode(*k);
    SetParam(*k, kUnitMode, TextIndex(kUnitMode, "LU"));
    SetParam(*k, kRefOffset, offset);
    SetParam(*k, kLoudness_Target, -23.0);
    long t = 0;
    FeedSineAt(*k, 10.0, -20.0, &t);
    Click(*k, kCmdMatchIL);
    FeedSineAt(*k, 10.0, -20.0, &t);
    EXPECT_NEAR(PreGain(*k), -3.0, 1e-9) << offset;
    EXPECT_NEAR(kv::ShownLoudness(k->mLoudnessEngine->mIntegrator.mIntegrated), -23.0, 0.1) << offset;
  }
}

TEST_F(LoudnessMatchTest, ClickOnSilenceLeavesThePreGain) {
  auto k = MakeMeter(2, 48000.0);
  metertest::SetEbuMode(*k);
  SetParam(*k, kLoudness_Target, -23.0);
  FeedSilence(*k, 10.0);
  for (int id : {kCmdMatchIL, kCmdMatchSLMax, kCmdMatchMLMax}) Click(*k, id);
  EXPECT_EQ(PreGain(*k), 0.0);
  EXPECT_EQ(k->mPreGainLinear, 1.0);
}

}  // namespace
