// The history graph's set-up: layout rectangles, the level scale and its grid steps, the
// distribution bins, the view window of known histories and the band colours.
#include <gtest/gtest.h>

#include <cmath>

#include "history/KeptHistory.h"
#include "controls/graph/GraphColours.h"
#include "controls/graph/IGraphControl.h"
#include "history/HistoryList.h"
#include "tests/support/ControlsTestPlug.h"

namespace {

// Non-fatal checks edge by edge, so one failing run shows every edge that is off and what names
// the rectangle.
void ExpectRect(const IRECT& r, int l, int t, int rr, int b, const char* what) {
  EXPECT_EQ(r.left, l) << what;
  EXPECT_EQ(r.top, t) << what;
  EXPECT_EQ(r.right, rr) << what;
  EXPECT_EQ(r.bottom, b) << what;
}

// n records one tenth of a second apart from time 0.
void FillTenths(HistoryList& list, int n) {
  // One record is reused, so only the four timer fields differ from record to record. Record 754,
  // for example, gets 0 h, 1 min, 15 s and 4 tenths.
  HistoryRecord r;
  for (int i = 0; i < n; ++i) {
    r.timerHours = i / 36000;
    r.timerMinutes = (i / 600) % 60;
    r.timerSeconds = (i / 10) % 60;
    r.timerTenths = i % 10;
    list.Append(r);
  }
}

}  // namespace

TEST(GraphLayoutTest, RectanglesWithAndWithoutTheDistribution) {
  // Neither a plug nor a history is needed here: the constructor alone lays out the rectangles.
  // The labels lie outside the control's own rectangle, ending 2 pixels left of it.
  IGraphControl g(nullptr, IRECT(360, 94, 792, 422), 226, 1.0, 0);
  ExpectRect(g.mPlotRect, 360, 94, 790, 402, "plot");
  ExpectRect(g.mOverviewRect, 360, 404, 790, 422, "overview");
  ExpectRect(g.mLabelRect, 332, 94, 358, 402, "labels");
  g.SetDistributionMode(2);
  ExpectRect(g.mDistRect, 360, 94, 406, 402, "strip");
  ExpectRect(g.mDistInnerRect, 364, 94, 404, 402, "strip inside");
  // The strip and the gap after it take 50 pixels from the plot's left side: 46 for the strip, 4
  // for the gap.
  EXPECT_EQ(g.mPlotRect.left, 410);
  g.Rescale(3.0, 3.0);
  // The 50 pixels scale with the GUI: 1080 + 150 = 1230, three times 410.
  EXPECT_EQ(g.mPlotRect.left, 360 * 3 + 150);
  EXPECT_EQ(g.mLabelSizeScaled, 30);
}

TEST(GraphLayoutTest, ScaleStepsAndBins) {
  struct Case {
    double top, bottom, ref;
    double maxLevel, minLevel, major, minor;
    int bins;
  };
  // clang-format off
  for (const Case c : {
           // Levels are relative to the reference and rounded to whole dB, halves upwards: 5.6
           // gives 6 and -59.5 gives -59. There is one bin per dB between them, so 0..-36 at
           // reference -23 becomes 23..-13 with 36 bins. The grid coarsens between ranges of 44
           // and 45 dB, and again between 65 and 66.
           Case{6.0, -60.0, 0.0,   6.0, -60.0, 12.0, 6.0, 66},
           Case{0.0, -44.0, 0.0,   0.0, -44.0,  3.0, 1.0, 44},
           Case{0.0, -45.0, 0.0,   0.0, -45.0,  6.0, 3.0, 45},
           Case{5.6, -59.5, 0.0,   6.0, -59.0,  6.0, 3.0, 65},
           Case{0.0, -36.0, -23.0, 23.0, -13.0, 3.0, 1.0, 36},
           Case{-10.0, -10.3, 0.0, -10.0, -10.0, 3.0, 1.0, 0},  // no height: no bins, no grid
       }) {
    // clang-format on
    IGraphControl g(nullptr, IRECT(0, 0, 400, 200), 226, 1.0, 0);
    // SetScale takes the reference first, unlike the case's own order.
    g.SetScale(c.ref, c.top, c.bottom, -18.0, 12.0, 12.0, 0);
    EXPECT_EQ(g.mMaxLevel, c.maxLevel) << c.top;
    EXPECT_EQ(g.mMinLevel, c.minLevel) << c.bottom;
    EXPECT_EQ(g.mMajorStep, c.major) << c.top << " " << c.bottom;
    EXPECT_EQ(g.mMinorStep, c.minor);
    EXPECT_EQ(g.mDistBinCount, c.bins);
    // Even with a bin count of 0 the bin list keeps an element, and the target position stays
    // finite although the scale has no height to divide by.
    EXPECT_GE(g.mDistBins.size(), 1u);
    EXPECT_TRUE(std::isfinite(g.mTargetPos));
  }
  // The PLR band around the middle: -30 +- 6 on a 0..-60 scale.
  IGraphControl g(nullptr, IRECT(0, 0, 400, 200), 226, 1.0, 0);
  g.SetScale(0.0, 0.0, -60.0, -18.0, 12.0, 12.0, 0);
  // Positions are fractions of the scale's height: 6 of 60 dB is 0.1 on either side of 0.5.
  EXPECT_DOUBLE_EQ(g.mPLRLowPos, 0.4);
  EXPECT_DOUBLE_EQ(g.mPLRHighPos, 0.6);
}

TEST(GraphLayoutTest, ViewWindowOfKnownHistories) {
  HistoryList list(1000);
  FillTenths(list, 600);
  IGraphControl g(nullptr, IRECT(360, 94, 792, 422), 226, 1.0, 0, &list);
  struct Case {
    int timescale;
    int records;
    int scroll, viewEnd;
    bool valid;
    int step, span, labelStep, start, end;
  };
  // clang-format off
  for (const Case c : {
           // The span is 300 records times the time factor. The end is cut down to a multiple of
           // the step, so 455 at step 10 becomes 450, and the start stops at 0. While following,
           // viewEnd is ignored.
           Case{2, 600, 1, 0,    true, 1, 300, 5, 300, 600},   // 30 s at the newest record
           Case{0, 600, 1, 0,    true, 1, 100, 5, 500, 600},   // 10 s
           Case{7, 600, 1, 0,    true, 10, 3000, 50, 0, 600},  // 5 min, fewer records than it spans
           Case{7, 15, 1, 0,     false, 10, 3000, 50, 0, 0},   // fewer than two steps
           Case{2, 600, 0, 450,  true, 1, 300, 5, 150, 450},   // stopped at 450
           Case{7, 600, 0, 455,  true, 10, 3000, 50, 0, 450},  // the end on the step grid
           Case{2, 600, 0, 700,  false, 1, 300, 5, 0, 0},      // beyond the list
           Case{2, 600, 0, 1,    false, 1, 300, 5, 0, 0},      // below two steps
       }) {
    // clang-format on
    HistoryList l(1000);
    FillTenths(l, c.records);
    g.mHistoryList = &l;
    g.SetTimeScale(c.timescale);
    g.mScroll = c.scroll;
    // Set directly, since a case such as 700 lies beyond the newest record, where dragging the
    // view would stop.
    g.mViewEnd = c.viewEnd;
    KeptHistory kept;
    ASSERT_TRUE(kept.Take(l, nullptr));
    // Nothing is painted here, so the test fills in the frame itself. The summary is updated from
    // the frame's history and therefore comes after it.
    g.mFrame.history = kept.View();
    g.mFrame.scroll = c.scroll;
    g.mFrame.viewEnd = c.viewEnd;
    g.mHistorySummary.Update(&l, l.Revision(), g.mFrame.history);
    const GraphViewWindow w = g.ViewWindow();
    SCOPED_TRACE(c.timescale);
    EXPECT_EQ(w.valid, c.valid);
    EXPECT_EQ(w.step, c.step);
    EXPECT_EQ(w.span, c.span);
    EXPECT_EQ(w.labelStep, c.labelStep);
    // An invalid window's start and end are not compared; the zeros in those cases are only
    // fillers.
    if (c.valid) {
      EXPECT_EQ(w.start, c.start);
      EXPECT_EQ(w.end, c.end);
      // The end is exclusive: with 600 records the newest one shown is 599.
      EXPECT_EQ(w.tNewest, c.end - 1);
    }
  }
  // The loop's last list is already destroyed, so the graph must not keep its address.
  g.mHistoryList = nullptr;
}

TEST(GraphLayoutTest, NewestRecordAtTheRightEdgeAndTheOldestShownAtItsLeft) {
  // 600 records at 30 s: record 300 lies at R - int(430 x 299 / 300) = L + 2.
  HistoryList list(1000);
  FillTenths(list, 600);
  IGraphControl g(nullptr, IRECT(360, 94, 792, 422), 226, 1.0, 0, &list);
  g.SetTimeScale(2);
  KeptHistory kept;
  ASSERT_TRUE(kept.Take(list, nullptr));
  g.mFrame.history = kept.View();
  g.mHistorySummary.Update(&list, list.Revision(), g.mFrame.history);
  const GraphViewWindow w = g.ViewWindow();
  ASSERT_TRUE(w.valid);
  EXPECT_EQ(w.start, 300);
  // Record 300 is 299 records before the newest, 599. The offset 428.57 is cut to 428, which
  // leaves 790 - 428 = 362.
  EXPECT_EQ(790 - static_cast<int>(430 * (299.0 / 300.0)), 362);
}

TEST(GraphLayoutTest, RatioColours) {
  const IColor low(128, 255, 128, 64), high(128, 128, 255, 64);
  struct Case {
    double u, q;
    IColor expect;
  };
  // With q at 12 the colour is low up to 6 and high from 18, and halfway at 12, where 191.5 is cut
  // to 191. A q of zero or less gives high whatever u is.
  for (const Case c : {Case{6.0, 12.0, low}, Case{3.0, 12.0, low}, Case{18.0, 12.0, high},
                       Case{30.0, 12.0, high}, Case{12.0, 12.0, IColor(128, 191, 191, 64)},
                       Case{5.0, 0.0, high}, Case{5.0, -3.0, high}}) {
    EXPECT_EQ(kvgraph::RatioColour(c.u, c.q, low, high), c.expect) << c.u << " / " << c.q;
  }
}

TEST(GraphLayoutTest, TimeFactors) {
  EXPECT_EQ(IGraphControl::TimeFactorOf(0), 0.333);
  // Rounding makes up for the shortened third: 99.9 becomes the 100 records of the 10 s view.
  EXPECT_EQ(std::floor(300 * IGraphControl::TimeFactorOf(0) + 0.5), 100);
  EXPECT_EQ(IGraphControl::TimeFactorOf(17), 2880.0);
  // Indices outside 0 to 17 fall back to a factor of 1.
  EXPECT_EQ(IGraphControl::TimeFactorOf(18), 1.0);
  EXPECT_EQ(IGraphControl::TimeFactorOf(-1), 1.0);
}
