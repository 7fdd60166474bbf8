// The set-up data of the meter view's controls and the history graph: scales in whole
// decibels, zone edges, text sizes and bands at a GUI scale, the graph's layout.
#include <gtest/gtest.h>

#include <string>

#include "controls/graph/IGraphControl.h"
#include "controls/meters/IDynaMeterControl.h"
#include "controls/meters/IMeterControl.h"
#include "controls/meters/IMeterScaleControl.h"
#include "tests/support/ControlsTestPlug.h"

namespace {

// The first argument of SetScale is an offset subtracted from both ends of the scale and from the
// zone splits. The ends are then rounded to whole decibels, the splits are not. Zone edges are
// fractions of the range, counted from the bottom.
TEST(MeterSetupTest, BarScaleAndZones) {
  ControlsFixture f;
  auto* m = f.Add(new IMeterControl(f.plug, IRECT(376, 64, 408, 418), 205, 0));
  // The defaults: 6 down to -60 with splits 0, -6, -12, -24.
  EXPECT_EQ(m->mMinLevel, -60.0);
  EXPECT_EQ(m->mRange, 66.0);
  EXPECT_DOUBLE_EQ(m->mZoneTop[1], 10.0 / 11.0);
  m->mLevel = -3.0;
  // The second split has a fraction so that rounding it would show: -12.5 + 23 = 10.5 gives 27.5 /
  // 40 = 0.6875, while 11 would give 0.7.
  const double splits[4] = {-6.0, -12.5, -18.0, -30.0};
  m->SetScale(-23.0, 0.0, splits, -40.0);
  EXPECT_EQ(m->mMinLevel, -17.0);  // floor(-40 + 23 + 0.5)
  EXPECT_EQ(m->mRange, 40.0);      // top floor(23.5) = 23
  EXPECT_DOUBLE_EQ(m->mZoneTop[0], 1.0);
  EXPECT_DOUBLE_EQ(m->mZoneTop[2], (-12.5 + 23.0 + 17.0) / 40.0);  // splits unrounded
  EXPECT_DOUBLE_EQ(m->mZoneTop[5], 0.0);
  // The level of -3 set before the call is gone: a new scale drops the held level and peak, so
  // values have to be delivered again afterwards.
  EXPECT_EQ(m->mLevel, IMeterControl::kNoLevelDb);
  EXPECT_EQ(m->mPeakLevel, IMeterControl::kNoLevelDb);
  // Colours: each zone's background is its colour at alpha 32.
  const IColor zones[5] = {IColor(255, 1, 2, 3), IColor(255, 4, 5, 6), IColor(255, 7, 8, 9),
                           IColor(255, 10, 11, 12), IColor(200, 13, 14, 15)};
  m->SetColors(IColor(255, 255, 0, 1), zones, ColorWhite);
  EXPECT_EQ(m->mZoneColors[4].mLit, zones[4]);
  // The fifth colour comes in with alpha 200, which shows that 32 replaces the colour's own alpha
  // and is not multiplied into it.
  EXPECT_EQ(m->mZoneColors[4].mUnlit, IColor(32, 13, 14, 15));
  EXPECT_EQ(m->mLedColor, IColor(255, 255, 0, 1));
}

TEST(MeterSetupTest, BarTextAndBandsFollowTheGUIScale) {
  ControlsFixture f;
  auto* m = f.Add(new IMeterControl(f.plug, IRECT(376, 64, 408, 418), 209, 0));
  const std::string caption = "LFE", empty = "---";
  m->SetLabelStyle(IColor(255, 126, 129, 132), 12, &caption, 9, &empty);
  EXPECT_EQ(m->mCaption, "LFE");
  EXPECT_EQ(m->mValueRect, IRECT(376, 418 - 9, 408, 418));
  m->Rescale(2.0, 2.0);
  EXPECT_EQ(m->mRECT, IRECT(752, 128, 816, 836));
  EXPECT_EQ(m->mValueSizeScaled, 18);
  EXPECT_EQ(m->mCaptionSizeScaled, 24);
  EXPECT_EQ(m->mValueRect, IRECT(752, 836 - 18, 816, 836));
  EXPECT_EQ(m->mCaptionRect, IRECT(752, 128, 816, 128 + 17));
  EXPECT_EQ(m->mLedRect.top, 128 + 35);
  EXPECT_EQ(m->mBodyRect, IRECT(752, 128 + 63, 816, 836 - 31));
  EXPECT_EQ(m->mValueText.mSize, 18);
  EXPECT_EQ(m->mPeakText.mColor, ColorWhite);
  EXPECT_EQ(m->mCaptionText.mColor, IColor(255, 126, 129, 132));
  EXPECT_EQ(m->mCaption, "LFE") << "strings stay across a rescale";
}

TEST(MeterSetupTest, DynamicsBarScaleStartsItsValuesAgain) {
  ControlsFixture f;
  auto* d = f.Add(new IDynaMeterControl(f.plug, IRECT(456, 64, 488, 418), 0));
  // Gives the later scale call something to clear: low, target and mode fall back, while the flag
  // passed last stays raised.
  d->SetValues(-30.0, -22.0, 8.0, -20.0, IDynaMeterControl::kModePLR, true);
  d->SetColors(IColor(255, 0x20, 0x50, 0x79), IColor(128, 128, 255, 64), IColor(128, 255, 128, 64),
               ColorWhite);
  d->SetScale(0.0, 0.0, -36.0);
  EXPECT_EQ(d->mMinLevel, -36.0);
  EXPECT_EQ(d->mRange, 36.0);
  EXPECT_EQ(d->mMode, IDynaMeterControl::kModeRange);
  EXPECT_EQ(d->mLow, 0.0);
  EXPECT_EQ(d->mTarget, 0.0);
  EXPECT_TRUE(d->mValid) << "the shown flag stays";
  EXPECT_EQ(d->mBackgroundColor, IColor(32, 0x20, 0x50, 0x79));
}

TEST(MeterSetupTest, ScaleStepsByRange) {
  ControlsFixture f;
  auto* s = f.Add(new IMeterScaleControl(f.plug, IRECT(376, 64, 488, 418), 0));
  EXPECT_EQ(s->mMaxLevel, 6.0);
  EXPECT_EQ(s->mMajorStep, 12.0);
  // The steps follow the width of the range: 44 still gets 3 and 1, 45 and 65 get 6 and 3, 66 and
  // 120 get 12 and 6. The first four cases sit right at the two limits.
  struct Case {
    double max, min;
    double major, minor;
  };
  for (const Case c : {Case{0, -44, 3, 1}, Case{0, -45, 6, 3}, Case{5, -60, 6, 3}, Case{6, -60, 12, 6},
                       Case{24, -96, 12, 6}}) {
    s->SetScale(0.0, c.max, c.min, IMeterScaleControl::kLabelEbu);
    EXPECT_EQ(s->mRange, c.max - c.min);
    EXPECT_EQ(s->mMajorStep, c.major) << c.max - c.min;
    EXPECT_EQ(s->mMinorStep, c.minor) << c.max - c.min;
  }
  EXPECT_EQ(s->mLabelMode, IMeterScaleControl::kLabelEbu);
  EXPECT_EQ(IMeterScaleControl::TableTicks(1)[10], -23.0);
  EXPECT_EQ(IMeterScaleControl::TableTicks(2)[10], -24.0);
  EXPECT_EQ(IMeterScaleControl::TableTicks(3)[0], 20.0);
  // Arguments 0 and 7 have no table, so a caller must test for null before indexing.
  EXPECT_EQ(IMeterScaleControl::TableTicks(0), nullptr);
  EXPECT_EQ(IMeterScaleControl::TableTicks(7), nullptr);
}

TEST(MeterSetupTest, ScaleLabelColumnAtAGUIScale) {
  ControlsFixture f;
  auto* s = f.Add(new IMeterScaleControl(f.plug, IRECT(376, 64, 488, 418), 0));
  const std::string unit = "LUFS";
  const IColor grey(255, 126, 129, 132);
  s->SetLabelStyle(10, grey, IColor(128, 126, 129, 132), IColor(64, 126, 129, 132),
                   IColor(32, 126, 129, 132), &unit);
  // The labels stand outside the control, to its left, in a column three text sizes wide: 3 * 10 =
  // 30, and 60 at scale 2.
  EXPECT_EQ(s->mLabelLeft, 376 - 30);
  s->Rescale(2.0, 2.0);
  EXPECT_EQ(s->mLabelSizeScaled, 20);
  EXPECT_EQ(s->mLabelText.mSize, 20);
  EXPECT_EQ(s->mTickRect, s->mRECT);
  EXPECT_EQ(s->mLabelLeft, s->mRECT.left - 60);
  // The size passed is the unscaled 10 even at scale 2. If each call moved the column on from its
  // last place, three calls would push it from 692 to 512.
  for (int i = 0; i < 3; ++i) s->SetLabelStyle(10, grey, grey, grey, grey, &unit);
  EXPECT_EQ(s->mLabelLeft, s->mRECT.left - 60) << "the column is derived afresh every time";
  EXPECT_EQ(s->mUnit, "LUFS");
}

TEST(MeterSetupTest, GraphLayout) {
  ControlsFixture f(832, 446);
  auto* g = f.Add(new IGraphControl(f.plug, IRECT(360, 94, 792, 422), 226, 1.0, 0));
  // Plot and overview share the control's height: 308 for the plot, a gap of 2, then 18 for the
  // overview. The labels lie outside the control and end 2 before its left edge.
  EXPECT_EQ(g->Layout().Plot(), IRECT(360, 94, 790, 402));
  EXPECT_EQ(g->Layout().Overview(), IRECT(360, 404, 790, 422));
  EXPECT_EQ(g->Layout().Labels(), IRECT(332, 94, 358, 402));
  g->SetDistributionMode(1);
  EXPECT_EQ(g->Layout().Strip(), IRECT(360, 94, 406, 402));
  EXPECT_EQ(g->Layout().StripInner(), IRECT(364, 94, 404, 402));
  // The strip takes its room from the plot: its width of 46 and a gap of 4 move the plot's left
  // edge from 360 to 410.
  EXPECT_EQ(g->Layout().Plot().left, 410);
  g->Rescale(2.0, 2.0);
  EXPECT_EQ(g->Layout().LabelSize(), 20);
  EXPECT_EQ(g->Layout().ReadoutSize(), 24);
  EXPECT_EQ(g->Layout().Plot(), IRECT(720 + 100, 188, 1584 - 4, 188 + 616));
}

TEST(MeterSetupTest, GraphScaleAndZones) {
  ControlsFixture f(832, 446);
  auto* g = f.Add(new IGraphControl(f.plug, IRECT(360, 94, 792, 422), 226, 1.0, 0));
  EXPECT_EQ(g->Distribution().BinCount(), 66);
  EXPECT_EQ(g->Settings().TimeFactor(), 0.5);
  g->SetScale(0.0, 5.6, -59.5, -23.0, 12.0, 6.0, 2);
  const GraphScale& scale = g->Settings().Scale();
  EXPECT_EQ(scale.Top(), 6.0);
  // Halves round upwards: floor(-59.5 + 0.5) = -59, where rounding away from zero would give -60
  // and one bin more.
  EXPECT_EQ(scale.Bottom(), -59.0);
  EXPECT_EQ(g->Distribution().BinCount(), 65);
  EXPECT_EQ(scale.LabelMode(), 2);
  EXPECT_DOUBLE_EQ(scale.TargetPos(), (-23.0 + 59.0) / 65.0);
  EXPECT_DOUBLE_EQ(scale.PSRHighPos(), (-26.5 + 3.0 + 59.0) / 65.0);
  // A minimum above the maximum: no bins, one entry held.
  g->SetScale(0.0, -60.0, 0.0, -23.0, 12.0, 12.0, 0);
  EXPECT_EQ(g->Distribution().BinCount(), 0);
  // BinCount and the storage size differ here, so a loop over the bins has to run to BinCount.
  EXPECT_EQ(g->Distribution().Bins().size(), 1u);
  g->SetScale(-23.0, 0.0, -36.0, -23.0, 12.0, 12.0, 0);
  EXPECT_EQ(g->Settings().Scale().Top(), 23.0);
  EXPECT_EQ(g->Settings().Scale().Bottom(), -13.0);
  EXPECT_EQ(g->Settings().Scale().TargetLevel(), 0.0);
  const IColor zones[5] = {ColorRed, ColorRed, ColorBlack, ColorBlack, ColorWhite};
  const double splits[4] = {-9.0, -18.0, -24.0, -30.0};
  g->SetZones(zones, splits, g->Settings().LineColours());
  EXPECT_EQ(g->Settings().Zones().Colour(4), IColor(128, 255, 255, 255));
  // SetZones takes splits without the offset and applies the one from the last SetScale: -9 + 23 =
  // 14. The last split becomes -7, which is 6 above the bottom of -13 and so lies at 6 / 36.
  EXPECT_EQ(g->Settings().Zones().SplitLevel(0), 14.0);
  EXPECT_DOUBLE_EQ(g->Settings().Zones().SplitPos(3), (-7.0 + 13.0) / 36.0);
}

}  // namespace
