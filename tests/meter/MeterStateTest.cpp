// The meter's history section of the state chunk: both lists as record images after the
// section's version, a list of fewer than four records as count 0, and the adoption of the
// lists a state read brought.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "history/KeptHistory.h"
#include "framework/plug/IByteBuffer.h"
#include "history/StateChunkLayout.h"
#include "tests/meter/HistoryActs.h"
#include "tests/meter/MeterPlug.h"
#include "tests/support/SquareBlocks.h"
#include "tests/support/MeterHistory.h"

namespace {

std::uint32_t WordAt(const IByteBuffer& b, int pos) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b.Data()[pos + i]) << (8 * i);
  return v;
}

HistoryRecord RecordWithShortTerm(double shortTerm) {
  HistoryRecord r;
  r.shortTerm = shortTerm;
  return r;
}

struct SectionCase {
  int running;
  int stored;
  int runningWritten;  // the count as written
  int storedWritten;
};

class MeterHistorySection : public ::testing::TestWithParam<SectionCase> {};

// The history section of the kept lists (its version, counts and records), as the state's
// writer writes it into a buffer of the size it gives.
IByteBuffer Section(const Meter::HistoriesToSave& kept) {
  const HistoryList::ReadView& running = kept.history.View();
  const HistoryList::ReadView& stored = kept.stored.View();
  const long long bytes = StateHistoryBytes(running, stored);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(StateTailBytes(bytes)));
  WriteStateTail(tail.data(), running, stored);
  IByteBuffer b;
  EXPECT_TRUE(b.Append(tail.data() + StateChunkPlace::kHistorySection, static_cast<int>(bytes)));
  return b;
}

IByteBuffer SectionOf(const Meter& m) {
  Meter::HistoriesToSave kept;
  m.KeepHistoriesToSave(&kept);
  return Section(kept);
}

TEST_P(MeterHistorySection, ListsShorterThanFourAreWrittenAsNone) {
  const SectionCase c = GetParam();
  MeterPlug m;
  HistoryList running, stored;
  for (int i = 0; i < c.running; ++i) ASSERT_TRUE(running.Append(RecordWithShortTerm(-20.0 - i)));
  for (int i = 0; i < c.stored; ++i) ASSERT_TRUE(stored.Append(RecordWithShortTerm(-30.0)));
  ASSERT_TRUE(metertest::PutHistories(m, running, stored));
  const IByteBuffer chunk = SectionOf(m);
  const int image = static_cast<int>(HistoryImage::kSize);
  ASSERT_EQ(chunk.Size(), 4 + 4 + image * c.runningWritten + 4 + image * c.storedWritten);
  EXPECT_EQ(WordAt(chunk, 0), kStateHistoryVersion);
  EXPECT_EQ(static_cast<int>(WordAt(chunk, 4)), c.runningWritten);
  EXPECT_EQ(static_cast<int>(WordAt(chunk, 8 + image * c.runningWritten)), c.storedWritten);
  // The running list's records in their order.
  for (int i = 0; i < c.runningWritten; ++i) {
    HistoryRecord r;
    DecodeHistoryRecord(chunk.Data() + 8 + image * i, &r);
    EXPECT_EQ(r.shortTerm, -20.0 - i);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, MeterHistorySection,
                         ::testing::Values(SectionCase{0, 0, 0, 0}, SectionCase{3, 4, 0, 4},
                                           SectionCase{4, 3, 4, 0}, SectionCase{6, 5, 6, 5}));

// The section is written as the lists were when they were kept: what the audio thread and the
// commands do to the lists afterwards (records appended, the history emptied by a new run, the
// memory stored anew, a restore's lists taken in) changes none of its bytes.
TEST(MeterHistorySection, IsWrittenAsTheListsWereWhenKept) {
  MeterPlug m;
  HistoryList running, stored;
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(running.Append(RecordWithShortTerm(-20.0 - i)));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(stored.Append(RecordWithShortTerm(-30.0 - i)));
  ASSERT_TRUE(metertest::PutHistories(m, running, stored));
  const IByteBuffer atRest = SectionOf(m);

  Meter::HistoriesToSave kept;
  m.KeepHistoriesToSave(&kept);
  ASSERT_TRUE(metertest::FillHistory(m, 9, RecordWithShortTerm(-5.0)));
  m.StartMeasurement(kStartOnResetCommand);
  m.StoreMemory();
  const IByteBuffer later = Section(kept);
  ASSERT_EQ(later.Size(), atRest.Size());
  EXPECT_EQ(std::memcmp(later.Data(), atRest.Data(), static_cast<std::size_t>(atRest.Size())), 0);
}

// The same, whatever happens before the write, with lists that reach the end of their
// capacity: an emptying and a refill of a kept list, markers set and cleared in kept records,
// another restore, another reader. Under the address sanitizer a read of freed memory fails.
TEST(MeterHistorySection, IsWrittenAsTheListsWereWhenKeptWhateverHappensMeanwhile) {
  for (const metertest::HistoryAct& row : metertest::kHistoryActs) {
    SCOPED_TRACE(row.what);
    MeterPlug m("/tmp/", metertest::kActsCapacity);
    SquareBlocks b(480);
    ASSERT_TRUE(metertest::PrepareForActs(m, b));
    const IByteBuffer atRest = SectionOf(m);
    Meter::HistoriesToSave kept;
    ASSERT_TRUE(m.KeepHistoriesToSave(&kept));
    row.act(m, b);
    EXPECT_FALSE(SectionOf(m) == atRest);  // the act changed the lists
    const IByteBuffer later = Section(kept);
    EXPECT_TRUE(later == atRest);
  }
}

TEST(MeterHistoryAdoption, BothListsTakeTheRestoredRecords) {
  MeterPlug m;
  {
    HistoryList old;
    ASSERT_TRUE(old.Append(RecordWithShortTerm(-1.0)));
    ASSERT_TRUE(metertest::PutHistory(m, old));
  }
  HistoryList history(m.History().Capacity());
  HistoryList stored(m.StoredHistory().Capacity());
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(history.Append(RecordWithShortTerm(-10.0)));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(stored.Append(RecordWithShortTerm(-11.0)));
  ASSERT_TRUE(m.ReadyToAdoptHistories(history, stored, nullptr));
  m.AdoptHistories(history, stored);
  EXPECT_EQ(m.History().Count(), 5);
  EXPECT_EQ(m.StoredHistory().Count(), 2);
  EXPECT_EQ(m.History().At(0)->shortTerm, -10.0);
  // The old running record left with the caller's list.
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.At(0)->shortTerm, -1.0);
}

// A reader keeping the running history (an export's copy) and one keeping the stored copy (the
// graph) do not stop the adoption: both lists take the restored records, and the readers go on
// reading the records they kept.
TEST(MeterHistoryAdoption, ReadersKeepingTheListsDoNotStopIt) {
  MeterPlug m;
  {
    HistoryList oldRunning, oldStored;
    ASSERT_TRUE(oldRunning.Append(RecordWithShortTerm(-1.0)));
    ASSERT_TRUE(oldStored.Append(RecordWithShortTerm(-2.0)));
    ASSERT_TRUE(metertest::PutHistories(m, oldRunning, oldStored));
  }
  HistoryList history(m.History().Capacity());
  HistoryList stored(m.StoredHistory().Capacity());
  ASSERT_TRUE(history.Append(RecordWithShortTerm(-10.0)));
  ASSERT_TRUE(stored.Append(RecordWithShortTerm(-11.0)));
  {
    KeptHistory exporting, drawing;
    ASSERT_TRUE(exporting.Take(m.History(), nullptr));
    ASSERT_TRUE(drawing.Take(m.StoredHistory(), nullptr));
    const HistoryList::ReadView& exportView = exporting.View();
    const HistoryList::ReadView& drawView = drawing.View();
    ASSERT_TRUE(m.ReadyToAdoptHistories(history, stored, nullptr));
    m.AdoptHistories(history, stored);
    EXPECT_EQ(m.History().At(0)->shortTerm, -10.0);
    EXPECT_EQ(m.StoredHistory().At(0)->shortTerm, -11.0);
    EXPECT_EQ(exportView.At(0)->shortTerm, -1.0);
    EXPECT_EQ(drawView.At(0)->shortTerm, -2.0);
  }
  // The lists handed in leave with the old records, for the caller to free.
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.At(0)->shortTerm, -1.0);
  EXPECT_EQ(m.History().Count(), 1);
  EXPECT_EQ(m.StoredHistory().At(0)->shortTerm, -11.0);
}

}  // namespace
