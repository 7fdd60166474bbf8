// The meter view as the editor builds it: its sixteen controls in order, each scale before the
// bars it stands behind, the bars' commands, the set-up from the settings at build time, and
// what the view shows in the editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/meters/IDynaMeterControl.h"
#include "controls/meters/IMeterControl.h"
#include "controls/meters/IMeterScaleControl.h"
#include "framework/graphics/IGraphics.h"
#include "platform/imaging/Png.h"
#include "tests/plugin/MeterTestUtil.h"
#include "tests/plugin/editor/AlertCounting.h"
#include "tests/plugin/editor/EditorRegionPicture.h"

namespace {

class MeterViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
  void SetUp() override { k = metertest::MakeMeter(2, 48000.0); }
  IControl* At(int meter) const {
    return k->Controller().EditorControl(k->Controller().mControlIdx.mMeterControlIdx[meter]);
  }
  std::unique_ptr<Korvanelle> k;
};

TEST_F(MeterViewTest, SixteenControlsInBuildOrder) {
  const std::vector<int>& list = k->Controller().mSetupPageLists[EditorController::kMeterViewList];
  ASSERT_EQ(list.size(), 16u);
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_EQ(list[i], list[0] + static_cast<int>(i));
  const int* idx = k->Controller().mControlIdx.mMeterControlIdx;
  for (int m = 0; m < ControlIndices::kNumMeters; ++m) EXPECT_EQ(idx[m], list[1 + m]) << m;

  struct Row {
    int meter;
    IRECT rect;
    int command;  // -1: not a bar meter
  };
  std::vector<Row> rows = {
      {ControlIndices::kLoudnessScale, IRECT(368, 96, 500, 402), -1},
      {ControlIndices::kSLMeter, IRECT(376, 64, 408, 418), kCmdResetAlertsSL},
      {ControlIndices::kMLMeter, IRECT(416, 64, 448, 418), kCmdResetAlertsML},
      {ControlIndices::kRangeBar, IRECT(456, 64, 488, 418), -1},
      {ControlIndices::kPeakScale, IRECT(536, 96, 784, 402), -1},
  };
  for (int i = 0; i < 10; ++i)
    rows.push_back({ControlIndices::kFirstPeakMeter + i, IRECT(544 + 24 * i, 64, 560 + 24 * i, 418),
                    kCmdResetAlertsPeakMeter});
  for (const Row& r : rows) {
    IControl* c = At(r.meter);
    ASSERT_NE(c, nullptr) << r.meter;
    EXPECT_EQ(c->mRECT, r.rect) << r.meter;
    const bool scale =
        r.meter == ControlIndices::kLoudnessScale || r.meter == ControlIndices::kPeakScale;
    EXPECT_EQ(dynamic_cast<IMeterScaleControl*>(c) != nullptr, scale) << r.meter;
    if (auto* bar = dynamic_cast<IMeterControl*>(c)) {
      EXPECT_EQ(bar->mCommandId, r.command) << r.meter;
    }
  }
  EXPECT_NE(dynamic_cast<IDynaMeterControl*>(At(ControlIndices::kRangeBar)), nullptr);
}

TEST_F(MeterViewTest, BuiltWithTheSettingsScalesAndCaptions) {
  auto* lm = dynamic_cast<IMeterScaleControl*>(At(ControlIndices::kLoudnessScale));
  auto* pk = dynamic_cast<IMeterScaleControl*>(At(ControlIndices::kPeakScale));
  ASSERT_TRUE(lm && pk);
  // The constructor's settings: loudness 0 .. -36 (steps 3 and 1), peak 6 .. -60 (12 and 6).
  EXPECT_EQ(lm->mMaxLevel, 0.0);
  EXPECT_EQ(lm->mMinLevel, -36.0);
  EXPECT_EQ(lm->mMajorStep, 3.0);
  EXPECT_EQ(lm->mMinorStep, 1.0);
  EXPECT_EQ(pk->mMaxLevel, 6.0);
  EXPECT_EQ(pk->mMinLevel, -60.0);
  EXPECT_EQ(pk->mMajorStep, 12.0);
  EXPECT_EQ(pk->mMinorStep, 6.0);
  auto* sl = dynamic_cast<IMeterControl*>(At(ControlIndices::kSLMeter));
  auto* ml = dynamic_cast<IMeterControl*>(At(ControlIndices::kMLMeter));
  ASSERT_TRUE(sl && ml);
  EXPECT_EQ(sl->mCaption, "SL");
  EXPECT_EQ(ml->mCaption, "ML");
  EXPECT_EQ(sl->mCaptionSize, 15);
  EXPECT_EQ(sl->mEmptyText, "---");
  auto* ch3 = dynamic_cast<IMeterControl*>(At(ControlIndices::kFirstPeakMeter + 2));
  ASSERT_NE(ch3, nullptr);
  EXPECT_EQ(ch3->mCaptionSize, 12);
  EXPECT_EQ(ch3->mValueSize, 9);
}

TEST_F(MeterViewTest, EditorShowsTheScaleLabelsAndEmptyBars) {
  IGraphics* g = k->Editor();
  g->CreateDrawBitmaps();
  const std::vector<IGraphics::DrawnText> texts = metertest::DrawLoggingTexts(g);
  auto count = [&](const std::string& text) {
    int n = 0;
    for (const auto& t : texts) n += t.text == text;
    return n;
  };
  // Loudness labels every 3 dB from -3 to -33 and the ends; the peak scale's labels.
  for (const char* label : {"-3.0", "-18.0", "-33.0", "-36.0", "+6.0", "-48.0", "-60.0"})
    EXPECT_GE(count(label), 1) << label;
  EXPECT_EQ(count("-24.0"), 2) << "once on each scale";
  int emptyBars = 0;
  for (const auto& t : texts)
    emptyBars += t.text == "---" && t.rect.left >= 324 && t.rect.right <= 800;
  EXPECT_EQ(emptyBars, 12) << "every bar without a level shows the empty text";
  for (const char* caption : {"SL", "ML", "L", "R"}) EXPECT_GE(count(caption), 1) << caption;
}

}  // namespace

namespace {

// The meter view at 100 % with fixed levels in every bar (a loud passage: lit zones up to the
// top zone, over lamps, peak lines with their values, held values, a PLR band), compared with
// its reviewed picture; the texts are compared by their ink, as fonts differ a little between
// machines.
TEST_F(MeterViewTest, LooksAsReviewedWithLevelsInEveryBar) {
  IGraphics* g = k->Editor();
  g->CreateDrawBitmaps();
  const int* idx = k->Controller().mControlIdx.mMeterControlIdx;
  for (int i = 0; i < 12; ++i) {
    const int meter =
        i < 2 ? ControlIndices::kSLMeter + i : ControlIndices::kFirstPeakMeter + i - 2;
    auto* bar = dynamic_cast<IMeterControl*>(k->Controller().EditorControl(idx[meter]));
    ASSERT_NE(bar, nullptr);
    const double level = i < 2 ? -8.0 - 4.0 * i : -50.0 + 5.5 * (i - 2);
    bar->SetLevels(level, level + 2.5, level + 1.0, i >= 2, i == 11);
  }
  auto* dyna = dynamic_cast<IDynaMeterControl*>(
      k->Controller().EditorControl(idx[ControlIndices::kRangeBar]));
  ASSERT_NE(dyna, nullptr);
  dyna->SetValues(9.0, 0.0, 8.0, -12.0, IDynaMeterControl::kModePLR, true);
  metertest::ExpectEditorRegionLikeReference(g, IRECT(324, 54, 800, 424), "meter_view.png");
}

}  // namespace

namespace {

// A click on each bar of the editor clears the alert records of its command once, and only
// those; the dynamics bar and the scales send nothing.
TEST_F(MeterViewTest, AClickOnEachBarResetsItsAlerts) {
  IGraphics* g = k->Editor();
  struct Case {
    int meter;
    std::vector<int> cleared;
  };
  std::vector<Case> cases = {
      {ControlIndices::kSLMeter, {kAlertSLMin, kAlertSLMax}},
      {ControlIndices::kMLMeter, {kAlertMLMin, kAlertMLMax, kAlertDialogMin}},
      {ControlIndices::kRangeBar, {}},
  };
  for (int i = 0; i < 10; ++i)
    cases.push_back({ControlIndices::kFirstPeakMeter + i, {kAlertTPMax, kAlertPeakMax}});
  metertest::ArmEveryAlertToFire(*k);
  long t = 0;
  metertest::CountAlerts(*k, &t);
  for (const Case& c : cases) {
    metertest::FeedSineAt(*k, 0.3, -30.0, &t);  // the alerts cleared before count again
    const metertest::AlertCounts before = metertest::CountsOf(*k);
    for (int a = 0; a < kNumAlerts; ++a) {
      if (metertest::ToneCounts(a)) {
        ASSERT_GT(before.counts[static_cast<std::size_t>(a)], 0) << a;
      }
    }
    const IRECT r = At(c.meter)->mRECT;
    IMouseMod mod;
    mod.left = true;
    g->HandleMouseDown((r.left + r.right) / 2, (r.top + r.bottom) / 2, &mod);
    g->HandleMouseUp((r.left + r.right) / 2, (r.top + r.bottom) / 2, &mod);
    const metertest::AlertCounts after = metertest::CountsOf(*k);
    for (int a = 0; a < kNumAlerts; ++a) {
      const auto i = static_cast<std::size_t>(a);
      const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), a) != c.cleared.end();
      EXPECT_EQ(after.counts[i], cleared ? 0 : before.counts[i])
          << "meter " << c.meter << ", alert " << a;
      EXPECT_EQ(after.resets[i], before.resets[i] + (cleared ? 1u : 0u))
          << "meter " << c.meter << ", alert " << a;
    }
  }
}

}  // namespace
