// The loudness match: the new pre-gain from the measured loudness, the target and the current
// pre-gain, its preconditions, and the match on a programme end to end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "dsp/LoudnessLevels.h"
#include "meter/LevelRules.h"
#include "tests/dsp/speech/SpeechTestUtil.h"
#include "tests/plugin/MeterTestUtil.h"
#include "tests/plugin/editor/AppliedPreGain.h"

using metertest::AppliedPreGain;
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
    double level;  // the sine's level after the pre-gain, dBFS
    double shown;  // the integrated loudness it reads, as shown
    double target, refOffset, preGain;
    double expected;
  };
  // The sine reads a few hundredths above its level: -17.35 dBFS reads -17.32 LUFS, matched as
  // the -17.3 it shows.
  for (const Case c : {Case{"worked example", -17.35, -17.3, -23.0, 0.0, 0.0, -5.7},
                       Case{"offset -23, target -23", -17.35, -17.3, -23.0, -23.0, 0.0, -5.7},
                       Case{"offset +5", -17.35, -17.3, -23.0, 5.0, 0.0, -5.7},
                       Case{"with a pre-gain", -17.35, -17.3, -23.0, 0.0, 2.0, -3.7},
                       Case{"louder target", -30.0, -30.0, -16.0, -23.0, 0.0, 14.0},
                       Case{"beyond the pre-gain range", -50.0, -50.0, 24.0, 0.0, 0.0, 60.0}}) {
    auto k = Measuring();
    SetParam(*k, kRefOffset, c.refOffset);
    SetParam(*k, kLoudness_Target, c.target);
    SetParam(*k, kPreGain, c.preGain);
    // A measurement of the sine alone, played so that it has `level` after the pre-gain.
    k->GetMeter().ResetMeasurement();
    long t = 0;
    FeedSineAt(*k, 1.0, c.level - c.preGain, &t);
    const LoudnessReading il = k->GetMeter().TakeSnapshot().readings.integrated;
    ASSERT_TRUE(il.valid) << c.what;
    ASSERT_DOUBLE_EQ(kvmeter::Shown(il.value), c.shown) << c.what;
    ASSERT_GT(k->GetMeter().History().Count(), 0);
    Click(*k, kCmdMatchIL);
    EXPECT_NEAR(PreGain(*k), c.expected, 1e-9) << c.what;
    EXPECT_NEAR(k->GetMeter().Setting(kPreGain), c.expected, 1e-9) << c.what;
    EXPECT_EQ(k->GetMeter().History().Count(), 0) << c.what << ": the measurement starts again";
    EXPECT_NEAR(AppliedPreGain(*k), std::exp(c.expected * 0.11512925464970228), 1e-12) << c.what;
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
    const int records = k->GetMeter().History().Count();
    ASSERT_GT(records, 0);
    if (c.click) {
      Click(*k, c.id);
    } else {
      k->HandleParamChange(c.id);
    }
    EXPECT_EQ(PreGain(*k), 0.0) << c.what;
    EXPECT_EQ(k->GetMeter().History().Count(), records) << c.what << ": no reset";
    EXPECT_EQ(AppliedPreGain(*k), 1.0) << c.what;
  }
}

TEST_F(LoudnessMatchTest, IntegratedLoudnessBelowTheAbsoluteGateIsNotMatched) {
  for (const double shown : {-70.0, -80.0, -143.3}) {
    auto k = Measuring();
    // Without gating every block counts: a quiet tone, or silence, reads this low and valid.
    SetParam(*k, kGate_mode, TextIndex(kGate_mode, "Off"));
    long t = 0;
    if (shown > -100.0) {
      FeedSineAt(*k, 1.0, shown, &t);
    } else {
      FeedSilence(*k, 1.0);
    }
    const LoudnessReading il = k->GetMeter().TakeSnapshot().readings.integrated;
    ASSERT_TRUE(il.valid) << shown;
    ASSERT_DOUBLE_EQ(kvmeter::Shown(il.value), shown);
    Click(*k, kCmdMatchIL);
    EXPECT_EQ(PreGain(*k), 0.0) << shown;
  }
}

// Spoken words under dialogue gating, played at the level at which their speech reads -20.0
// LUFS: "Match IL" with the target -23 sets -3.0 dB, from the speech's loudness, not the
// programme's. The speech loudness of the words is no figure known beforehand: a first meter
// measures it, and the matching meter hears the words scaled by the difference (loudness follows
// the gain exactly, and the speech decisions do not depend on it).
TEST_F(LoudnessMatchTest, DialogueGatingMatchesTheSpeechLoudness) {
  const std::vector<float> words = speechtest::SpokenWords(48000);
  if (words.empty()) GTEST_SKIP() << "espeak-ng or sox not available";
  auto speakTo = [&](Korvanelle& k, double gain) {
    metertest::SetEbuMode(k);
    SetParam(k, kGate_mode, TextIndex(kGate_mode, "Dial"));
    const int n = 480;
    metertest::Buffers b(2, n);
    for (std::size_t pos = 0; pos + n <= words.size(); pos += n) {
      for (int i = 0; i < n; ++i)
        b.in[0][i] = b.in[1][i] = gain * words[pos + static_cast<std::size_t>(i)];
      k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), n);
    }
    return k.GetMeter().TakeSnapshot().readings;
  };
  const LoudnessReadings first = speakTo(*MakeMeter(2, 48000.0), 1.0);
  ASSERT_TRUE(first.dialogue && first.integrated.valid);
  const double gain = std::pow(10.0, (-20.0 - kv::ShownLoudness(first.integrated.value)) / 20.0);

  auto k = MakeMeter(2, 48000.0);
  SetParam(*k, kLoudness_Target, -23.0);
  const LoudnessReadings e = speakTo(*k, gain);
  ASSERT_TRUE(e.dialogue && e.integrated.valid);
  ASSERT_DOUBLE_EQ(kvmeter::Shown(e.integrated.value), -20.0);
  ASSERT_NE(kvmeter::Shown(e.programmeIntegrated.value), -20.0);
  Click(*k, kCmdMatchIL);
  EXPECT_NEAR(PreGain(*k), -3.0, 1e-9);
}

TEST_F(LoudnessMatchTest, TheSamePreGainStillRestartsTheMeasurement) {
  auto k = Measuring();
  SetParam(*k, kLoudness_Target, -23.0);
  Meter& m = k->GetMeter();
  // A pre-gain of -6 dB, in effect as set: the match finds the same gain.
  SetParam(*k, kPreGain, -6.0);
  ASSERT_NEAR(AppliedPreGain(*k), 0.501, 0.001);
  long t = 0;
  FeedSineAt(*k, 1.0, -17.0, &t);  // -23.0 LUFS after the -6 dB: already on target
  ASSERT_DOUBLE_EQ(kvmeter::Shown(m.TakeSnapshot().readings.integrated.value), -23.0);
  const long starts = m.MeasurementRestarts(nullptr);
  Click(*k, kCmdMatchIL);
  EXPECT_NEAR(PreGain(*k), -6.0, 1e-9);
  EXPECT_EQ(m.History().Count(), 0);
  const char* why = nullptr;
  EXPECT_EQ(m.MeasurementRestarts(&why), starts + 1);
  EXPECT_STREQ(why, "Match IL");
  EXPECT_NEAR(AppliedPreGain(*k), std::exp(-6.0 * 0.11512925464970228), 1e-9);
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
    EXPECT_NEAR(kv::ShownLoudness(k->GetMeter().Measured().engine->mIntegrator.mIntegrated), -23.0,
                0.1)
        << offset;
  }
}

TEST_F(LoudnessMatchTest, ClickOnSilenceLeavesThePreGain) {
  auto k = MakeMeter(2, 48000.0);
  metertest::SetEbuMode(*k);
  SetParam(*k, kLoudness_Target, -23.0);
  FeedSilence(*k, 10.0);
  for (int id : {kCmdMatchIL, kCmdMatchSLMax, kCmdMatchMLMax}) Click(*k, id);
  EXPECT_EQ(PreGain(*k), 0.0);
  EXPECT_EQ(AppliedPreGain(*k), 1.0);
}

}  // namespace
