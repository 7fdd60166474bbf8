#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "dsp/ChannelRouting.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::Buffers;
using metertest::MakeMeter;
using metertest::SetParam;
using metertest::TextIndex;

namespace {

class MeterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { root_ = metertest::UseTempSettingsRoot(); }
  static std::string root_;
};
std::string MeterTest::root_;

// A row of the channel configuration table selecting only channel 0 (the "Left" row).
int LeftOnlyRow() {
  for (int r = 0; ChannelConfigRowAt(r); ++r) {
    const ChannelConfigRow* row = ChannelConfigRowAt(r);
    int n = 0;
    for (int k = 0; k < kMaxChannels; ++k) n += row->channelEnabled[k] ? 1 : 0;
    if (n == 1 && row->channelEnabled[0]) return r;
  }
  return -1;
}

TEST_F(MeterTest, FreshInstanceHasDefaultsAndTickPeriods) {
  std::unique_ptr<Korvanelle> k(CreateKorvanelle());
  EXPECT_EQ(k->EditorTarget().styleSets->size(), 110u);
  EXPECT_DOUBLE_EQ(k->GUIScale().mScaleX, 1.0);
  EXPECT_EQ(k->GetMeter().Latency(), 0);
  const Meter::Measurement& m = k->GetMeter().Measured();
  EXPECT_EQ(m.guiTick.period, 735);
  EXPECT_EQ(m.automationTick.period, 2205);
  EXPECT_EQ(m.historyTick.period, 4410);
  for (int i = 0; i < kNumParams; ++i) {
    const ParamSpec* entry = ParamSpecAt(i);
    if (entry->kind == ParamSpec::kNone || entry->output) continue;
    EXPECT_DOUBLE_EQ(k->GetParam(i)->mValue, ParamDefaultValue(i)) << entry->indexName;
  }
  // The folders exist under the temporary root.
  EXPECT_EQ(k->mRtasFolder, root_ + "/Korvanelle/RTAS/");
  std::ofstream probe(k->mRtasFolder + "probe");
  EXPECT_TRUE(probe.good());

  k->SetSampleRate(48000.0);
  k->Reset();
  EXPECT_EQ(m.guiTick.period, 800);
  EXPECT_EQ(m.automationTick.period, 2400);
  EXPECT_EQ(m.historyTick.period, 4800);
}

TEST_F(MeterTest, DefaultPresetFileIsAppliedToEveryMember) {
  {
    std::unique_ptr<Korvanelle> a(CreateKorvanelle());
    a->GetParam(kEnableLimiter)->mValue = 1;
    a->GetParam(kGUIScale)->mValue = 4;
    a->GetParam(kIL_Max_Level)->mValue = -20.0;
    a->GetParam(kColor_Text_ILc)->mValue = 0x123456;
    a->GetParam(kPreGain)->mValue = 6.0;
    std::string folder = a->mRtasFolder;
    std::string name = "Mine";
    ASSERT_TRUE(a->SavePresetFile("Brindlecor", "Korvanelle", "2.0.13", &folder, "default",
                                  ".kvp", &name, false, false, ""));
  }
  std::unique_ptr<Korvanelle> k(CreateKorvanelle());
  std::remove((k->mRtasFolder + "default.kvp").c_str());
  EXPECT_EQ(k->GetMeter().SettingInt(kEnableLimiter), 1);
  EXPECT_EQ(k->GetMeter().Latency(), 127);
  EXPECT_DOUBLE_EQ(k->GUIScale().mScaleX, 1.5);
  EXPECT_DOUBLE_EQ(k->GetMeter().Measured().alerts[kAlertILMax].mLevel, -20.0);
  EXPECT_EQ(k->Controller().ColorOf(kColor_Text_ILc).packed, 0x123456);
  for (int i = 0; i < kNumParams; ++i) {
    const ParamSpec* entry = ParamSpecAt(i);
    if (entry->kind == ParamSpec::kNone || entry->output) continue;
    EXPECT_DOUBLE_EQ(k->Controller().Setting(i), k->GetParam(i)->mValue) << entry->indexName;
  }
  // The pre-gain as linear gain, read at the output: without the limiter a measured channel
  // leaves as its input times that gain.
  k->SetChannelCounts(2, 2);
  SetParam(*k, kEnableLimiter, 0);
  Buffers b(2, 16);
  for (auto& v : b.in) std::fill(v.begin(), v.end(), 0.25);
  k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 16);
  EXPECT_NEAR(b.out[0][15] / 0.25, std::pow(10.0, 6.0 / 20.0), 1e-12);
  EXPECT_NEAR(b.out[1][15] / 0.25, std::pow(10.0, 6.0 / 20.0), 1e-12);
}

TEST_F(MeterTest, ResetRestartsOnlyForANewValidRate) {
  auto k = MakeMeter(2, 44100.0);
  k->mHostBlockSize = 512;
  Buffers b(2, 512);
  for (int i = 0; i < 20; ++i) k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 512);
  const Meter& m = k->GetMeter();
  const int records = m.History().Count();
  ASSERT_GT(records, 1);
  // A block-size change keeps the measurement.
  k->mHostBlockSize = 1024;
  k->Reset();
  EXPECT_EQ(k->GetBlockSize(), 1024);
  EXPECT_EQ(m.History().Count(), records);
  // A rate of 0 or below is ignored.
  for (double bad : {0.0, -48000.0}) {
    k->SetSampleRate(bad);
    k->Reset();
    EXPECT_DOUBLE_EQ(m.SampleRate(), 44100.0);
    EXPECT_EQ(m.History().Count(), records);
    EXPECT_EQ(m.Measured().historyTick.period, 4410);
  }
  // A real rate change restarts.
  k->SetSampleRate(96000.0);
  k->Reset();
  EXPECT_EQ(m.History().Count(), 0);
  EXPECT_EQ(m.Measured().clock.Frames(), 0);
}

TEST_F(MeterTest, PlayOffPassesAudioBitExact) {
  auto k = MakeMeter(2, 48000.0);
  SetParam(*k, kPreGain, 6.0);
  SetParam(*k, kEnableLimiter, 1);
  SetParam(*k, kPlay, 0);
  Buffers b(2, 256);
  for (int i = 0; i < 256; ++i) {
    b.in[0][i] = std::sin(0.1 * i) * 1.7;
    b.in[1][i] = 1e-310 * i;  // denormals pass untouched too
  }
  k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 256);
  EXPECT_EQ(b.out, b.in);
}

TEST_F(MeterTest, PreGainOnSelectedChannelsOnly) {
  auto k = MakeMeter(2, 48000.0);
  const int left = LeftOnlyRow();
  ASSERT_GE(left, 0);
  SetParam(*k, kChannelConfig, left);
  SetParam(*k, kPreGain, 6.0);
  Buffers b(2, 128);
  for (int i = 0; i < 128; ++i) b.in[0][i] = b.in[1][i] = 0.25 * std::sin(0.05 * i);
  k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 128);
  const double g = std::pow(10.0, 6.0 / 20.0);
  for (int i = 0; i < 128; ++i) {
    EXPECT_DOUBLE_EQ(b.out[0][i], b.in[0][i] * g);
    EXPECT_EQ(b.out[1][i], b.in[1][i]);
  }
}

TEST_F(MeterTest, LimiterLatencyIsReportedAtTheNextBlock) {
  auto k = MakeMeter(2, 44100.0);
  SetParam(*k, kEnableLimiter, 1);
  EXPECT_EQ(k->GetMeter().Latency(), 127);
  EXPECT_EQ(k->GetLatency(), 0);  // the host is told at the next block
  Buffers b(2, 64);
  k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 64);
  EXPECT_EQ(k->GetLatency(), 127);
  // The same at another rate after a re-initialisation.
  k->SetSampleRate(96000.0);
  k->Reset();
  EXPECT_EQ(k->GetMeter().Latency(), 127);
  SetParam(*k, kEnableLimiter, 0);
  k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 64);
  EXPECT_EQ(k->GetLatency(), 0);
}

TEST_F(MeterTest, HistoryCadence) {
  struct Case {
    double rate;
    int block;
    int blocks;
    int records;
  };
  // The first block takes a record (the history is empty); after it one record per 100 ms of
  // audio on average, the frames past a period counting towards the next: 50 x 1024 frames at
  // 44.1 kHz hold 11 periods of 4410, 1000 x 512 at 48 kHz hold 106 of 4800. A block longer
  // than the period ticks once.
  for (const Case c : {Case{44100.0, 1024, 51, 12}, Case{44100.0, 32, 1 + 138 * 3, 4},
                       Case{48000.0, 512, 1001, 107}, Case{44100.0, 4096, 101, 93},
                       Case{44100.0, 8192, 10, 10}}) {
    auto k = MakeMeter(2, c.rate);
    Buffers b(2, c.block);
    for (int i = 0; i < c.blocks; ++i) k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), c.block);
    EXPECT_EQ(k->GetMeter().History().Count(), c.records) << c.block;
  }
}

TEST_F(MeterTest, EbuSineReadsMinus23) {
  auto k = MakeMeter(2, 48000.0);
  metertest::SetEbuMode(*k);
  long t = 0;
  metertest::FeedSine(*k, 10.0, &t);
  const HistoryList& history = k->GetMeter().History();
  ASSERT_GT(history.Count(), 90);
  const HistoryRecord* last = history.At(history.Count() - 1);
  EXPECT_NEAR(last->integrated, -23.0, 0.05);
  EXPECT_EQ(k->GetMeter().Measured().clock.Frames(), 480000);
}

}  // namespace

namespace {

TEST_F(MeterTest, ResetCommandAndResettingSettingsRestartTheMeasurement) {
  struct Case {
    const char* what;
    int idx;
    double value;  // NaN: the command
  };
  for (const Case c : {Case{"command", kCmdResetMeasurement, std::nan("")},
                       Case{"pre-gain", kPreGain, -3.0}, Case{"timer mode", kTimer_mode, 1},
                       Case{"channel configuration", kChannelConfig, 2}}) {
    auto k = MakeMeter(2, 48000.0);
    const Meter& m = k->GetMeter();
    // The IL Min alert on at 0 dBFS: the input (about -8 LUFS) stays below it, so the alert
    // counts at every record once the integrated loudness holds a block.
    SetParam(*k, kIL_Min_Mode, TextIndex(kIL_Min_Mode, "On"));
    SetParam(*k, kIL_Min_Level, 0.0);
    Buffers b(2, 480);
    for (auto& v : b.in) std::fill(v.begin(), v.end(), 0.3);
    for (int i = 0; i < 100; ++i) k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
    ASSERT_GT(m.Measured().alerts[kAlertILMin].mCount, 0) << c.what;
    ASSERT_GT(m.History().Count(), 1);
    if (std::isnan(c.value)) {
      k->HandleParamChange(c.idx);
    } else {
      SetParam(*k, c.idx, c.value);
    }
    EXPECT_EQ(m.History().Count(), 0) << c.what;
    EXPECT_EQ(m.Measured().clock.Frames(), 0) << c.what;
    EXPECT_EQ(m.Measured().alerts[kAlertILMin].mCount, 0) << c.what;
  }
  // Unchanged settings, as every state or preset read hands them to the handler again, keep
  // the measurement (engine included); an alert setting clears only its record.
  auto k = MakeMeter(2, 48000.0);
  const Meter& m = k->GetMeter();
  // The SL Max and ML Max alerts on at -30 dBFS: the sine (about -11 LUFS) is above both.
  for (int mode : {kSL_Max_Mode, kML_Max_Mode}) {
    SetParam(*k, mode, TextIndex(mode, "On"));
    SetParam(*k, mode + 1, -30.0);
  }
  Buffers b(2, 480);
  for (auto& v : b.in) {
    for (int i = 0; i < 480; ++i) v[static_cast<std::size_t>(i)] = 0.3 * std::sin(0.25 * i);
  }
  for (int i = 0; i < 100; ++i) k->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
  const int records = m.History().Count();
  const double integrated = m.Measured().engine->mIntegrator.mIntegrated;
  ASSERT_GT(integrated, -100.0);
  ASSERT_GT(m.Measured().alerts[kAlertSLMax].mCount, 0);
  const int mlCount = m.Measured().alerts[kAlertMLMax].mCount;
  ASSERT_GT(mlCount, 0);
  SetParam(*k, kPreGain, 0.0);
  for (int idx : {kChannelConfig, kTimer_mode, kGate_mode, kWFilterMode, kSL_IntWindow,
                  kPeak_Limit, kTruePeak_mode}) {
    SetParam(*k, idx, k->GetParam(idx)->mValue);
  }
  EXPECT_EQ(m.Measured().engine->mIntegrator.mIntegrated, integrated);
  SetParam(*k, kSL_Max_Level, -10.0);
  EXPECT_EQ(m.History().Count(), records);
  EXPECT_EQ(m.Measured().alerts[kAlertSLMax].mCount, 0);
  EXPECT_DOUBLE_EQ(m.Measured().alerts[kAlertSLMax].mLevel, -10.0);
  EXPECT_EQ(m.Measured().alerts[kAlertMLMax].mCount, mlCount);
}

}  // namespace
