// A restored history record holds only values the meter can measure.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>

#include "history/HistoryRecordCheck.h"

namespace {

// A record as the meter writes one after a second of a -23 LUFS programme.
HistoryRecord Measured() {
  HistoryRecord r;
  r.gateMode = 2;
  r.peakMode = 1;
  r.integrated = r.integratedLevelGated = r.shortTerm = r.shortTermMax = -23.0;
  r.momentary = r.momentaryMax = -22.9;
  r.range = 0.0;
  r.rangeProgramme = 0.0;
  r.rangeLow = r.rangeHigh = -144.0;
  r.plr = -144.7;  // no loudness yet
  // The -20.0 peaks lie 3.0 above the -23.0 short-term loudness, so these two agree with the rest
  // of the record.
  r.psr = r.psrMin = 3.0;
  r.peakMax = r.truePeakMax = r.peak = r.truePeak = -20.0;
  r.timerSeconds = 1;
  // Hour 23, month 12 and day 31 sit on their upper bounds and must pass, while the cases below
  // use 24, 13 and 32. A bound moved by one in either direction therefore fails the test.
  r.clockHour = 23;
  r.clockSecond = 59;
  r.clockYear = 2026;
  r.clockMonth = 12;
  r.clockDay = 31;
  r.dialogPercentage = 100.0;
  r.dialogPresent = 1;
  r.marked = 1;
  r.alertFlags[14] = 1;
  return r;
}

TEST(HistoryRecordCheck, MeasuredValuesPassAndEveryFieldOutsideItsRangeIsNamed) {
  EXPECT_EQ(HistoryRecordFault(Measured()), nullptr);
  // Zero has to pass for month and day as well as year, so their lower bound is 0 and not 1; the
  // case with clockMonth -1 covers the other side.
  HistoryRecord unreadClock = Measured();
  unreadClock.clockYear = unreadClock.clockMonth = unreadClock.clockDay = 0;
  EXPECT_EQ(HistoryRecordFault(unreadClock), nullptr);  // the meter's record without a clock

  struct Case {
    const char* field;
    void (*spoil)(HistoryRecord& r);
  };
  // Each row pairs the name the check must return with a change to that one field. NaN compares
  // false with every number, so a check that only asks "below low or above high" would let it
  // through.
  const Case cases[] = {
      {"integrated", [](HistoryRecord& r) { r.integrated = std::numeric_limits<double>::quiet_NaN(); }},
      {"shortTerm", [](HistoryRecord& r) { r.shortTerm = std::numeric_limits<double>::infinity(); }},
      {"momentaryMax", [](HistoryRecord& r) { r.momentaryMax = -1e300; }},
      {"rangeLow", [](HistoryRecord& r) { r.rangeLow = -151.0; }},
      {"truePeak", [](HistoryRecord& r) { r.truePeak = 1e5; }},
      {"dialogPercentage", [](HistoryRecord& r) { r.dialogPercentage = 100.1; }},
      {"dialogPercentage", [](HistoryRecord& r) { r.dialogPercentage = -0.5; }},
      {"gateMode", [](HistoryRecord& r) { r.gateMode = 4; }},
      {"peakMode", [](HistoryRecord& r) { r.peakMode = -1; }},
      {"timerHours", [](HistoryRecord& r) { r.timerHours = INT_MIN; }},
      {"timerMinutes", [](HistoryRecord& r) { r.timerMinutes = 60; }},
      {"timerTenths", [](HistoryRecord& r) { r.timerTenths = 10; }},
      {"clockHour", [](HistoryRecord& r) { r.clockHour = 24; }},
      {"clockMonth", [](HistoryRecord& r) { r.clockMonth = -1; }},
      {"clockMonth", [](HistoryRecord& r) { r.clockMonth = 13; }},
      {"clockDay", [](HistoryRecord& r) { r.clockDay = 32; }},
      {"clockYear", [](HistoryRecord& r) { r.clockYear = 10000; }},
      {"dialogPresent", [](HistoryRecord& r) { r.dialogPresent = 2; }},
      {"marked", [](HistoryRecord& r) { r.marked = 255; }},
      {"alertFlags", [](HistoryRecord& r) { r.alertFlags[3] = 2; }},
  };
  for (const Case& c : cases) {
    // A fresh valid record for each row leaves the spoiled field as the only fault, so the name
    // returned cannot stem from an earlier row.
    HistoryRecord r = Measured();
    c.spoil(r);
    const char* fault = HistoryRecordFault(r);
    ASSERT_NE(fault, nullptr) << c.field;
    EXPECT_STREQ(fault, c.field);
  }
}

}  // namespace
