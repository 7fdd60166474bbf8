// The occasions that start a new measurement, one case per row of the start table, each column
// checked on the meter alone through its public reads: the engine's results cleared or the
// engine made anew for the settings, the limiter kept, its detectors cleared or the limiter made
// anew, the weighting filters kept, cleared or made anew, the alert states, the requests for the
// editor, the DSP set-up's tick periods and rate, the new run (history, clock, graph view) and
// the start counted with its reason. The expectations are this file's own table, not the
// meter's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dsp/WeightingFilter.h"
#include "meter/LevelRules.h"
#include "tests/meter/MeterPlug.h"

namespace {

using kvmeter::AmplitudeLevel;
using kvmeter::Shown;

enum class Occasion { kResetCommand, kDspSetup, kTransportStart, kSynchronisedStart, kMeasurementSetup };

struct StartRow {
  const char* name;
  Occasion occasion;
  const char* reason;  // what the start is counted with
  bool engineInit;     // false: the engine's results cleared
  LimiterStart limiter;
  WeightingStart weighting;
  bool clearsAlerts;
  bool followNewest;
  bool zeroTime;
  bool dspSetup;
  bool newRun;
};

// clang-format off
const StartRow kRows[] = {
    // name                occasion                       reason (counted)            engineInit limiter                   weighting                alerts follow zero   dsp    newRun
    {"ResetCommand",       Occasion::kResetCommand,       "a channel set-up change",  false,     LimiterStart::kDetectors, WeightingStart::kKeep,  true,  false, true,  false, true},
    {"DspSetup",           Occasion::kDspSetup,           "a new sample rate",        true,      LimiterStart::kInit,      WeightingStart::kInit,  false, false, false, true,  true},
    {"TransportStart",     Occasion::kTransportStart,     "the transport's start",    false,     LimiterStart::kKeep,      WeightingStart::kReset, false, true,  false, false, true},
    {"SynchronisedStart",  Occasion::kSynchronisedStart,  "a synchronised start",     false,     LimiterStart::kKeep,      WeightingStart::kReset, true,  true,  false, false, true},
    {"MeasurementSetup",   Occasion::kMeasurementSetup,   "a change of Gating mode",  true,      LimiterStart::kKeep,      WeightingStart::kInit,  false, false, false, false, false},
};
// clang-format on

constexpr double kNewRate = 44100.0;  // the DSP set-up's occasion: a new sample rate

// A block of no frames: the host's transport followed, nothing measured.
void EmptyBlock(MeterPlug& m) { m.Process(nullptr, nullptr, 0); }

// Starts a measurement on the row's occasion, as the meter's users do: the reset with its reason,
// the DSP set-up by a new sample rate, the transport's start as the plug-in passes the host's
// news of it on (the host's transport running, Sync on), the synchronised start by the host's
// transport starting with Sync on (in a block of no frames, which then takes the new run's
// first record), and the measurement set-up with its reason.
void Start(MeterPlug& m, const StartRow& row) {
  switch (row.occasion) {
    case Occasion::kResetCommand: m.ResetMeasurement(false, row.reason); break;
    case Occasion::kDspSetup: m.ChangeSampleRate(kNewRate); break;
    case Occasion::kTransportStart:
      m.ApplySetting(kSync, 1.0);
      m.SetTransport(true, 0.0);
      m.StartMeasurement(kStartOnTransportStart);
      break;
    case Occasion::kSynchronisedStart:
      m.ApplySetting(kSync, 1.0);
      m.SetTransport(false, 0.0);
      EmptyBlock(m);
      m.SetTransport(true, 0.0);
      EmptyBlock(m);
      break;
    case Occasion::kMeasurementSetup:
      m.StartMeasurement(kStartOnMeasurementSetup, row.reason);
      break;
  }
}

// The records a new run holds right after its start: the synchronised start's block takes the
// first.
int RecordsOfANewRun(const StartRow& row) {
  return row.occasion == Occasion::kSynchronisedStart ? 1 : 0;
}

// Whether both K sections of a filter start from silence.
bool HistoryCleared(const WeightingFilter& f) {
  for (int i = 0; i < 2; ++i) {
    const KFilterSection& k = f.KSection(i);
    if (k.x1 != 0.0 || k.x2 != 0.0 || k.y1 != 0.0 || k.y2 != 0.0) return false;
  }
  return true;
}

class MeasurementStartRow : public ::testing::TestWithParam<StartRow> {};

// A measurement under way: K-weighting, the limiter on in true-peak mode (ceiling -1 dBTP) and
// an alert above -30 (short-term); a tone at -0.5 dBFS for 301 blocks of 480 frames leaves the
// limiter reducing, its detectors holding a peak, the filters ringing, the alert fired, records
// in the history and the refresh ticks part way through their periods.
void MeasureATone(MeterPlug& m) {
  m.ApplySetting(kWFilterMode, kWeightingK);
  m.ApplySetting(kEnableLimiter, 1.0);
  m.ApplySetting(kTruePeak_mode, 1.0);
  m.ApplySetting(kSL_Max_Mode, AlertTrigger::kOn);
  m.ApplySetting(kSL_Max_Level, -30.0);
  m.StartMeasurement(kStartOnDspSetup);
  m.FeedSine(-0.5, 301 * 480 / 48000.0);
}

TEST_P(MeasurementStartRow, TheStartClearsWhatItsRowSays) {
  const StartRow row = GetParam();
  MeterPlug m;
  MeasureATone(m);
  const Meter::Measurement& d = m.Measured();

  // What the tone left.
  const MeterSnapshot before = m.TakeSnapshot();
  ASSERT_TRUE(before.readings.programmeIntegrated.valid);
  ASSERT_TRUE(before.readings.momentary.valid);
  ASSERT_GT(before.readings.samplePeakMax, 0.0);
  const double gain = d.limiter.GainComputer().Gain();
  const double peakHold = d.limiter.mDetectors[0].mPeakHold;
  ASSERT_LT(gain, 1.0);
  ASSERT_GT(peakHold, 0.0);
  ASSERT_FALSE(HistoryCleared(d.weighting[0]));
  ASSERT_FALSE(HistoryCleared(d.weighting[1]));
  const AlertTrigger alert = d.alerts[kAlertSLMax];
  ASSERT_GT(alert.mCount, 0);
  ASSERT_EQ(alert.mActive, 1);
  const int records = m.History().Count();
  ASSERT_GE(records, 30);
  const std::int64_t frames = m.ClockFrames();
  ASSERT_EQ(frames, 301 * 480);
  const int guiCount = d.guiTick.counter, automationCount = d.automationTick.counter;
  ASSERT_GT(guiCount, 0);
  ASSERT_GT(automationCount, 0);
  const long starts = m.MeasurementRestarts(nullptr);
  m.TakeAllEditorRequests();
  // A new weighting setting, stored without its effect: only a start that makes the filters
  // anew takes it.
  m.StoreWithoutEffect(kWFilterMode, kWeightingOff);

  Start(m, row);

  // Counted, with its reason.
  const char* why = nullptr;
  EXPECT_EQ(m.MeasurementRestarts(&why), starts + 1);
  EXPECT_STREQ(why, row.reason);

  // The engine's results back to zero, on every occasion.
  const MeterSnapshot after = m.TakeSnapshot();
  EXPECT_FALSE(after.readings.programmeIntegrated.valid);
  EXPECT_FALSE(after.readings.integrated.valid);
  EXPECT_FALSE(after.readings.shortTerm.valid);
  EXPECT_FALSE(after.readings.momentary.valid);
  EXPECT_FALSE(after.readings.programmeRange.valid);
  EXPECT_EQ(after.readings.samplePeakMax, 0.0);
  EXPECT_EQ(after.readings.truePeakMax, 0.0);

  // The limiter: kept whole, its detectors cleared with the gain kept, or made anew.
  switch (row.limiter) {
    case LimiterStart::kKeep:
      EXPECT_EQ(d.limiter.GainComputer().Gain(), gain);
      EXPECT_EQ(d.limiter.mDetectors[0].mPeakHold, peakHold);
      break;
    case LimiterStart::kDetectors:
      EXPECT_EQ(d.limiter.GainComputer().Gain(), gain);
      EXPECT_EQ(d.limiter.mDetectors[0].mPeakHold, 0.0);
      break;
    case LimiterStart::kInit:
      EXPECT_EQ(d.limiter.GainComputer().Gain(), 1.0);
      EXPECT_EQ(d.limiter.mDetectors[0].mPeakHold, 0.0);
      break;
  }
  EXPECT_EQ(m.Latency(), static_cast<int>(d.limiter.GetLatency()));

  // The weighting filters: kept (the K sections' histories still hold the tone), started from
  // silence (histories cleared), or made anew for the weighting now set ("Off": the input
  // passes as it is).
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const WeightingFilter& filter = d.weighting[c];
    switch (row.weighting) {
      case WeightingStart::kKeep:
        EXPECT_EQ(filter.Type(), static_cast<uint32_t>(kWeightingK));
        EXPECT_FALSE(HistoryCleared(filter));
        break;
      case WeightingStart::kReset:
        EXPECT_EQ(filter.Type(), static_cast<uint32_t>(kWeightingK));
        EXPECT_TRUE(HistoryCleared(filter));
        break;
      case WeightingStart::kInit: {
        EXPECT_EQ(filter.Type(), static_cast<uint32_t>(kWeightingOff));
        WeightingFilter copy = filter;
        EXPECT_EQ(copy.ProcessSample(0.25), 0.25);
        break;
      }
    }
  }

  // The alert's state: cleared (count, state; its settings stay), or kept as the tone left it.
  const AlertTrigger& a = d.alerts[kAlertSLMax];
  EXPECT_EQ(a.mMode, static_cast<uint32_t>(AlertTrigger::kOn));
  EXPECT_EQ(a.mLevel, -30.0);
  if (row.clearsAlerts) {
    EXPECT_EQ(a.mCount, 0);
    EXPECT_EQ(a.mActive, 0);
    EXPECT_EQ(a.mResets, alert.mResets + 1);
  } else {
    EXPECT_EQ(a.mCount, alert.mCount);
    EXPECT_EQ(a.mActive, 1);
    EXPECT_EQ(a.mResets, alert.mResets);
  }

  // What the start asks of the editor.
  EXPECT_EQ(m.TakeEditorRequest(EditorRequest::kFollowNewest), row.followNewest);
  EXPECT_EQ(m.TakeEditorRequest(EditorRequest::kZeroTimeReadout), row.zeroTime);
  EXPECT_EQ(m.TakeEditorRequest(EditorRequest::kResetGraphView), row.newRun);
  EXPECT_FALSE(m.TakeEditorRequest(EditorRequest::kRefreshDisplay));

  // The DSP set-up's part: the tick periods anew (their counters from zero) and the engine's
  // rate the new one; otherwise both go on.
  if (row.dspSetup) {
    EXPECT_EQ(d.guiTick.counter, 0);
    EXPECT_EQ(d.automationTick.counter, 0);
    EXPECT_EQ(d.guiTick.period, 735);  // 1/60 s at 44.1 kHz
    EXPECT_EQ(d.historyTick.period, 4410);
    EXPECT_EQ(d.engineSampleRate, kNewRate);
  } else {
    EXPECT_EQ(d.guiTick.counter, guiCount);
    EXPECT_EQ(d.automationTick.counter, automationCount);
    EXPECT_EQ(d.guiTick.period, 800);
    EXPECT_EQ(d.engineSampleRate, 48000.0);
  }

  // A new run: the history emptied, the clock at zero; else both go on.
  if (row.newRun) {
    EXPECT_EQ(m.History().Count(), RecordsOfANewRun(row));
    EXPECT_EQ(m.ClockFrames(), 0);
    EXPECT_EQ(after.elapsed.seconds, 0);
    EXPECT_EQ(after.elapsed.tenths, 0);
    if (m.History().Count() > 0) {
      EXPECT_EQ(m.History().At(0)->timerSeconds, 0);
      EXPECT_EQ(m.History().At(0)->timerTenths, 0);
    }
  } else {
    EXPECT_EQ(m.History().Count(), records);
    EXPECT_EQ(m.ClockFrames(), frames);
  }
}

// What a row makes anew takes the settings as they are now, and what it only resets keeps the
// old ones: a momentary window of 3 s and a limiter ceiling of -20 dB stored without their
// effect (no start, the limiter not configured). After the start 3.5 s of a 1 kHz tone at
// -23 dBFS then 0.7 s of silence read, through a window of 3 s, the 2.3 s of tone it still
// holds, through the old one of 600 ms silence; and a tone at -6 dBFS leaves the outputs at the
// new ceiling, or unlimited under the old ceiling of -1 dB.
TEST_P(MeasurementStartRow, WhatTheRowMakesAnewTakesTheCurrentSettings) {
  const StartRow row = GetParam();
  MeterPlug m;
  m.ApplySetting(kWFilterMode, kWeightingK);
  m.ApplySetting(kEnableLimiter, 1.0);
  m.StartMeasurement(kStartOnDspSetup);
  m.FeedSine(-23.0, 1.0);
  m.StoreWithoutEffect(kML_IntWindow, 3000.0);
  m.StoreWithoutEffect(kPeak_Limit, -20.0);

  Start(m, row);

  m.FeedSine(-23.0, 3.5);
  const int silentBlocks = static_cast<int>(std::lround(0.7 * m.SampleRate() / 480.0));
  m.FeedSilence(silentBlocks);
  const double silence = silentBlocks * 480.0 / m.SampleRate();
  const LoudnessReading momentary = m.TakeSnapshot().readings.momentary;
  if (row.engineInit) {
    ASSERT_TRUE(momentary.valid);
    EXPECT_NEAR(Shown(momentary.value), -23.0 + 10.0 * std::log10((3.0 - silence) / 3.0), 0.3);
  } else {
    EXPECT_FALSE(momentary.valid && Shown(momentary.value) > -100.0) << momentary.value;
  }

  m.FeedSine(-6.0, 1.0);
  double peak = 0.0;
  for (double x : m.out0) peak = std::max(peak, std::fabs(x));
  if (row.limiter == LimiterStart::kInit) {
    EXPECT_NEAR(AmplitudeLevel(peak), -20.0, 0.5);
  } else {
    EXPECT_NEAR(AmplitudeLevel(peak), -6.0, 0.1);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, MeasurementStartRow, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<StartRow>& info) {
                           return std::string(info.param.name);
                         });

// The pre-gain on the meter alone: a 1 kHz sine at -23 dBFS under K-weighting reads -23 LUFS;
// with +6 dB of pre-gain it reads -17, its peaks 6 dB higher, and the outputs carry the gain.
// The change of pre-gain starts the measurement anew with its reason.
TEST(MeterPreGain, SixDecibelsOfPreGainRaiseEveryReadingAndTheOutputs) {
  MeterPlug m;
  m.ApplySetting(kWFilterMode, kWeightingK);
  m.ApplySetting(kTruePeak_mode, 1.0);  // the true peaks measured too
  m.StartMeasurement(kStartOnMeasurementSetup);
  m.FeedSine(-23.0, 5.0);
  const MeterSnapshot plain = m.TakeSnapshot();
  ASSERT_TRUE(plain.readings.programmeIntegrated.valid);
  EXPECT_NEAR(Shown(plain.readings.programmeIntegrated.value), -23.0, 0.1);
  EXPECT_NEAR(Shown(plain.readings.shortTerm.value), -23.0, 0.1);
  EXPECT_NEAR(Shown(plain.readings.momentary.value), -23.0, 0.1);
  EXPECT_NEAR(AmplitudeLevel(plain.readings.samplePeakMax), -23.0, 0.05);
  EXPECT_NEAR(AmplitudeLevel(plain.readings.truePeakMax), -23.0, 0.15);
  EXPECT_EQ(m.out0, m.lastIn);

  const long starts = m.MeasurementRestarts(nullptr);
  m.TakeAllEditorRequests();
  m.ApplySetting(kPreGain, 6.0);
  const char* why = nullptr;
  EXPECT_EQ(m.MeasurementRestarts(&why), starts + 1);
  EXPECT_STREQ(why, "a pre-gain change");
  EXPECT_EQ(m.History().Count(), 0);
  EXPECT_EQ(m.ClockFrames(), 0);
  EXPECT_TRUE(m.TakeEditorRequest(EditorRequest::kResetGraphView));
  EXPECT_FALSE(m.TakeSnapshot().readings.programmeIntegrated.valid);

  m.FeedSine(-23.0, 5.0);
  const MeterSnapshot gained = m.TakeSnapshot();
  ASSERT_TRUE(gained.readings.programmeIntegrated.valid);
  EXPECT_NEAR(Shown(gained.readings.programmeIntegrated.value), -17.0, 0.1);
  EXPECT_NEAR(Shown(gained.readings.shortTerm.value), -17.0, 0.1);
  EXPECT_NEAR(Shown(gained.readings.momentary.value), -17.0, 0.1);
  EXPECT_NEAR(AmplitudeLevel(gained.readings.samplePeakMax), -17.0, 0.05);
  EXPECT_NEAR(AmplitudeLevel(gained.readings.truePeakMax), -17.0, 0.15);
  const double gain = std::pow(10.0, 6.0 / 20.0);
  ASSERT_EQ(m.out0.size(), m.lastIn.size());
  for (std::size_t i = 0; i < m.out0.size(); ++i) {
    ASSERT_NEAR(m.out0[i], m.lastIn[i] * gain, 1e-12) << i;
    ASSERT_NEAR(m.out1[i], m.lastIn[i] * gain, 1e-12) << i;
  }
}

}  // namespace
