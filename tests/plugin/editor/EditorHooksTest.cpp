// The meter's editor: the layout's recorded controls, the editor size per GUI scale and
// layout, the choice of view and set-up page, the idle refresh and the "OUT:" outputs, and the
// editor commands the plug-in performs itself.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "controls/buttons/IParameterButton_SVG1.h"
#include "controls/buttons/ISwitchControl_SVG1.h"
#include "controls/buttons/ITextControl_SVG1.h"
#include "controls/graph/IGraphControl.h"
#include "controls/meters/IMeterControl.h"
#include "framework/graphics/IGraphics.h"
#include "tests/plugin/MeterTestUtil.h"
#include "tests/plugin/editor/AlertCounting.h"

using metertest::Buffers;
using metertest::MakeMeter;
using metertest::SetParam;
using metertest::TextIndex;

namespace {

using metertest::HostedMeter;
using metertest::MakeHostedMeter;

// Holds no meter, since the tests need different ones: hosted, plain or a subclass.
class EditorHooksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

// For tests that need a signal but not its position. Each call starts again at position 0, so two
// calls do not make one unbroken sine.
void FeedSine(Korvanelle& k, double seconds) {
  long t = 0;
  metertest::FeedSine(k, seconds, &t);
}

TEST_F(EditorHooksTest, LayoutRecordsTheControlsTheCoreAddresses) {
  auto k = MakeHostedMeter();
  IGraphics* g = k->Editor();
  // Fatal, because the rest of the test works through this pointer.
  ASSERT_NE(g, nullptr);
  const ControlIndices& c = k->Controller().mControlIdx;
  // The cast also proves the type: a wrong index could point at another control and still not be
  // null.
  EXPECT_NE(
      dynamic_cast<IGraphControl*>(k->Controller().EditorControl(k->Controller().mGraphControlIdx)),
      nullptr);
  auto* trigger = dynamic_cast<ISwitchControl_SVG1*>(
      k->Controller().EditorControl(k->Controller().mTriggerControlIdx));
  ASSERT_NE(trigger, nullptr);
  // The layout has more than one switch, so the type is not enough; the parameter tells that this
  // is the trigger.
  EXPECT_EQ(trigger->mParamIdx, kTrigger);
  for (int idx : {c.mILValueControlIdx, c.mSLValueControlIdx, c.mMLValueControlIdx,
                  c.mRangeValueControlIdx, c.mPeakValueControlIdx}) {
    auto* t = dynamic_cast<ITextControl_SVG1*>(k->Controller().EditorControl(idx));
    ASSERT_NE(t, nullptr);
    // The text before any measurement.
    EXPECT_EQ(t->mStr, "---");
  }
  // The layout's own text has no leading space; a refreshed time does, as in " 00:00:20.0".
  EXPECT_EQ(
      dynamic_cast<ITextControl_SVG1*>(k->Controller().EditorControl(c.mTimeValueControlIdx))->mStr,
      "00:00:00.0");
  for (int m : {ControlIndices::kSLMeter, ControlIndices::kMLMeter, ControlIndices::kFirstPeakMeter,
                ControlIndices::kFirstPeakMeter + 9}) {
    EXPECT_NE(dynamic_cast<IMeterControl*>(k->Controller().EditorControl(c.mMeterControlIdx[m])),
              nullptr)
        << m;
  }
  // Each "OUT:" entry is the hidden box bound to its parameter, in the order of writing.
  const int outParams[ControlIndices::kNumOut] = {
      kOut_IL, kOut_SL, kOut_ML, kOut_LRA, kOut_PLR, kOut_PSR, kOut_DialogPercentage,
      kOut_DialogPresence, kOut_PeakTP, kOut_SL_Max, kOut_ML_Max, kOut_LRA_Low, kOut_LRA_High,
      kOut_PeakTP_Max, kOut_IL_Max_Alert, kOut_SL_Max_Alert, kOut_ML_Max_Alert,
      kOut_PeakTP_Max_Alert};
  for (int i = 0; i < ControlIndices::kNumOut; ++i) {
    auto* box =
        dynamic_cast<IParameterButton_SVG1*>(k->Controller().EditorControl(c.mOutControlIdx[i]));
    ASSERT_NE(box, nullptr) << i;
    // The order matters beyond this test: later tests take entry 0 for the integrated loudness and
    // entry 5 for the PSR.
    EXPECT_EQ(box->mParamIdx, outParams[i]);
    EXPECT_TRUE(box->mHide);
  }
  // A rebuild from scratch records the same indices again; mode 2 changes nothing.
  const int controls = g->NControls();
  // The count must be the same after both calls. A rebuild that kept the old controls would show
  // up as a larger number.
  k->RebuildGUI(2);
  EXPECT_EQ(g->NControls(), controls);
  g->Resize(832, 446, 0);
  EXPECT_EQ(g->NControls(), controls);
  // The recorded index has to lead to a graph again after the controls were made anew.
  EXPECT_NE(
      dynamic_cast<IGraphControl*>(k->Controller().EditorControl(k->Controller().mGraphControlIdx)),
      nullptr);
}

TEST_F(EditorHooksTest, EditorSizeFollowsScaleAndLayout) {
  struct Case {
    int scale;
    int fullW, fullH, compactW;
  };
  // The factor is (scale + 2) / 4 on a base of 832 x 446, or 304 wide when compact: scale 1 gives
  // 0.75 and scale 10 gives 3. Fractions are dropped, as 446 * 0.75 = 334.5 becomes 334.
  for (const Case c : {Case{0, 416, 223, 152}, Case{1, 624, 334, 228}, Case{2, 832, 446, 304},
                       Case{4, 1248, 669, 456}, Case{6, 1664, 892, 608},
                       Case{10, 2496, 1338, 912}}) {
    auto k = MakeMeter(2, 48000.0);
    SetParam(*k, kGUIScale, c.scale);
    int w = 0, h = 0;
    SetParam(*k, kGUILayout, 1);
    k->EditorSizeForScale(&w, &h);
    EXPECT_EQ(w, c.fullW) << c.scale;
    EXPECT_EQ(h, c.fullH) << c.scale;
    SetParam(*k, kGUILayout, 0);
    k->EditorSizeForScale(&w, &h);
    EXPECT_EQ(w, c.compactW) << c.scale;
    // The compact layout is narrower but just as high.
    EXPECT_EQ(h, c.fullH) << c.scale;
  }
}

TEST_F(EditorHooksTest, FirstOpeningSizesTheEditorOnceAndLaterChangesWaitForTheTimer) {
  auto k = MakeHostedMeter();
  IGraphics* g = k->Editor();
  SetParam(*k, kGUILayout, 0);
  // The first opening takes the compact layout at once: 304 x 446, the sizes of scale 2 in the
  // test above.
  k->OnEditorOpened();
  EXPECT_EQ(g->Width(), 304);
  EXPECT_EQ(g->Height(), 446);
  SetParam(*k, kGUILayout, 1);
  k->OnEditorOpened();  // a reopening changes nothing
  // The full layout would be 832 wide, so 304 shows that the reopening did not apply it.
  EXPECT_EQ(g->Width(), 304);
  SetParam(*k, kGUIScale, TextIndex(kGUIScale, "150%"));
  // The idle call applies both waiting changes together, the layout and the scale: 832 * 1.5 =
  // 1248 and 446 * 1.5 = 669.
  k->OnEditorIdle();
  EXPECT_EQ(g->Width(), 1248);
  EXPECT_EQ(g->Height(), 669);
  // The controls follow the scale: the SL meter's base rectangle 376, 64, 32 x 354.
  IControl* sl = k->Controller().EditorControl(
      k->Controller().mControlIdx.mMeterControlIdx[ControlIndices::kSLMeter]);
  ASSERT_NE(sl, nullptr);
  // 376 * 1.5 = 564, and the bottom is (64 + 354) * 1.5 = 627.
  EXPECT_EQ(sl->mRECT.left, 564);
  EXPECT_EQ(sl->mRECT.bottom, 627);
}

// A new GUI scale rescales the controls and a full rebuild makes new ones; either way the
// meters and the graph keep the look and scale of the settings.
TEST_F(EditorHooksTest, ARebuiltEditorKeepsTheMeterAndGraphSettings) {
  auto k = MakeHostedMeter();
  // Uses up the sizing of the first opening, so that the new scale further down goes through the
  // idle call.
  k->OnEditorOpened();
  SetParam(*k, kMaxVal_lm, -3.0);
  SetParam(*k, kMinVal_lm, -51.0);
  SetParam(*k, kColor_MeterSplit2_lmc, 0xFF8000);
  SetParam(*k, kChannelRouting, TextIndex(kChannelRouting, "5.1 Film"));
  SetParam(*k, kGraph_Timescale, 3);
  // Kept for comparison after the rebuild, since the factor that belongs to a time scale of 3 is
  // not spelled out here.
  const double timeFactor =
      dynamic_cast<IGraphControl*>(k->Controller().EditorControl(k->Controller().mGraphControlIdx))
          ->Settings()
          .TimeFactor();
  // Guards the last check: if time scale 3 gave the factor of a newly made graph, a rebuild that
  // lost the setting would go unnoticed.
  ASSERT_NE(timeFactor, IGraphControl(k.get(), IRECT(0, 0, 100, 100), -1, 1.0, 0).Settings().TimeFactor());
  SetParam(*k, kGUIScale, TextIndex(kGUIScale, "150%"));
  k->OnEditorIdle();
  ASSERT_EQ(k->Editor()->Width(), 1248);
  // The full rebuild follows the rescaling, so the settings must survive both in turn.
  k->RebuildGUI(0);
  // Looked up only after the rebuild; pointers taken earlier could refer to controls that are
  // gone.
  const int* meters = k->Controller().mControlIdx.mMeterControlIdx;
  auto* sl =
      dynamic_cast<IMeterControl*>(k->Controller().EditorControl(meters[ControlIndices::kSLMeter]));
  auto* ch = dynamic_cast<IMeterControl*>(
      k->Controller().EditorControl(meters[ControlIndices::kFirstPeakMeter + 5]));
  auto* graph =
      dynamic_cast<IGraphControl*>(k->Controller().EditorControl(k->Controller().mGraphControlIdx));
  ASSERT_TRUE(sl && ch && graph);
  // -3 + 51 = 48.
  EXPECT_EQ(sl->mRange, 48.0);
  EXPECT_EQ(sl->mZoneColors[1].mLit, IColor(255, 255, 128, 0));
  // Channel index 5 is the sixth of "5.1 Film": L, C, R, Ls, Rs, LFE.
  EXPECT_EQ(ch->mCaption, "LFE");
  EXPECT_EQ(graph->Settings().Scale().Range(), 48.0);
  EXPECT_EQ(graph->Settings().TimeFactor(), timeFactor);
}

TEST_F(EditorHooksTest, SetupPagesShowOneGroupAtATime) {
  auto k = MakeMeter(2, 48000.0);
  // A group counts as shown only if none of its controls is hidden. An empty list would pass that
  // test for nothing, hence the check that it has entries.
  auto shown = [&](int list) {
    const auto& l = k->Controller().mSetupPageLists[list];
    EXPECT_FALSE(l.empty()) << list;
    for (int idx : l) {
      if (k->Controller().EditorControl(idx)->mHide) return false;
    }
    return true;
  };
  auto tabsShown = [&] {
    return !k->Controller().EditorControl(k->Controller().mControlIdx.mSetupTabsControlIdx)->mHide;
  };
  struct Case {
    int setup, page, display;
    bool meter, graph, tabs;
  };
  // With the set-up closed, the display mode picks the meter or the graph and the tabs are hidden.
  // With it open on page 3, the tabs show and neither view does, whatever the display mode.
  for (const Case c : {Case{0, 0, 0, true, false, false}, Case{0, 0, 1, false, true, false},
                       Case{1, 3, 0, false, false, true}, Case{1, 3, 1, false, false, true}}) {
    SetParam(*k, kSetup, c.setup);
    SetParam(*k, kSetupPage, c.page);
    SetParam(*k, kDisplayMode, c.display);
    EXPECT_EQ(shown(0), c.meter) << c.setup << c.display;
    EXPECT_EQ(shown(1), c.graph) << c.setup << c.display;
    EXPECT_EQ(tabsShown(), c.tabs);
  }
}

TEST_F(EditorHooksTest, IdleRefreshShowsTheEbuSineAndWritesOutputsOnlyWhenAsked) {
  auto k = MakeMeter(2, 48000.0);
  metertest::SetEbuMode(*k);
  // Outputs off first, so the idle call below must refresh the texts and still leave the output
  // parameters alone.
  SetParam(*k, kWriteAutomationData, 0);
  FeedSine(*k, 6.0);
  // Compared exactly later on: with writing off, the value must not move at all.
  const double ilBefore = k->GetParam(kOut_IL)->mValue;
  k->OnEditorIdle();
  auto text = [&](int idx) {
    return dynamic_cast<ITextControl_SVG1*>(k->Controller().EditorControl(idx))->mStr;
  };
  EXPECT_EQ(text(k->Controller().mControlIdx.mILValueControlIdx), "-23.0");
  EXPECT_EQ(text(k->Controller().mControlIdx.mSLValueControlIdx), "-23.0");
  EXPECT_EQ(text(k->Controller().mControlIdx.mMLValueControlIdx), "-23.0");
  EXPECT_EQ(k->GetParam(kOut_IL)->mValue, ilBefore);  // automation off: nothing written

  SetParam(*k, kWriteAutomationData, 1);
  // Processing raises the requests that the idle refresh acts on, so some audio goes before each
  // further idle call.
  FeedSine(*k, 0.1);
  k->OnEditorIdle();
  EXPECT_NEAR(k->GetParam(kOut_IL)->mValue, -23.0, 1e-9);
  EXPECT_NEAR(k->GetParam(kOut_SL)->mValue, -23.0, 1e-9);
  // A steady tone has no spread of loudness, so its range is 0.
  EXPECT_NEAR(k->GetParam(kOut_LRA)->mValue, 0.0, 1e-9);
  // Each output reaches its hidden box as a normalised value.
  auto* box = dynamic_cast<IParameterButton_SVG1*>(
      k->Controller().EditorControl(k->Controller().mControlIdx.mOutControlIdx[0]));
  // Entry 0 is the box of kOut_IL. It holds the position of -23 within the parameter's range and
  // not the level itself.
  EXPECT_NEAR(box->mValue, k->GetParam(kOut_IL)->ToNormalized(-23.0), 1e-12);

  // The reference offset moves loudness outputs, not the range.
  SetParam(*k, kRefOffset, -23.0);
  FeedSine(*k, 0.1);
  k->OnEditorIdle();
  // -23 less the offset of -23. The readout follows and carries a sign, even at zero.
  EXPECT_NEAR(k->GetParam(kOut_IL)->mValue, 0.0, 1e-9);
  EXPECT_EQ(text(k->Controller().mControlIdx.mILValueControlIdx), "+0.0");
}

TEST_F(EditorHooksTest, AValueThatIsNoNumberNeverReachesAnOutput) {
  auto k = MakeMeter(2, 48000.0);
  SetParam(*k, kWriteAutomationData, 1);
  FeedSine(*k, 1.0);
  // A normal write first, which gives a finite value that a refused one can be compared with.
  k->Controller().WriteOutputParams();
  const double psr = k->GetParam(kOut_PSR)->mValue;
  ASSERT_TRUE(std::isfinite(psr));
  // A copy of the readings: spoiling it leaves the meter as it is and brings both kinds of bad
  // value to the writer, a NaN and an infinity.
  MeterSnapshot s = k->GetMeter().TakeSnapshot();
  s.readings.psr = std::nan("");
  s.readings.plr = std::numeric_limits<double>::infinity();
  k->Controller().WriteOutputParams(s);
  // This would also fail if the NaN had got through, as NaN compares unequal to everything.
  EXPECT_EQ(k->GetParam(kOut_PSR)->mValue, psr);  // left as it was
  EXPECT_TRUE(std::isfinite(k->GetParam(kOut_PLR)->mValue));
  auto* box = dynamic_cast<IParameterButton_SVG1*>(
      k->Controller().EditorControl(k->Controller().mControlIdx.mOutControlIdx[5]));
  // Entry 5 is the PSR box; the refused value must not reach it by way of the normalised value
  // either.
  EXPECT_TRUE(std::isfinite(box->mValue));
}

TEST_F(EditorHooksTest, TwentySecondsOfAudioShowTwentySeconds) {
  auto k = MakeMeter(2, 48000.0);
  Buffers b(2, 512);
  // 960000 / 512 is exactly 1875 blocks, so the integer division drops nothing and the time is 20
  // s to the sample.
  for (int i = 0; i < 48000 * 20 / 512; ++i) k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 512);
  k->Controller().UpdateReadouts(true);
  auto* time = dynamic_cast<ITextControl_SVG1*>(
      k->Controller().EditorControl(k->Controller().mControlIdx.mTimeValueControlIdx));
  EXPECT_EQ(time->mStr, " 00:00:20.0");
}

TEST_F(EditorHooksTest, AlertResetsActOnlyOnAClick) {
  using metertest::AlertCounts;
  using metertest::Cleared;
  using metertest::CountsOf;
  auto k = MakeMeter(2, 48000.0);
  // The alerts must be armed before the tone, or there would be nothing to count.
  metertest::ArmEveryAlertToFire(*k);
  long t = 0;
  metertest::CountAlerts(*k, &t);  // also a peak in every channel's meter
  const AlertCounts counted = CountsOf(*k);
  for (int a = 0; a < kNumAlerts; ++a) {
    if (metertest::ToneCounts(a)) {
      // Without a count, a cleared record would differ from an untouched one only in its number of
      // resets.
      ASSERT_GT(counted.counts[static_cast<std::size_t>(a)], 0) << a;
    }
  }
  k->HandleParamChange(kCmdResetAlertsIL);  // not from a click: nothing
  EXPECT_EQ(CountsOf(*k), counted);
  // Stands for a click and stays set for the rest of the test, so the peak meter's reset below
  // acts too.
  k->Editor()->mUserGesture = true;
  k->HandleParamChange(kCmdResetAlertsIL);
  // The lower dialogue alert belongs to the group although the tone never counted it: its count
  // stays 0, but its resets still go up by one.
  const AlertCounts il =
      Cleared(counted, {kAlertILMin, kAlertILMax, kAlertILDialMin, kAlertILDialMax});
  EXPECT_EQ(CountsOf(*k), il);
  // The peak meter's reset also clears each channel's largest input since the last one.
  ASSERT_GT(k->GetMeter().TakeSnapshot().readings.channels[1].peakMax, 0.0);
  k->HandleParamChange(kCmdResetAlertsPeakMeter);
  // Built on the state after the first reset, so it also shows that this command leaves the
  // loudness records alone.
  EXPECT_EQ(CountsOf(*k), Cleared(il, {kAlertTPMax, kAlertPeakMax}));
  EXPECT_EQ(k->GetMeter().TakeSnapshot().readings.channels[1].peakMax, 0.0);
}

TEST_F(EditorHooksTest, MarkersAndMemory) {
  auto k = MakeMeter(2, 48000.0);
  // There is no record to mark yet; the command must cope with that.
  k->HandleParamChange(kCmdSetMarker);  // empty history: nothing
  FeedSine(*k, 1.0);
  const int n = k->GetMeter().History().Count();
  // The checks below reach back to record n - 2.
  ASSERT_GT(n, 3);
  k->HandleParamChange(kCmdSetMarker);
  // The marker goes to the newest record and to no earlier neighbour.
  EXPECT_EQ(k->GetMeter().History().At(n - 1)->marked, 1);
  EXPECT_EQ(k->GetMeter().History().At(n - 2)->marked, 0);
  k->HandleParamChange(kCmdStoreMemory);
  k->HandleParamChange(kCmdStoreMemory);
  // A second store replaces the first; appending would give 2 * n.
  EXPECT_EQ(k->GetMeter().StoredHistory().Count(), n);  // one copy, not two
  k->HandleParamChange(kCmdClearMarkers);
  EXPECT_EQ(k->GetMeter().History().At(n - 1)->marked, 0);
  // Clearing works on the live history alone, so the stored records cannot share their marks with
  // it.
  EXPECT_EQ(k->GetMeter().StoredHistory().At(n - 1)->marked, 1);  // the memory keeps its copy
  k->HandleParamChange(kCmdClearMemory);
  EXPECT_EQ(k->GetMeter().StoredHistory().Count(), 0);
}

TEST_F(EditorHooksTest, GraphScrollStopsTheViewAtTheNewestRecord) {
  auto k = MakeMeter(2, 48000.0);
  FeedSine(*k, 1.0);
  auto* graph =
      dynamic_cast<IGraphControl*>(k->Controller().EditorControl(k->Controller().mGraphControlIdx));
  ASSERT_NE(graph, nullptr);
  // Setting the scroll position fixes the end of the view at the records there are now, so that it
  // does not move on with new ones.
  SetParam(*k, kGraph_Scroll, 0);
  EXPECT_EQ(graph->View().Scroll(), 0);
  EXPECT_EQ(graph->View().FrozenEnd(), k->GetMeter().History().Count());
  EXPECT_EQ(graph->View().ViewEnd(), k->GetMeter().History().Count());
  k->HandleParamChange(kCmdResetMeasurement);
  // The reset empties the history, and a view still ending at the old count would point at records
  // that no longer exist.
  EXPECT_EQ(graph->View().FrozenEnd(), 0);
  EXPECT_EQ(graph->View().ViewEnd(), 0);
}

}  // namespace

namespace {

// Records, for every call into the host, whether the plug-in mutex was held at that moment.
class WatchedHostMeter : public Korvanelle {
 public:
  WatchedHostMeter() : Korvanelle(KorvanelleEditorBuild()) {}
  // mPlugLock is reached from inside the class, which is why the test subclasses the meter.
  bool LockHeld() { return metertest::MutexHeld(mPlugLock); }
  void QueryTransportInfo(ITransportInfo* info) override {
    // The flag is only ever set and never cleared, so a single call made under the lock is enough
    // to fail the test, however many others were not.
    if (mWatching) mHeldAtHostCall |= LockHeld();
    ++mTransportCalls;
    // A fixed position the timer can be checked against: 441000 / 44100 = 10 s.
    info->mSamplePos = 441000.0;
  }
  void NotifyHostParamValue(int idx, double normalized) override {
    if (mWatching) mHeldAtHostCall |= LockHeld();
    ++mNotifications;
    // The base class still does its part, so the notification takes its normal course while being
    // watched.
    Korvanelle::NotifyHostParamValue(idx, normalized);
  }
  // Off during the preparation, so that calls made while parameters are set or audio is processed
  // do not count.
  bool mWatching = false;
  bool mHeldAtHostCall = false;
  int mTransportCalls = 0;
  int mNotifications = 0;
};

TEST_F(EditorHooksTest, IdleRefreshNeverHoldsTheMutexAcrossACallIntoTheHost) {
  // This meter is constructed directly and not by MakeMeter, so its resources, channels, sample
  // rate and reset are set up here, in this order.
  metertest::UseSourceResources();
  WatchedHostMeter k;
  k.SetChannelCounts(2, 2);
  k.SetSampleRate(44100.0);
  k.Reset();
  SetParam(k, kTimer_mode, TextIndex(kTimer_mode, "TimeCode"));
  SetParam(k, kWriteAutomationData, 1);
  Buffers b(2, 441);
  // 20 * 441 = 8820 samples, 0.2 s of audio.
  for (int i = 0; i < 20; ++i) k.ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 441);
  // Both requests must be waiting, or the idle call would have no reason to call the host and the
  // mutex check would pass without testing anything.
  ASSERT_TRUE(k.GetMeter().EditorRequestPending(EditorRequest::kRefreshReadouts));
  ASSERT_TRUE(k.GetMeter().EditorRequestPending(EditorRequest::kWriteOutputs));
  k.mWatching = true;
  // Earlier calls are left out, so the counts below belong to the one idle refresh.
  k.mTransportCalls = k.mNotifications = 0;
  k.OnEditorIdle();
  // Shows that the host was really asked for its position; without a call the flag would say
  // nothing.
  EXPECT_GT(k.mTransportCalls, 0);
  EXPECT_EQ(k.mNotifications, ControlIndices::kNumOut - 2);  // dialogue outputs only in "Dial"
  // Holding the mutex across a host call could deadlock if the host waited for, or called back
  // into, something that needs it.
  EXPECT_FALSE(k.mHeldAtHostCall);
  // The position the host gave reaches the timer: 441000 samples at 44.1 kHz.
  auto* time = dynamic_cast<ITextControl_SVG1*>(
      k.Controller().EditorControl(k.Controller().mControlIdx.mTimeValueControlIdx));
  EXPECT_EQ(time->mStr, " 00:00:10.0");
}

}  // namespace
