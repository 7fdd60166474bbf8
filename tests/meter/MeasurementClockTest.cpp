// The measurement clock: exact at whole minutes and hours whatever the block size, wrapping
// after a day, and going on from a time the timer showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "meter/MeasurementClock.h"

namespace {

std::string Text(const ElapsedTimer& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%d", t.hours, t.minutes, t.seconds, t.tenths);
  return text;
}

// The clock after `frames` frames in host blocks of `block` (the last one shorter).
MeasurementClock AfterBlocks(long long frames, int block) {
  MeasurementClock clock;
  for (long long done = 0; done < frames; done += block)
    clock.Advance(static_cast<int>(std::min<long long>(block, frames - done)));
  return clock;
}

TEST(MeasurementClock, WholeMinutesAndHoursReadExactlyAtEveryBlockSize) {
  struct Length {
    int seconds;
    const char* exact;
    const char* aFrameShort;
  };
  const Length lengths[] = {{60, "00:01:00.0", "00:00:59.9"},
                            {1800, "00:30:00.0", "00:29:59.9"},
                            {7200, "02:00:00.0", "01:59:59.9"}};
  for (const double rate : {48000.0, 44100.0}) {
    for (const int block : {512, 441, 1000}) {
      for (const Length& l : lengths) {
        const long long frames = static_cast<long long>(l.seconds * rate);
        MeasurementClock clock = AfterBlocks(frames - 1, block);
        EXPECT_EQ(Text(clock.Timer(rate)), l.aFrameShort) << rate << " Hz, block " << block;
        clock.Advance(1);
        EXPECT_EQ(clock.Frames(), frames);
        EXPECT_EQ(Text(clock.Timer(rate)), l.exact) << rate << " Hz, block " << block;
      }
    }
  }
}

TEST(MeasurementClock, WrapsAfterADayAndCountsNothingForNoFrames) {
  MeasurementClock clock;
  clock.Advance(0);
  clock.Advance(-512);
  EXPECT_EQ(clock.Frames(), 0);
  clock.Advance(48000 * 3600);
  for (int h = 1; h < 24; ++h) clock.Advance(48000 * 3600);
  EXPECT_EQ(Text(clock.Timer(48000.0)), "00:00:00.0");
  clock.Reset();
  for (int h = 0; h < 23; ++h) clock.Advance(48000 * 3600);
  clock.Advance(48000 * 3599 + 43200);
  EXPECT_EQ(Text(clock.Timer(48000.0)), "23:59:59.9");
  // No usable rate: the timer reads zero.
  for (const double rate : {0.0, -48000.0, std::nan(""), HUGE_VAL})
    EXPECT_EQ(Text(clock.Timer(rate)), "00:00:00.0") << rate;
}

TEST(MeasurementClock, GoesOnFromAShownTime) {
  struct Case {
    ElapsedTimer shown;
    double rate;
    long long extra;
    long long frames;
    const char* reads;
  };
  const Case cases[] = {
      {{0, 0, 29, 9}, 48000.0, 0, 1435200, "00:00:29.9"},
      {{0, 0, 29, 9}, 48000.0, 4800, 1440000, "00:00:30.0"},
      {{1, 59, 59, 9}, 44100.0, 4410, 317520000, "02:00:00.0"},
      // A tenth of 11025 Hz is 1102.5 frames: its first whole frame still reads that tenth.
      {{0, 0, 0, 1}, 11025.0, 0, 1103, "00:00:00.1"},
      // Damaged fields count as 0.
      {{-3, 0, -1, 5}, 48000.0, -10, 24000, "00:00:00.5"},
  };
  for (const Case& c : cases) {
    MeasurementClock clock;
    clock.ContinueFrom(c.shown, c.rate, c.extra);
    EXPECT_EQ(clock.Frames(), c.frames) << c.reads;
    EXPECT_EQ(Text(clock.Timer(c.rate)), c.reads);
  }
  // Without a usable rate the clock stays as it was.
  MeasurementClock clock;
  clock.Advance(100);
  clock.ContinueFrom({0, 0, 29, 9}, 0.0, 4800);
  EXPECT_EQ(clock.Frames(), 100);
}

}  // namespace
