#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/ChannelRouting.h"
#include "dsp/LoudnessEngine.h"
#include "meter/AlertRecords.h"
#include "meter/HistoryTick.h"
#include "meter/LevelRules.h"
#include "meter/MeterHost.h"
#include "meter/ParamIds.h"

namespace {

// A host whose transport position the tick asks for (TimeCode): answered or not, and the tempo
// the query came with.
class PositionHost : public MeterHost {
 public:
  int ConnectedInputs() const override { return 2; }
  int ConnectedOutputs() const override { return 2; }
  std::recursive_mutex& Mutex() const override { return mutex; }

  bool mHasTransport = true;
  double mSamplePos = 0.0;
  mutable double mSeenTempo = 0.0;
  mutable std::recursive_mutex mutex;

 protected:
  void QueryTransport(ITransportInfo* info) const override {
    mSeenTempo = info->mTempo;
    if (mHasTransport) info->mSamplePos = mSamplePos;
  }
};

LocalTime FixedTime() {
  LocalTime t;
  t.hour = 13;
  t.minute = 45;
  t.second = 30;
  t.millisecond = 789;
  t.year = 2026;
  t.month = 12;
  t.day = 15;
  return t;
}

class TickFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.Init(48000.0, 3000.0, 400.0, 0);
    InitAlerts(alerts);
  }

  HistoryTickInput Input(int gateMode = 0, int timerMode = 0) {
    HistoryTickInput in;
    in.engine = &engine;
    in.alerts = alerts;
    in.history = &history;
    in.gateMode = gateMode;
    in.timerMode = timerMode;
    in.elapsed = elapsed;
    in.transport = &host;
    in.sampleRate = 48000.0;
    in.localTime = &FixedTime;
    return in;
  }

  // Feeds a stereo sine of the given peak amplitude, weighting off, Stereo configuration,
  // true-peak mode.
  void FeedSine(double amplitude, double seconds, double freq = 1000.0) {
    const ChannelConfigRow* row = ChannelConfigRowAt(0);
    const int n = static_cast<int>(seconds * 48000.0);
    for (int i = 0; i < n; ++i) {
      double s[kMaxChannels] = {};
      s[0] = s[1] = amplitude * std::sin(2.0 * M_PI * freq * (fed + i) / 48000.0);
      engine.ProcessPeaks(s, row, 1);
      engine.ProcessFrame(s, row, 1, true, 0.0);
    }
    fed += n;
  }

  LoudnessEngine engine;
  AlertTrigger alerts[kNumAlerts];
  HistoryList history{1000};
  ElapsedTimer elapsed;
  PositionHost host;
  long fed = 0;
};

TEST_F(TickFixture, SilenceFromTheStart) {
  alerts[kAlertSLMin].mMode = AlertTrigger::kOn;
  alerts[kAlertSLMin].mLevel = -143.2;
  alerts[kAlertMLMin].mMode = AlertTrigger::kOn;
  alerts[kAlertMLMin].mLevel = -143.2;
  alerts[kAlertILMin].mMode = AlertTrigger::kOn;
  alerts[kAlertILMin].mLevel = 0.0;
  alerts[kAlertPLRMin].mMode = AlertTrigger::kOn;
  alerts[kAlertPLRMin].mLevel = 100.0;
  ASSERT_TRUE(RunHistoryTick(Input()));
  const HistoryRecord& r = *history.At(0);
  EXPECT_EQ(r.shortTerm, -143.3);
  EXPECT_EQ(r.momentary, -143.3);
  EXPECT_EQ(r.integrated, -143.3);
  EXPECT_EQ(r.integratedLevelGated, -143.3);
  EXPECT_EQ(r.peak, -144.0);
  EXPECT_EQ(r.truePeak, -144.0);
  EXPECT_EQ(r.peakMax, -144.0);
  EXPECT_EQ(r.truePeakMax, -144.0);
  EXPECT_EQ(r.dialogPercentage, 0.0);
  EXPECT_EQ(r.marked, 0);
  // SL and ML Min see -143.3 and fire; IL Min and PLR Min wait for the integrator.
  EXPECT_EQ(r.alertFlags[4], 1);
  EXPECT_EQ(r.alertFlags[6], 1);
  EXPECT_EQ(alerts[kAlertILMin].mCount, 0);
  EXPECT_EQ(alerts[kAlertPLRMin].mCount, 0);
  EXPECT_EQ(r.alertFlags[0], 0);
  EXPECT_EQ(r.alertFlags[2], 0);
}

TEST_F(TickFixture, StereoSineAtMinus23) {
  const double amplitude = std::pow(10.0, -23.0 / 20.0);
  FeedSine(amplitude, 4.0);
  ASSERT_TRUE(RunHistoryTick(Input()));
  const HistoryRecord& r = *history.At(0);
  // Two channels of mean square a^2/2 sum to the power of a -23 dBFS full-scale sine.
  EXPECT_EQ(r.momentary, -23.0);
  EXPECT_EQ(r.shortTerm, -23.0);
  EXPECT_EQ(r.momentaryMax, -23.0);
  EXPECT_EQ(r.shortTermMax, -23.0);
  EXPECT_EQ(r.integrated, -23.0);
  EXPECT_EQ(r.integratedLevelGated, -23.0);
  EXPECT_EQ(r.peak, -23.0);
  EXPECT_EQ(r.peakMax, -23.0);
  EXPECT_NEAR(r.truePeak, -23.0, 0.15);
  EXPECT_EQ(r.range, 0.0);
  // The since-tick maxima restart after the tick; the overall maxima stay.
  const LoudnessReadings after = engine.Readings();
  EXPECT_EQ(after.samplePeakSinceTick, 0.0);
  EXPECT_EQ(after.truePeakSinceTick, 0.0);
  EXPECT_GT(after.samplePeakMax, 0.0);
  ASSERT_TRUE(RunHistoryTick(Input()));
  EXPECT_EQ(history.At(1)->peak, -144.0);
  EXPECT_EQ(history.At(1)->peakMax, -23.0);
}

TEST_F(TickFixture, ClockFieldsAndTimerModes) {
  elapsed = ElapsedTimer{23, 59, 5, 9};
  ASSERT_TRUE(RunHistoryTick(Input(0, 0)));
  const HistoryRecord& elapsed = *history.At(0);
  EXPECT_EQ(elapsed.clockHour, 13);
  EXPECT_EQ(elapsed.clockMinute, 45);
  EXPECT_EQ(elapsed.clockSecond, 30);
  EXPECT_EQ(elapsed.clockTenths, 7);
  EXPECT_EQ(elapsed.clockYear, 2026);
  EXPECT_EQ(elapsed.clockMonth, 12);
  EXPECT_EQ(elapsed.clockDay, 15);
  EXPECT_EQ(elapsed.timerHours, 23);
  EXPECT_EQ(elapsed.timerMinutes, 59);
  EXPECT_EQ(elapsed.timerSeconds, 5);
  EXPECT_EQ(elapsed.timerTenths, 9);

  ASSERT_TRUE(RunHistoryTick(Input(0, 2)));
  const HistoryRecord& system = *history.At(1);
  EXPECT_EQ(system.timerHours, 13);
  EXPECT_EQ(system.timerMinutes, 45);
  EXPECT_EQ(system.timerSeconds, 30);
  EXPECT_EQ(system.timerTenths, 7);

  ASSERT_TRUE(RunHistoryTick(Input(0, 7)));
  EXPECT_EQ(history.At(2)->timerHours, 0);
  EXPECT_EQ(history.At(2)->timerTenths, 0);
}

TEST_F(TickFixture, TimecodeTimer) {
  struct Case {
    bool hasTransport;
    double samplePos;
    int h, m, s, tenths;
    double clockSeconds;
  };
  const Case cases[] = {
      {true, 48000.0 * 3723.45, 1, 2, 3, 4, 3.45},
      {true, -4800.0, 0, 0, 0, 0, 0.0},              // before the timeline's start
      {false, -1.0, 0, 0, 0, 0, 0.0},                // the host tells nothing
      {true, std::nan(""), 0, 0, 0, 0, 0.0},
      {true, INFINITY, 0, 0, 0, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samplePos);
    history.Clear();
    host.mHasTransport = c.hasTransport;
    host.mSamplePos = c.samplePos;
    ASSERT_TRUE(RunHistoryTick(Input(0, 1)));
    const HistoryRecord& r = *history.At(0);
    // The query comes with the tempo of a host that does not answer.
    EXPECT_EQ(host.mSeenTempo, MeterHost::kTempoUnanswered);
    EXPECT_EQ(r.timerHours, c.h);
    EXPECT_EQ(r.timerMinutes, c.m);
    EXPECT_EQ(r.timerSeconds, c.s);
    EXPECT_EQ(r.timerTenths, c.tenths);
    // The position as the clock of seconds, minutes and hours the timer is taken from.
    double positionClock[3] = {-1.0, -1.0, -1.0};
    PositionClockOf(host.Transport().mSamplePos, 48000.0, positionClock);
    EXPECT_NEAR(positionClock[0], c.clockSeconds, 1e-6);
    EXPECT_EQ(positionClock[1], c.m);
    EXPECT_EQ(positionClock[2], c.h);
  }
}

// Which alerts a tick updates, by gate mode and which readings are valid: the integrated
// loudness and the range of the gating in use, and the programme's.
TEST_F(TickFixture, AlertsAreUpdatedOnlyWhenTheirConditionHolds) {
  struct Case {
    int gateMode;
    bool programmeIntegrated, integrated, programmeRange, range;
    std::vector<int> updated;
  };
  const std::vector<int> always = {kAlertILMax, kAlertSLMin, kAlertSLMax, kAlertMLMin,
                                   kAlertMLMax, kAlertTPMax, kAlertPeakMax, kAlertPSRMin};
  auto with = [&](std::vector<int> extra) {
    std::vector<int> v = always;
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  };
  // Outside dialogue gating the readings of the gating in use are the programme's.
  const Case cases[] = {
      {0, false, false, false, false, with({})},
      {0, true, true, false, false, with({kAlertILMin, kAlertPLRMin, kAlertDialogMin})},
      {2, false, false, true, true, with({kAlertLRAMin})},
      // Not dialogue gating: the dialogue alerts never move.
      {1, false, false, false, false, with({})},
      {1, true, true, true, true,
       with({kAlertILMin, kAlertPLRMin, kAlertDialogMin, kAlertLRAMin})},
      {3, false, false, false, false, with({kAlertILDialMax})},
      {3, true, false, false, false, with({kAlertILDialMax, kAlertILMin})},
      {3, false, true, false, false,
       with({kAlertILDialMax, kAlertILDialMin, kAlertPLRMin, kAlertDialogMin})},
      {3, false, false, true, true, with({kAlertILDialMax, kAlertLRAMin, kAlertLRADialMin})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gate " << c.gateMode << " programme IL "
                                    << c.programmeIntegrated << " IL " << c.integrated
                                    << " programme range " << c.programmeRange << " range "
                                    << c.range);
    LoudnessReadings readings;
    readings.dialogue = c.gateMode == kGateDialog;
    readings.programmeIntegrated = {-20.691, c.programmeIntegrated};
    readings.integrated = {-20.691, c.integrated};
    readings.programmeRange = {5.0, c.programmeRange};
    readings.range = {5.0, c.range};
    // Every alert on, with a level that every value is beyond.
    for (int i = 0; i < kNumAlerts; ++i) {
      alerts[i].Reset();
      alerts[i].mMode = AlertTrigger::kOn;
      alerts[i].mPeriod = 0.0;
      alerts[i].mLevel = kAlertSpecs[i].direction == 1 ? -1000.0 : 1000.0;
    }
    HistoryRecord record;
    FillMeasurements(readings, c.gateMode, 0, &record);
    UpdateAlerts(readings, record, alerts);
    for (int i = 0; i < kNumAlerts; ++i) {
      const bool expected = std::find(c.updated.begin(), c.updated.end(), i) != c.updated.end();
      EXPECT_EQ(alerts[i].mCount, expected ? 1 : 0) << "alert " << i;
    }
  }
}

TEST_F(TickFixture, DialogueGatingShowsTheDialogueValuesAndAlerts) {
  // Under the dialogue gate the readings of the gating in use are the dialogue's (engine LUFS,
  // LU and dB); no gate holds a block yet.
  LoudnessReadings readings;
  readings.dialogue = true;
  readings.programmeIntegrated = {-20.691, false};
  readings.integrated = {-30.691, false};
  readings.programmeRange = {8.04, false};
  readings.range = {4.06, false};
  readings.rangeLow = {-35.04, false};
  readings.rangeHigh = {-30.96, false};
  alerts[kAlertILDialMax].mMode = AlertTrigger::kOn;
  alerts[kAlertILDialMax].mLevel = -40.0;  // the dialogue level -30 is above it
  alerts[kAlertILMax].mMode = AlertTrigger::kOn;
  alerts[kAlertILMax].mLevel = -10.0;      // the programme level -20 is not
  HistoryRecord r;
  FillMeasurements(readings, 3, 0, &r);
  UpdateAlerts(readings, r, alerts);
  WriteAlertFlags(alerts, true, r.alertFlags);
  EXPECT_EQ(r.gateMode, 3);
  EXPECT_EQ(r.integrated, -30.0);
  EXPECT_EQ(r.integratedLevelGated, -20.0);
  EXPECT_EQ(r.range, 4.1);
  EXPECT_EQ(r.rangeProgramme, 8.0);
  EXPECT_EQ(r.rangeLow, -35.0);
  EXPECT_EQ(r.rangeHigh, -31.0);
  EXPECT_EQ(r.alertFlags[1], 1);  // byte 205: IL Dial Max
  EXPECT_EQ(r.alertFlags[3], 0);  // byte 207: IL Max
}

TEST(AlertFlags, BytesOfTheGatingInUse) {
  AlertTrigger alerts[kNumAlerts];
  alerts[kAlertILDialMin].mActive = 1;
  alerts[kAlertLRADialMin].mActive = 1;
  alerts[kAlertILMax].mActive = 1;
  alerts[kAlertDialogMin].mActive = 1;
  uint8_t dial[kNumAlerts], other[kNumAlerts];
  WriteAlertFlags(alerts, true, dial);
  WriteAlertFlags(alerts, false, other);
  const uint8_t expectDial[kNumAlerts] = {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1};
  const uint8_t expectOther[kNumAlerts] = {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < kNumAlerts; ++i) {
    EXPECT_EQ(dial[i], expectDial[i]) << "byte " << 204 + i;
    EXPECT_EQ(other[i], expectOther[i]) << "byte " << 204 + i;
  }
}

TEST(AlertRecords, DefaultsDirectionsAndParameters) {
  AlertTrigger alerts[kNumAlerts];
  InitAlerts(alerts);
  const double levels[kNumAlerts] = {-19, -17, -19, -17, -21, -15, -24, -12,
                                     -1,  -1,  15,  15,  15,  15,  15};
  for (int i = 0; i < kNumAlerts; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(alerts[i].mLevel, levels[i]);
    EXPECT_EQ(alerts[i].mPeriod, 0.0);
    EXPECT_EQ(alerts[i].mMode, (i == kAlertTPMax || i == kAlertPeakMax) ? 2u : 0u);
    const bool max = i == 1 || i == 3 || i == 5 || i == 7 || i == 8 || i == 9;
    EXPECT_EQ(alerts[i].mDirection, max ? 1u : 0u);
    EXPECT_EQ(alerts[i].mCount, 0);
    EXPECT_EQ(AlertOfParam(kAlertSpecs[i].modeParam + 2), i);
  }
  EXPECT_EQ(AlertOfParam(kPeak_Max_Level), kAlertPeakMax);
  EXPECT_EQ(AlertOfParam(kML_Min_Period), kAlertMLMin);
  EXPECT_EQ(AlertOfParam(kTimer_mode), -1);
  EXPECT_EQ(AlertOfParam(kOverVal_lm), -1);
}

TEST_F(TickFixture, FullHistoryAppendsNothingButAlertsGoOn) {
  HistoryList small(2);
  alerts[kAlertSLMin].mMode = AlertTrigger::kOn;
  alerts[kAlertSLMin].mLevel = 0.0;
  HistoryTickInput in = Input();
  in.history = &small;
  EXPECT_TRUE(RunHistoryTick(in));
  EXPECT_TRUE(RunHistoryTick(in));
  FeedSine(0.5, 0.01);  // a peak since the last tick
  ASSERT_GT(engine.Readings().samplePeakSinceTick, 0.0);
  EXPECT_FALSE(RunHistoryTick(in));
  EXPECT_EQ(small.Count(), 2);
  EXPECT_EQ(alerts[kAlertSLMin].mCount, 3);
  // The since-tick maxima restart even though no record was appended.
  EXPECT_EQ(engine.Readings().samplePeakSinceTick, 0.0);
}

// Records over a run of blocks: the counter is tested once per block, the first measuring block
// records at once, and the frames past each period count towards the next, so the records keep
// one per 100 ms of audio on average; a block longer than the period records once.
TEST(HistoryCadence, RecordsPerBlockSize) {
  struct Case {
    double rate;
    int blockSize;
    int blocks;
    int records;
  };
  const Case cases[] = {{44100.0, 1024, 201, 1 + 200 * 1024 / 4410},
                        {44100.0, 32, 5521, 1 + 5520 * 32 / 4410},
                        {48000.0, 512, 1001, 1 + 1000 * 512 / 4800},
                        {48000.0, 4800, 40, 40},
                        {96000.0, 1000, 401, 1 + 400 * 1000 / 9600},
                        {44100.0, 8192, 30, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.blockSize);
    TickCounter counter;
    counter.period = TickPeriodSamples(100.0, c.rate);
    int records = 0;
    int first = -1;
    for (int block = 0; block < c.blocks; ++block) {
      if (HistoryTickDue(counter, c.blockSize, true, true, records == 0)) {
        if (first < 0) first = block;
        ++records;
      }
    }
    EXPECT_EQ(first, 0);
    EXPECT_EQ(records, c.records);
  }
  EXPECT_EQ(TickPeriodSamples(100.0, 44100.0), 4410);
  EXPECT_EQ(TickPeriodSamples(1000.0 / 60.0, 44100.0), 735);
  EXPECT_EQ(TickPeriodSamples(50.0, 48000.0), 2400);
  EXPECT_EQ(TickPeriodSamples(100.0, std::nan("")), 0);
  EXPECT_EQ(TickPeriodSamples(100.0, 1e300), INT_MAX);
}

TEST(ElapsedTimer, APositionClocksWholeTenthsDespiteTheDivisionsRounding) {
  struct Case {
    double s, m, h;
    int hours, minutes, seconds, tenths;
  };
  const Case cases[] = {
      {19.999999999999, 0, 0, 0, 0, 20, 0},  // a quotient just below 20 s
      {5.3, 1, 0, 0, 1, 5, 3},               // 5.3 * 10 lies below 53 in binary
      {59.9999999999, 59, 23, 23, 59, 59, 9},  // the minute has not carried: stays in it
      {0.0999, 0, 0, 0, 0, 0, 0},
      {std::nan(""), -1, 1e300, INT_MAX, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const double clock[3] = {c.s, c.m, c.h};
    const ElapsedTimer t = ElapsedTimerOf(clock);
    EXPECT_EQ(t.hours, c.hours) << c.s;
    EXPECT_EQ(t.minutes, c.minutes) << c.s;
    EXPECT_EQ(t.seconds, c.seconds) << c.s;
    EXPECT_EQ(t.tenths, c.tenths) << c.s;
  }
}

TEST(HistoryCadence, PlayOffAndNotMeasuring) {
  TickCounter counter;
  counter.period = 100;
  // Not measuring: no tick, but the counter still runs with Play on (and keeps the excess).
  EXPECT_FALSE(HistoryTickDue(counter, 60, true, false, true));
  EXPECT_FALSE(HistoryTickDue(counter, 60, true, false, true));
  EXPECT_EQ(counter.counter, 20);
  // Measuring with Play off: only an empty history takes a record.
  EXPECT_TRUE(HistoryTickDue(counter, 60, false, true, true));
  EXPECT_FALSE(HistoryTickDue(counter, 500, false, true, false));
  EXPECT_EQ(counter.counter, 0);
  EXPECT_FALSE(HistoryTickDue(counter, -5, true, true, false));
  EXPECT_EQ(counter.counter, 0);
}

TEST(LevelRules, KnownValues) {
  using namespace kvmeter;
  EXPECT_EQ(Round1(-23.04), -23.0);
  EXPECT_EQ(Round1(-23.05), -23.0);
  EXPECT_EQ(Round1(2.25), 2.3);
  EXPECT_EQ(Shown(-144.0), -143.3);
  EXPECT_EQ(Shown(-23.691), -23.0);
  EXPECT_EQ(PowerLevel(0.0), -143.3);
  EXPECT_EQ(PowerLevel(4.667e-15), -143.3);
  EXPECT_EQ(PowerLevel(1.0), 0.0);
  EXPECT_EQ(PowerLevel(0.1), -10.0);
  EXPECT_EQ(AmplitudeLevel(0.0), -144.0);
  EXPECT_EQ(AmplitudeLevel(6.309e-8), -144.0);
  EXPECT_EQ(AmplitudeLevel(-0.5), -6.0);
  EXPECT_EQ(AmplitudeLevel(1.0), 0.0);
}

}  // namespace

TEST(LocalClock, MatchesTheCLibraryWithoutItsLock) {
  // The record's clock comes from the cached UTC offset; it must agree with localtime_r.
  RefreshLocalTimeOffset();
  // The seconds are read from the clock the meter reads (std::time may come from a coarser
  // clock that lags it by a tick, which would hide a second boundary).
  auto now = [] {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t before = now();
    const LocalTime t = ReadLocalTime();
    std::tm ref{};
    ASSERT_TRUE(localtime_r(&before, &ref));
    if (now() != before) continue;  // a second boundary passed: try again
    EXPECT_EQ(t.year, ref.tm_year + 1900);
    EXPECT_EQ(t.month, ref.tm_mon + 1);
    EXPECT_EQ(t.day, ref.tm_mday);
    EXPECT_EQ(t.hour, ref.tm_hour);
    EXPECT_EQ(t.minute, ref.tm_min);
    EXPECT_EQ(t.second, ref.tm_sec);
    return;
  }
}

TEST(LocalClock, FollowsTheTimeZone) {
  // Two zones far from UTC and from each other, including a date change.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  for (const char* zone : {"UTC0", "XYZ-14", "ABC+12"}) {
    setenv("TZ", zone, 1);
    tzset();
    RefreshLocalTimeOffset();
    const std::time_t now = std::time(nullptr);
    const LocalTime t = ReadLocalTime();
    std::tm ref{};
    ASSERT_TRUE(localtime_r(&now, &ref));
    EXPECT_EQ(t.day, ref.tm_mday) << zone;
    EXPECT_EQ(t.hour, ref.tm_hour) << zone;
  }
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  RefreshLocalTimeOffset();
}
