// The display refresh: unit texts, channel captions, scales, bars, the dynamics bar and the
// graph set up from the settings, whatever setting triggered it; meter levels the host stored
// out of order still give a valid meter.
#include <gtest/gtest.h>

#include <string>

#include "controls/graph/IGraphControl.h"
#include "controls/kit/StyleSet.h"
#include "controls/meters/IDynaMeterControl.h"
#include "controls/meters/IMeterControl.h"
#include "controls/meters/IMeterScaleControl.h"
#include "framework/graphics/IGraphics.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::MakeMeter;
using metertest::SetParam;
using metertest::TextIndex;

namespace {

// Changes settings through SetParam and reads the result from the editor's controls. The accessors
// look a control up by its recorded index at each call and give null if it is of another type.
class DisplayRefreshTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
  void SetUp() override {
    k = MakeMeter(2, 48000.0);
    // A fatal failure in SetUp keeps the test body from running, so the tests may use both scales
    // without checking them again.
    ASSERT_NE(LoudnessScale(), nullptr) << "the meter view builds its two scales";
    ASSERT_NE(PeakScale(), nullptr);
    // One refresh up front, so that the tests start from controls that already show the settings.
    k->Controller().ApplyDisplaySettings();
  }
  template <class C>
  C* Meter(int n) const {
    return dynamic_cast<C*>(
        k->Controller().EditorControl(k->Controller().mControlIdx.mMeterControlIdx[n]));
  }
  IMeterScaleControl* LoudnessScale() const { return Meter<IMeterScaleControl>(ControlIndices::kLoudnessScale); }
  IMeterScaleControl* PeakScale() const { return Meter<IMeterScaleControl>(ControlIndices::kPeakScale); }
  IMeterControl* Bar(int n) const { return Meter<IMeterControl>(n); }
  // Channels count from 0, and the peak meters lie one after another from kFirstPeakMeter.
  IMeterControl* Channel(int ch) const { return Bar(ControlIndices::kFirstPeakMeter + ch); }
  IDynaMeterControl* Dyna() const { return Meter<IDynaMeterControl>(ControlIndices::kRangeBar); }
  IGraphControl* Graph() const {
    return dynamic_cast<IGraphControl*>(
        k->Controller().EditorControl(k->Controller().mGraphControlIdx));
  }
  // The controller's style sets, as the editor build reaches them.
  const IStyleSetList& StyleSets() const { return *k->EditorTarget().styleSets; }
  std::unique_ptr<Korvanelle> k;
};

TEST_F(DisplayRefreshTest, UnitTexts) {
  struct Case {
    const char* unit;
    double offset;
    const char* peakMode;
    const char* loudness;
    const char* peak;
  };
  // "LU" reads as absolute "LUFS" while the reference offset is 0 and as relative "LU" once it is
  // -23. The peak unit depends on the peak mode alone: "dB" with "True Peak" still gives "dBTP".
  for (const Case c : {Case{"LU", 0.0, "True Peak", "LUFS", "dBTP"}, Case{"LU", -23.0, "Peak", "LU", "dBFS"},
                       Case{"LK", 0.0, "Peak", "LKFS", "dBFS"}, Case{"dB", 0.0, "True Peak", "dBFS", "dBTP"}}) {
    SetParam(*k, kUnitMode, TextIndex(kUnitMode, c.unit));
    SetParam(*k, kRefOffset, c.offset);
    SetParam(*k, kTruePeak_mode, TextIndex(kTruePeak_mode, c.peakMode));
    // No refresh is called here; setting the parameters has to be enough to change the texts.
    EXPECT_EQ(LoudnessScale()->mUnit, c.loudness);
    EXPECT_EQ(Graph()->Settings().Labels().Unit(), c.loudness);
    EXPECT_EQ(PeakScale()->mUnit, c.peak);
  }
}

TEST_F(DisplayRefreshTest, ChannelCaptionsFollowTheRouting) {
  struct Case {
    const char* routing;
    std::string captions[10];
  };
  // A routing with fewer than ten channels fills the rest with a single space, not an empty
  // string. The captions come from the routing and not from the two channels the meter was made
  // with.
  const Case cases[] = {
      {"(1:1)", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"2.0 Stereo", {"L", "R", " ", " ", " ", " ", " ", " ", " ", " "}},
      {"5.1 Film", {"L", "C", "R", "Ls", "Rs", "LFE", " ", " ", " ", " "}},
      {"7.1 SDDS1", {"L", "Lc", "C", "Rc", "R", "Ls", "Rs", "LFE", " ", " "}},
      {"Custom 4", {"L1", "L2", "L3", "L4", "L5", "R1", "R2", "R3", "R4", "R5"}},
  };
  for (const Case& c : cases) {
    SetParam(*k, kChannelRouting, TextIndex(kChannelRouting, c.routing));
    for (int ch = 0; ch < 10; ++ch) EXPECT_EQ(Channel(ch)->mCaption, c.captions[ch]) << c.routing << ch;
  }
  // The loudness bars keep their captions after all these routing changes.
  EXPECT_EQ(Bar(ControlIndices::kSLMeter)->mCaption, "SL");
  EXPECT_EQ(Bar(ControlIndices::kMLMeter)->mCaption, "ML");
  EXPECT_EQ(Channel(0)->mEmptyText, "---");
}

TEST_F(DisplayRefreshTest, ScalesInWholeDecibelsWithTheirTickSteps) {
  // Expected values are in shown units, that is, the level less the reference offset: with -23, a
  // maximum of 0 becomes 23 and a minimum of -36 becomes -13. Limits become whole decibels (5.6
  // gives 6, -59.5 gives -59), and there is one bin per decibel, here 6 + 59 = 65.
  struct Case {
    double max, min, offset;
    double top, bottom, major, minor;
    int bins;
  };
  // clang-format off
  for (const Case c : {Case{  0.0, -36.0,   0.0,  0, -36,  3, 1, 36},
                       Case{  9.0, -59.0,   0.0,  9, -59, 12, 6, 68},
                       Case{  0.0, -45.0,   0.0,  0, -45,  6, 3, 45},
                       Case{  5.6, -59.5,   0.0,  6, -59,  6, 3, 65},
                       Case{  6.0, -60.0,   0.0,  6, -60, 12, 6, 66},
                       Case{  0.0, -36.0, -23.0, 23, -13,  3, 1, 36},
                       Case{-20.0, -20.0,   0.0,-19, -20,  3, 1,  1}}) {
    // clang-format on
    SetParam(*k, kMinVal_lm, c.min);
    SetParam(*k, kMaxVal_lm, c.max);
    SetParam(*k, kRefOffset, c.offset);
    const IMeterScaleControl* s = LoudnessScale();
    EXPECT_EQ(s->mMaxLevel, c.top) << c.max << " " << c.min;
    EXPECT_EQ(s->mMinLevel, c.bottom);
    // The tick steps widen with the range: 36 dB has 3 and 1, 45 and 65 dB have 6 and 3, 66 and 68
    // dB have 12 and 6.
    EXPECT_EQ(s->mMajorStep, c.major);
    EXPECT_EQ(s->mMinorStep, c.minor);
    const IGraphControl* g = Graph();
    EXPECT_EQ(g->Settings().Scale().Top(), c.top);
    EXPECT_EQ(g->Settings().Scale().Bottom(), c.bottom);
    EXPECT_EQ(g->Settings().Scale().MajorStep(), c.major);
    EXPECT_EQ(g->Distribution().BinCount(), c.bins);
    // The vector must be as long as the count says, or a loop up to BinCount would run past its
    // end.
    EXPECT_EQ(static_cast<int>(g->Distribution().Bins().size()), c.bins);
    const IMeterControl* sl = Bar(ControlIndices::kSLMeter);
    // Bars and scale must share their bottom and range, or a bar's height would not match the
    // ticks beside it. For equal limits of -20 the range is -19 + 20 = 1.
    EXPECT_EQ(sl->mMinLevel, c.bottom);
    EXPECT_EQ(sl->mRange, c.top - c.bottom);
    EXPECT_EQ(sl->mRefOffset, c.offset);
    EXPECT_EQ(Dyna()->mMinLevel, c.bottom);
  }
}

TEST_F(DisplayRefreshTest, TargetAndBandsOnTheGraph) {
  SetParam(*k, kMinVal_lm, -60.0);
  SetParam(*k, kMaxVal_lm, 0.0);
  SetParam(*k, kRefOffset, -23.0);
  SetParam(*k, kLoudness_Target, -23.0);
  SetParam(*k, kPLR_Min_Level, 12.0);
  // The pointer stays in use across the changes below: a refresh updates the same graph control
  // and does not replace it.
  const IGraphControl* g = Graph();
  // -23 less the offset of -23.
  EXPECT_EQ(g->Settings().Scale().TargetLevel(), 0.0);  // the target sits at 0 LU
  SetParam(*k, kRefOffset, 0.0);
  EXPECT_EQ(g->Settings().Scale().Mid(), -30.0);
  // The band is as wide as the PLR minimum and centred on the middle of the scale: 12 of 60 dB is
  // 0.2 of the height, so it runs from 0.5 - 0.1 to 0.5 + 0.1.
  EXPECT_DOUBLE_EQ(g->Settings().Scale().PLRLowPos(), 0.4);
  EXPECT_DOUBLE_EQ(g->Settings().Scale().PLRHighPos(), 0.6);
}

TEST_F(DisplayRefreshTest, ColoursReachTheBarsAndTheGraph) {
  SetParam(*k, kColor_MeterSplit2_lmc, 0xFF8000);
  SetParam(*k, kColor_MeterPeakLED_pkc, 0x102030);
  const IMeterControl* sl = Bar(ControlIndices::kSLMeter);
  // IColor takes alpha first, so 0xFF8000 becomes 255, 128, 0 after it. The second split colours
  // zone 1, and the three uses differ only in alpha: 255 lit, 32 unlit and 128 on the graph.
  EXPECT_EQ(sl->mZoneColors[1].mLit, IColor(255, 255, 128, 0));
  EXPECT_EQ(sl->mZoneColors[1].mUnlit, IColor(32, 255, 128, 0));
  EXPECT_EQ(Graph()->Settings().Zones().Colour(1), IColor(128, 255, 128, 0));
  // The colour has to reach channels beyond the two the meter was made with.
  EXPECT_EQ(Channel(3)->mLedColor, IColor(255, 0x10, 0x20, 0x30));
  EXPECT_EQ(sl->mPeakLineColor, ColorWhite);
  // The dynamics bar's band is the loudness meter's lowest zone.
  SetParam(*k, kColor_MeterSplit5_lmc, 0x204060);
  EXPECT_EQ(Dyna()->mBandColor, IColor(255, 0x20, 0x40, 0x60));
  // The background is the same colour at the alpha of an unlit zone.
  EXPECT_EQ(Dyna()->mBackgroundColor, IColor(32, 0x20, 0x40, 0x60));
}

// The readout colours reach the style sets the readout panel draws with: backgrounds as fill
// colours, captions, units and values as text colours.
TEST_F(DisplayRefreshTest, ReadoutColoursReachTheirStyleSets) {
  enum What { kFill, kText };
  // One row ties a colour parameter to one place that must take it; a parameter with several
  // places has several rows. The entry is looked for in the set's last layer unless firstLayer is
  // set.
  struct Case {
    int param;
    int styleSet;
    What what;
    bool firstLayer;
    int entry;
  };
  const Case cases[] = {
      {kColor_BG_Readoutc, 21, kFill, false, 0}, {kColor_RVC13, 4, kFill, false, 0},
      {kColor_BG_ILc, 10, kFill, false, 0},      {kColor_BGI_ILc, 92, kFill, false, 0},
      {kColor_Label_ILc, 86, kText, false, 0},   {kColor_Label_ILc, 80, kText, false, 0},
      {kColor_Label_ILc, 105, kText, true, 1},   {kColor_Text_ILc, 9, kText, false, 0},
      {kColor_Text_ILc, 75, kText, false, 0},    {kColor_Text_SLc, 11, kText, false, 0},
      {kColor_Text_SLc, 76, kText, false, 0},    {kColor_Label_SLc, 71, kText, false, 0},
      {kColor_Text_MLc, 13, kText, false, 0},    {kColor_Label_Timec, 83, kText, false, 0},
      {kColor_BGI_Timec, 95, kFill, false, 0},   {kColor_Text_Rangec, 79, kText, false, 0},
      {kColor_Label_Rangec, 73, kText, false, 0}, {kColor_BG_Peakc, 18, kFill, false, 0},
      {kColor_Text_Peakc, 77, kText, false, 0},
  };
  int packed = 0x102030;
  for (const Case& c : cases) {
    // A new colour for each row, so a match cannot be left over from an earlier one. The first is
    // 0x112131, and the 19 rows end at 0x233343 without a carry between components.
    packed += 0x010101;
    const IColor want(255, (packed >> 16) & 255, (packed >> 8) & 255, packed & 255);
    SetParam(*k, c.param, packed);
    IStyleSet* set = StyleSetAt(StyleSets(), c.styleSet);
    // front() and back() on an empty vector are undefined, so the test must stop here, as it must
    // before an entry index that is too large.
    ASSERT_TRUE(set && !set->mLayers.empty()) << c.styleSet;
    const IStyleLayer& layer = c.firstLayer ? set->mLayers.front() : set->mLayers.back();
    ASSERT_GT(layer.mEntries.size(), static_cast<size_t>(c.entry)) << c.styleSet;
    const IShapeStyle& e = layer.mEntries[static_cast<size_t>(c.entry)];
    if (c.what == kFill) {
      EXPECT_EQ(e.mFillColor, want) << "set " << c.styleSet;
    } else {
      EXPECT_EQ(e.mTextStyle.mColor, want) << "set " << c.styleSet;
      // A text entry carries its colour in the fill as well. Other kinds have a fill of their own,
      // which the text colour must leave alone.
      if (e.mKind == kShapeText) {
        EXPECT_EQ(e.mFillColor, want) << "set " << c.styleSet;
      }
    }
  }
  // The dialogue frame's outline keeps its own fill when the IL caption colour changes.
  const IShapeStyle& frame = StyleSetAt(StyleSets(), 105)->mLayers.front().mEntries[1];
  // The caption colour was last set by the seventh row, to 0x172737, and that row checked the text
  // colour of this same entry.
  EXPECT_NE(frame.mFillColor, k->Controller().ColorOf(kColor_Label_ILc).color);
}

TEST_F(DisplayRefreshTest, DynamicsBarCaptionFollowsTheRangeMode) {
  for (const char* mode : {"LRA", "PLR", "PSR"}) {
    // The mode's own name is the caption expected.
    SetParam(*k, kLRange_mode, TextIndex(kLRange_mode, mode));
    EXPECT_EQ(Dyna()->mCaption, mode);
  }
}

TEST_F(DisplayRefreshTest, LevelsStoredOutOfOrderStillGiveAValidMeter) {
  // Host automation writes the splits in rising order and the minimum above the maximum.
  const double levels[6] = {-40.0, -30.0, -20.0, -10.0, -5.0, 0.0};
  // The six parameters lie in a row from the maximum to the minimum, so this gives a maximum of
  // -40, a minimum of 0 and rising splits between them.
  for (int i = 0; i < 6; ++i) SetParam(*k, kMaxVal_lm + i, levels[i]);
  // The ordering is done for the display only; the parameters keep what was written, so the host
  // reads back its own values.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(k->GetParam(kMaxVal_lm + i)->mValue, levels[i]) << "as written";
  const IMeterControl* sl = Bar(ControlIndices::kSLMeter);
  EXPECT_EQ(sl->mMinLevel, -40.0);
  EXPECT_EQ(sl->mRange, 40.0);
  // Zone tops must not rise with the index, or a zone would have a negative height.
  for (int z = 0; z < 5; ++z) EXPECT_GE(sl->mZoneTop[z], sl->mZoneTop[z + 1]) << z;
  for (int z = 0; z < 6; ++z) {
    EXPECT_GE(sl->mZoneTop[z], 0.0);
    EXPECT_LE(sl->mZoneTop[z], 1.0);
  }
  // Positions are fractions of the range above the bottom: (-5 + 40) / 40 = 0.875.
  EXPECT_DOUBLE_EQ(sl->mZoneTop[1], 35.0 / 40.0);  // the highest split, -5
  EXPECT_EQ(LoudnessScale()->mMaxLevel, 0.0);
  EXPECT_GE(Graph()->Distribution().BinCount(), 1);
  // All six equal: the scale keeps one decibel of height.
  for (int i = 0; i < 6; ++i) SetParam(*k, kMaxVal_pk + i, -12.0);
  // With a range of 0 a level's position, its height divided by the range, would have no value.
  EXPECT_EQ(Channel(0)->mRange, 1.0);
  EXPECT_EQ(PeakScale()->mRange, 1.0);
}

TEST_F(DisplayRefreshTest, RepeatedRefreshesChangeNothing) {
  IMeterScaleControl* scale = LoudnessScale();
  // Taken before the loop: a label position computed from its own last value, and not from the
  // control's rectangle, would drift with each refresh.
  const int labelLeft = scale->mLabelLeft;
  const IRECT plot = Graph()->Layout().Plot();
  for (int i = 0; i < 10; ++i) k->Controller().ApplyDisplaySettings();
  EXPECT_EQ(scale->mLabelLeft, labelLeft);
  // The absolute position as well: three label sizes to the left of the control's left edge.
  EXPECT_EQ(scale->mLabelLeft, scale->mRECT.left - 3 * scale->mLabelSizeScaled);
  EXPECT_EQ(Graph()->Layout().Plot(), plot);
}

}  // namespace
