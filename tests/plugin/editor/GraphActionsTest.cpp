// The history graph's mouse actions as the handler performs them: scrolling stopped, the time
// scale stepped, the loudness scale moved and stretched within its limits.
#include <gtest/gtest.h>

#include "controls/buttons/ITextControl_SVG1.h"
#include "controls/graph/IGraphControl.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::MakeMeter;
using metertest::SetParam;

namespace {

// Each test gets a new meter, so records, parameters and pending requests do not carry over
// between tests. Cases looped within one test share that meter and must set their own starting
// values.
class GraphActionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
  void SetUp() override {
    k = MakeMeter(2, 48000.0);
    graph = dynamic_cast<IGraphControl*>(
        k->Controller().EditorControl(k->Controller().mGraphControlIdx));
    // A fatal failure here keeps the test body from running, so the tests use the pointer
    // unchecked.
    ASSERT_NE(graph, nullptr);
  }
  double Param(int idx) const { return k->GetParam(idx)->mValue; }
  std::unique_ptr<Korvanelle> k;
  // Borrowed from the controller of k, so it must not be used once k is replaced or reset.
  IGraphControl* graph = nullptr;
};

// Both ends are rounded to whole numbers before the step, and a step that would break a limit is
// refused for both ends together. Narrowing from a span of 13 is still allowed and gives 11, while
// a span of 12 stays.
TEST_F(GraphActionsTest, LevelRangeSteps) {
  struct Case {
    const char* what;
    int code;
    double top, bottom;  // the loudness scale before
    double expectTop, expectBottom;
  };
  // clang-format off
  for (const Case c : {
           Case{"up",                         4,  0.0, -36.0,  1.0, -35.0},
           Case{"up at the limit",            4, 24.0, -36.0, 24.0, -36.0},
           Case{"up from 23.6: rounded, then refused", 4, 23.6, -36.0, 24.0, -36.0},
           Case{"down",                       5,  0.0, -36.0, -1.0, -37.0},
           Case{"down at the limit",          5,  0.0, -96.0,  0.0, -96.0},
           Case{"widen",                      6,  0.0, -36.0,  1.0, -37.0},
           Case{"widen with the top at its limit", 6, 24.0, -36.0, 24.0, -36.0},
           Case{"narrow",                     7,  0.0, -13.0, -1.0, -12.0},
           Case{"narrow at a span of 12",     7,  0.0, -12.0,  0.0, -12.0},
           Case{"fractions rounded",          7,  0.4, -35.6, -1.0, -35.0},
       }) {
    // clang-format on
    SetParam(*k, kMinVal_lm, c.bottom);
    SetParam(*k, kMaxVal_lm, c.top);
    graph->SendAction(c.code);
    EXPECT_DOUBLE_EQ(k->Controller().Setting(kMaxVal_lm), c.expectTop) << c.what;
    EXPECT_DOUBLE_EQ(k->Controller().Setting(kMinVal_lm), c.expectBottom) << c.what;
    // Tells a real step from mere rounding: 23.6 rounds to 24 and stays there, so nothing moved,
    // while 0.4 and -35.6 round to 0 and -36 and then narrow to -1 and -35.
    const bool moved = c.expectTop != std::floor(c.top + 0.5) || c.expectBottom != std::floor(c.bottom + 0.5);
    if (moved) {
      EXPECT_NEAR(Param(kMaxVal_lm), c.expectTop, 1e-9) << c.what;
      EXPECT_NEAR(Param(kMinVal_lm), c.expectBottom, 1e-9) << c.what;
      // The display refresh gave the graph the new scale.
      EXPECT_DOUBLE_EQ(graph->Settings().Scale().Top(), c.expectTop) << c.what;
      EXPECT_DOUBLE_EQ(graph->Settings().Scale().Bottom(), c.expectBottom) << c.what;
    } else {
      // A refused step leaves the parameter unrounded: it still holds 23.6 although the setting
      // already reads 24.
      EXPECT_DOUBLE_EQ(Param(kMaxVal_lm), c.top) << c.what << ": nothing pushed";
    }
    // The code is cleared once handled, so a repeated command finds no action pending.
    EXPECT_EQ(graph->ActionCode(), 0);
  }
}

// Code 2 goes one entry up and code 3 one down; at the ends, 17 and 0, the index stays instead of
// wrapping round.
TEST_F(GraphActionsTest, TimeScaleStepsWithinItsTable) {
  struct Case {
    int from;
    int code;
    int expected;
  };
  for (const Case c : {Case{2, 2, 3}, Case{2, 3, 1}, Case{17, 2, 17}, Case{0, 3, 0}, Case{8, 2, 9}}) {
    SetParam(*k, kGraph_Timescale, c.from);
    graph->SendAction(c.code);
    EXPECT_EQ(k->Controller().SettingInt(kGraph_Timescale), c.expected)
        << c.from << " code " << c.code;
    // Parameter, setting and the graph's own time factor must agree after the step, also when it
    // was refused.
    EXPECT_EQ(Param(kGraph_Timescale), c.expected);
    EXPECT_DOUBLE_EQ(graph->Settings().TimeFactor(), IGraphControl::TimeFactorOf(c.expected));
  }
}

TEST_F(GraphActionsTest, StopScrollingFreezesTheViewAtTheNewestRecord) {
  long t = 0;
  metertest::FeedSine(*k, 2.0, &t);
  const int records = k->GetMeter().History().Count();
  ASSERT_GT(records, 10);
  graph->SendAction(1);
  EXPECT_EQ(Param(kGraph_Scroll), 0.0);
  EXPECT_EQ(k->Controller().SettingInt(kGraph_Scroll), 0);
  EXPECT_EQ(graph->View().Scroll(), 0);
  EXPECT_EQ(graph->View().FrozenEnd(), records);
  EXPECT_EQ(graph->View().ViewEnd(), records);
  // Already stopped: stopped again at the current count.
  metertest::FeedSine(*k, 1.0, &t);
  // The scrolling parameter is already 0 here, so the freeze must not depend on its value
  // changing.
  graph->SendAction(1);
  EXPECT_EQ(graph->View().FrozenEnd(), k->GetMeter().History().Count());
}

TEST_F(GraphActionsTest, HoverAsksForARefreshAndChangesNothing) {
  // Whether the editor's next tick refreshes the readouts: a refresh writes the IL text anew
  // over a stale one (no measurement yet: "---").
  const int il = k->Controller().mControlIdx.mILValueControlIdx;
  // Each call runs a tick, which uses up a pending request. A control of another type also gives
  // false, which the later expectation of true would reveal.
  auto refreshedAtTheTick = [&] {
    EXPECT_TRUE(k->Controller().SetControlText(il, "stale"));
    k->OnEditorIdle();
    const auto* text = dynamic_cast<ITextControl_SVG1*>(k->Controller().EditorControl(il));
    return text && text->mStr != "stale";
  };
  const double top = Param(kMaxVal_lm);
  // Drops a request left over from the setup, which would otherwise make the first tick refresh.
  k->GetMeter().TakeEditorRequest(EditorRequest::kRefreshReadouts);
  ASSERT_FALSE(refreshedAtTheTick()) << "no tick of the meter asks for a refresh";
  graph->SendAction(IGraphControl::kActionHover);
  EXPECT_TRUE(refreshedAtTheTick());
  EXPECT_EQ(Param(kMaxVal_lm), top);
  // No action pending: nothing at all.
  k->HandleParamChange(kCmdGraphMouseAction);
  // The hover's request was used up by the tick before, so a refresh now could only come from the
  // empty command.
  EXPECT_FALSE(refreshedAtTheTick());
}

}  // namespace
