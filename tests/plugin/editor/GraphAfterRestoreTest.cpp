// A restored history with more audio measured after it: the records go on in time from the
// restored ones, and the graph draws both parts in one curve, as reviewed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IByteBuffer.h"
#include "tests/plugin/MeterTestUtil.h"
#include "tests/plugin/editor/EditorRegionPicture.h"

using metertest::SetParam;
using metertest::TextIndex;

namespace {

int TenthsOf(const HistoryRecord& r) {
  return ((r.timerHours * 60 + r.timerMinutes) * 60 + r.timerSeconds) * 10 + r.timerTenths;
}

class GraphAfterRestoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

TEST_F(GraphAfterRestoreTest, TheNewRecordsFollowTheRestoredOnesAndTheGraphDrawsThemAll) {
  // 30 s at -23 dBFS, saved as a host saves a project.
  IByteBuffer chunk;
  {
    auto saved = metertest::MakeHostedMeter();
    long t = 0;
    metertest::FeedSine(*saved, 30.0, &t);
    ASSERT_EQ(saved->GetMeter().History().Count(), 300);
    ASSERT_TRUE(saved->SaveState(&chunk));
  }
  // Reopened and played on: 10 s at -30 dBFS, then 10 s at -15 dBFS.
  auto k = metertest::MakeHostedMeter();
  k->OnEditorOpened();
  ASSERT_EQ(k->LoadState(&chunk, 0), chunk.Size());
  long t = 0;
  metertest::FeedSineAt(*k, 10.0, -30.0, &t);
  metertest::FeedSineAt(*k, 10.0, -15.0, &t);
  ASSERT_EQ(k->GetMeter().History().Count(), 500);
  for (int i = 1; i < k->GetMeter().History().Count(); ++i)
    ASSERT_EQ(TenthsOf(*k->GetMeter().History().At(i)),
              TenthsOf(*k->GetMeter().History().At(i - 1)) + 1)
        << "record " << i;

  IGraphics* g = k->Editor();
  ASSERT_NE(g, nullptr);
  SetParam(*k, kDisplayMode, 1);
  SetParam(*k, kGraph_Timescale, TextIndex(kGraph_Timescale, "1 min"));
  k->OnEditorIdle();
  const IRECT view = k->Controller()
                         .EditorControl(k->Controller().mGraphControlIdx)
                         ->PaintBounds(g)
                         .Intersect(IRECT(0, 0, g->Width(), g->Height()));
  metertest::ExpectEditorRegionLikeReference(g, view, "graph_after_restore.png");
}

}  // namespace
