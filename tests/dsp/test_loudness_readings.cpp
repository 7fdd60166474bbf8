// LoudnessEngine::Readings(): which figures are valid when, which gating's figures are chosen,
// and the scales the engine's state is reported on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "dsp/LoudnessEngine.h"

namespace {

const ChannelConfigRow* Stereo() { return &ChannelConfigTable[0]; }

// Frames whose left channel carries the power p (right silent) and whose peak-metered samples
// are `peak` on both channels.
void Feed(LoudnessEngine& e, long frames, double p, double peak = 0.0) {
  // The square of the left sample is p; the remaining channels are zero-initialised, so the
  // frame's power is p alone.
  const double w[kMaxChannels] = {std::sqrt(p)};
  const double s[kMaxChannels] = {peak, peak};
  for (long i = 0; i < frames; ++i) {
    // Mode 0 meters sample peaks. Each frame goes through the peaks first, then through the
    // loudness windows.
    e.ProcessPeaks(s, Stereo(), 0);
    e.ProcessFrame(w, Stereo(), 0, true, 0.0);
  }
}

std::unique_ptr<LoudnessEngine> Make(int gate) {
  auto e = std::make_unique<LoudnessEngine>();
  e->Init(48000.0, 3000.0, 400.0, gate);
  return e;
}

}  // namespace

TEST(LoudnessReadings, WindowsAreValidFromTheirFirstMean) {
  auto e = Make(kGateG10);
  LoudnessReadings r = e->Readings();
  EXPECT_FALSE(r.shortTerm.valid);  // the short-term window has produced no mean yet
  EXPECT_FALSE(r.shortTermMax.valid);
  EXPECT_FALSE(r.momentary.valid);
  EXPECT_FALSE(r.momentaryMax.valid);
  EXPECT_FALSE(r.integrated.valid);
  EXPECT_FALSE(r.programmeIntegrated.valid);
  EXPECT_FALSE(r.range.valid);
  EXPECT_FALSE(r.programmeRange.valid);
  EXPECT_EQ(r.shortTerm.value, -144.0);

  // 4799 frames are one short of the 4800-frame hop, so no mean exists yet; the single frame after
  // them completes it.
  Feed(*e, 4799, 0.01);  // both windows hop every 100 ms
  r = e->Readings();
  EXPECT_FALSE(r.shortTerm.valid);
  EXPECT_FALSE(r.momentary.valid);
  Feed(*e, 1, 0.01);
  r = e->Readings();
  ASSERT_TRUE(r.shortTerm.valid);
  ASSERT_TRUE(r.momentary.valid);
  EXPECT_TRUE(r.shortTermMax.valid);
  EXPECT_TRUE(r.momentaryMax.valid);
  // Partial windows: 100 ms of power 0.01 in 3 s and in 400 ms, 10 log10 less 0.691.
  EXPECT_NEAR(r.shortTerm.value, -35.4622126, 1e-6);
  // 0.01 / 30 is -34.771 dB and 0.01 / 4 is -26.021 dB before the offset. After one mean the
  // maximum equals it.
  EXPECT_NEAR(r.shortTermMax.value, -35.4622126, 1e-6);
  EXPECT_NEAR(r.momentary.value, -26.7115999, 1e-6);
  EXPECT_NEAR(r.momentaryMax.value, -26.7115999, 1e-6);
}

TEST(LoudnessReadings, LevelsOnTheEngineScales) {
  auto e = Make(kGateG10);
  // The state is written directly, without feeding frames, so each reading can be traced to its
  // field. Values differ from field to field so that a mixed-up source shows.
  e->mShortTerm.mValid = 1;
  e->mShortTerm.mMeanPower = std::pow(10.0, -2.3);
  e->mShortTerm.mMaxPower = std::pow(10.0, -1.84);
  e->mMomentary.mValid = 1;
  e->mMomentary.mMeanPower = std::pow(10.0, -3.0);
  e->mMomentary.mMaxPower = 0.0;  // silence
  e->mPLR = 12.3;
  e->mPSR = 8.26;
  e->mPSRMin = 6.95;
  e->mDialogGate.mBlocksSeen = 100;
  e->mDialogGate.mSpeechBlocks = 57;
  e->mDialogPresent = 1;
  e->mFramePeakMax = 0.5;
  e->mFramePeakMaxOut = 0.25;
  // The true-peak maximum over the channels comes from channel 3 (0.887 against 0.708), the figure
  // since the tick from channel 7, as each is taken over the channels on its own.
  e->mTruePeak[3].mPeakHold = std::pow(10.0, -1.04 / 20.0);
  e->mTruePeak[7].mPeakHold = std::pow(10.0, -3.0 / 20.0);
  e->mTruePeak[7].mPeakHoldOut = 0.125;
  e->mPeakMeters[1].mLevel = 0.1;
  e->mPeakMeters[1].mLevelMax = 0.2;
  e->mPeakMeters[1].mHeld = 0.3;
  e->mPeakMeters[1].mPeakMax = 0.4;
  const LoudnessReadings r = e->Readings();
  // 10^-2.3 is -23 dB, less 0.691 gives -23.691; the next two follow likewise.
  EXPECT_NEAR(r.shortTerm.value, -23.691, 1e-9);
  EXPECT_NEAR(r.shortTermMax.value, -19.091, 1e-9);
  EXPECT_NEAR(r.momentary.value, -30.691, 1e-9);
  // Zero power has no logarithm, so it reads the -144 floor.
  EXPECT_EQ(r.momentaryMax.value, -144.0);
  EXPECT_EQ(r.plr, 12.3);
  EXPECT_EQ(r.psr, 8.26);
  EXPECT_EQ(r.psrMin, 6.95);
  // 57 speech blocks of 100 seen.
  EXPECT_DOUBLE_EQ(r.dialogPercentage, 57.0);
  EXPECT_TRUE(r.dialogPresent);
  EXPECT_EQ(r.samplePeakMax, 0.5);
  EXPECT_EQ(r.samplePeakSinceTick, 0.25);
  EXPECT_EQ(r.truePeakMax, std::pow(10.0, -1.04 / 20.0));  // the largest channel's
  EXPECT_EQ(r.truePeakSinceTick, 0.125);
  EXPECT_EQ(r.channels[1].level, 0.1);
  EXPECT_EQ(r.channels[1].levelMax, 0.2);
  EXPECT_EQ(r.channels[1].held, 0.3);
  EXPECT_EQ(r.channels[1].peakMax, 0.4);
  EXPECT_EQ(r.channels[0].level, 0.0);
  // Each channel's own true-peak hold.
  EXPECT_EQ(r.channels[3].truePeakHeld, std::pow(10.0, -1.04 / 20.0));
  EXPECT_EQ(r.channels[7].truePeakHeld, std::pow(10.0, -3.0 / 20.0));
  EXPECT_EQ(r.channels[0].truePeakHeld, 0.0);
}

// Which gate's integrated loudness and range are read, and when they are valid.
TEST(LoudnessReadings, FiguresOfTheGatingInUse) {
  // One engine state per row and the figures expected from it. The expected values are compared
  // even where the validity flag is false, so the choice of gating is checked apart from validity.
  struct Case {
    const char* what;
    int gate;
    bool programmeBlock;  // the programme integrator holds a block
    // Together they tell whether the ring holds a speech block: either a position above zero or
    // the full flag is enough.
    uint32_t dialogPos, dialogFull;  // the dialogue gate's ring
    bool rangeBlock, dialogRangeBlock;
    bool integratedValid, rangeValid;
    double integrated, range;  // of the gating in use
  };
  const Case cases[] = {
      {"G10: the programme's", kGateG10, true, 3, 0, true, true, true, true, -20.691, 8.04},
      {"G8: whatever the dialogue gate holds", kGateG8, false, 3, 1, false, true, false, false,
       -20.691, 8.04},
      {"Off: the programme's", kGateOff, true, 0, 0, false, false, true, false, -20.691, 8.04},
      {"Dial: no speech block yet", kGateDialog, true, 0, 0, true, false, false, false, -24.691,
       4.06},
      {"Dial: speech blocks", kGateDialog, false, 3, 0, false, true, true, true, -24.691, 4.06},
      {"Dial: a ring that has just wrapped still holds its speech blocks", kGateDialog, false, 0,
       1, false, true, true, true, -24.691, 4.06},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = Make(c.gate);
    // Five blocks or none: validity follows from the count, while the loudness below is set either
    // way.
    e->mIntegrator.mBlockCount = c.programmeBlock ? 5 : 0;
    e->mIntegrator.mIntegrated = -20.691;
    e->mDialogGate.mBlockPos = c.dialogPos;
    e->mDialogGate.mFull = c.dialogFull;
    // The dialogue gate keeps a power, which reads 10 log10(10^-2.4) - 0.691 = -24.691; the
    // programme integrator already holds a loudness and is read as it stands.
    e->mDialogGate.mGatedPower = std::pow(10.0, -2.4);
    e->mRange.mBlockCount = c.rangeBlock ? 10 : 0;
    e->mRange.mRangeLU = 8.04;
    e->mRange.mLowLevel = -30.04;
    e->mRange.mHighLevel = -22.75;
    // A single block is enough to make the dialogue range valid.
    e->mDialogRange.mBlockCount = c.dialogRangeBlock ? 1 : 0;
    e->mDialogRange.mRangeLU = 4.06;
    e->mDialogRange.mLowLevel = -40.0;
    e->mDialogRange.mHighLevel = -35.0;
    const LoudnessReadings r = e->Readings();
    const bool dialogue = c.gate == kGateDialog;
    EXPECT_EQ(r.dialogue, dialogue);
    EXPECT_EQ(r.integrated.valid, c.integratedValid);
    EXPECT_NEAR(r.integrated.value, c.integrated, 1e-9);
    // The programme figures are reported whatever gating is in use, so a dialogue measurement can
    // show both.
    EXPECT_EQ(r.programmeIntegrated.valid, c.programmeBlock);
    EXPECT_EQ(r.programmeIntegrated.value, -20.691);
    EXPECT_EQ(r.range.valid, c.rangeValid);
    EXPECT_EQ(r.rangeLow.valid, c.rangeValid);
    EXPECT_EQ(r.rangeHigh.valid, c.rangeValid);
    EXPECT_EQ(r.range.value, c.range);
    EXPECT_EQ(r.rangeLow.value, dialogue ? -40.0 : -30.04);
    EXPECT_EQ(r.rangeHigh.value, dialogue ? -35.0 : -22.75);
    EXPECT_EQ(r.programmeRange.valid, c.rangeBlock);
    EXPECT_EQ(r.programmeRangeLow.valid, c.rangeBlock);
    EXPECT_EQ(r.programmeRange.value, 8.04);
    EXPECT_EQ(r.programmeRangeLow.value, -30.04);
    EXPECT_EQ(r.programmeRangeHigh.value, -22.75);
  }
}

TEST(LoudnessReadings, PeaksSinceTheTickRestartAndTheMaximaStay) {
  auto e = Make(kGateG10);
  // 480 frames are a tenth of a hop: the peak figures are there without waiting for a window mean.
  Feed(*e, 480, 0.0, 0.5);
  LoudnessReadings r = e->Readings();
  EXPECT_EQ(r.samplePeakMax, 0.5);
  EXPECT_EQ(r.samplePeakSinceTick, 0.5);
  e->ClearPeaksSinceTick();
  // The second run is quieter, so a peak left over from before the clear would still read 0.5.
  Feed(*e, 480, 0.0, 0.25);
  r = e->Readings();
  EXPECT_EQ(r.samplePeakMax, 0.5);
  EXPECT_EQ(r.samplePeakSinceTick, 0.25);
  EXPECT_EQ(r.truePeakSinceTick, 0.0);  // sample-peak mode feeds no true-peak detector
}
