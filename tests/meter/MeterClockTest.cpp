// The meter's clock through its block processing: the records a tenth apart across a whole
// minute at every block size, and the time readout, the CSV's time column and the log's
// length reading 00:01:00.0 there; after a restore the clock goes on from the newest restored
// record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "meter/MeasurementExport.h"
#include "tests/meter/MeterPlug.h"

namespace {

int TimerTenths(const HistoryRecord& r) {
  return ((r.timerHours * 60 + r.timerMinutes) * 60 + r.timerSeconds) * 10 + r.timerTenths;
}

// Silence in host blocks of `block` frames until the history holds `records` records.
void FeedUntilRecords(MeterPlug& m, int block, int records) {
  std::vector<double> in(static_cast<std::size_t>(block), 0.0), out0(in), out1(in);
  double* inputs[2] = {in.data(), in.data()};
  double* outputs[2] = {out0.data(), out1.data()};
  while (m.History().Count() < records) m.Process(inputs, outputs, block);
}

// What a writer of the exports puts into a stream, as text.
template <class Write>
std::string Written(Write write) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* f = open_memstream(&data, &size);
  EXPECT_TRUE(write(f));
  std::fclose(f);
  std::string text(data, size);
  std::free(data);
  return text;
}

std::string LastCsvTime(const std::string& csv) {
  const std::size_t end = csv.rfind(",\n");
  const std::size_t start = csv.rfind('\n', end - 1) + 1;
  return csv.substr(start, end - start);
}

TEST(MeterClock, ARecordEveryTenthThroughAWholeMinuteAtEveryBlockSize) {
  for (const int block : {512, 441, 1000}) {
    MeterPlug m;
    FeedUntilRecords(m, block, 601);
    // Record k reads k tenths: none doubled, none left out, 1:00.0 the 601st.
    for (int k = 0; k < m.History().Count(); ++k)
      ASSERT_EQ(TimerTenths(*m.History().At(k)), k) << "block " << block << ", record " << k;
    // The time readout, a block past the record.
    const ElapsedTimer shown = m.TakeSnapshot().elapsed;
    EXPECT_EQ(shown.minutes, 1) << block;
    EXPECT_EQ(shown.seconds, 0) << block;
    EXPECT_EQ(shown.tenths, 0) << block;
    const kvexport::ExportSettings settings;  // the time column alone
    const std::string csv =
        Written([&](std::FILE* f) { return kvexport::WriteCsv(f, m.History(), settings); });
    EXPECT_EQ(LastCsvTime(csv), "00:01:00.0") << block;
    const std::string log = Written(
        [&](std::FILE* f) { return kvexport::WriteLog(f, m.History(), m.Measured().alerts, settings); });
    EXPECT_NE(log.find("\r\nLength:                         00:01:00.0\r\n"), std::string::npos)
        << block << "\n" << log;
  }
}

HistoryRecord RecordAt(int seconds, int tenths) {
  HistoryRecord r;
  r.timerSeconds = seconds;
  r.timerTenths = tenths;
  return r;
}

// A restored running history of 30 s, records 0.0 to 29.9, adopted as a state read does.
void Restore(MeterPlug& m) {
  HistoryList history(m.History().Capacity()), stored(m.StoredHistory().Capacity());
  for (int k = 0; k < 300; ++k) ASSERT_TRUE(history.Append(RecordAt(k / 10, k % 10)));
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  ASSERT_TRUE(m.ReadyToAdoptHistories(history, stored, nullptr));
  m.AdoptHistories(history, stored);
  m.ContinueAfterRestore();
}

TEST(MeterClock, AfterARestoreTheRecordsFollowTheRestoredOnes) {
  for (const int block : {512, 441, 1000}) {
    MeterPlug m;
    m.FeedSine(-23.0, 2.0);  // a measurement before the restore, which the restore replaces
    Restore(m);
    EXPECT_EQ(m.TakeSnapshot().elapsed.seconds, 30) << block;
    FeedUntilRecords(m, block, 400);
    for (int k = 0; k < m.History().Count(); ++k)
      ASSERT_EQ(TimerTenths(*m.History().At(k)), k) << "block " << block << ", record " << k;
  }
}

TEST(MeterClock, ARestoreKeepsTheClockForAnotherTimerOrNoRecord) {
  MeterPlug m;
  m.ApplySetting(kTimer_mode, 1);  // "TimeCode": the records hold the host's positions
  m.FeedSine(-23.0, 1.0);
  const std::int64_t before = m.ClockFrames();
  Restore(m);
  EXPECT_EQ(m.ClockFrames(), before);
  // "Elapsed" again (a new measurement), a second of it, and a restore that brings no record.
  m.ApplySetting(kTimer_mode, 0);
  m.FeedSine(-23.0, 1.0);
  const std::int64_t elapsed = m.ClockFrames();
  ASSERT_GT(elapsed, 0);
  HistoryList empty(m.History().Capacity()), stored(m.StoredHistory().Capacity());
  ASSERT_TRUE(m.ReadyToAdoptHistories(empty, stored, nullptr));
  m.AdoptHistories(empty, stored);
  m.ContinueAfterRestore();
  EXPECT_EQ(m.ClockFrames(), elapsed);
}

}  // namespace
