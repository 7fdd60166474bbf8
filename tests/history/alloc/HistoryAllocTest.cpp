// The history's memory use on the block path: counted and failing allocations. Replaces the
// global operator new and delete, so it is an executable of its own.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "history/HistoryList.h"
#include "history/KeptHistory.h"
#include "tests/support/alloc/CountingAllocator.h"

namespace {

HistoryRecord Numbered(int n) {
  HistoryRecord r;
  r.timerSeconds = n;
  return r;
}

TEST(HistoryAlloc, TicksAllocateOneChunkAtATime) {
  HistoryList list(864000);
  const long before = kvtest::AllocationCount();
  const int ticks = 3 * HistoryList::kChunkRecords + 1;
  for (int i = 0; i < ticks; ++i) ASSERT_TRUE(list.AppendTick(Numbered(i)));
  EXPECT_EQ(kvtest::AllocationCount() - before, 4);  // four chunks, and the pointer table never grows
}

TEST(HistoryAlloc, AFailedAllocationDropsTheRecordAndKeepsTheList) {
  HistoryList list(10000);
  for (int i = 0; i < HistoryList::kChunkRecords; ++i) ASSERT_TRUE(list.AppendTick(Numbered(i)));
  kvtest::FailAllocationsAfter(0);
  const bool appended = list.AppendTick(Numbered(-1));
  const bool copied = list.Append(Numbered(-1));
  kvtest::FailAllocationsAfter(-1);
  EXPECT_FALSE(appended);
  EXPECT_FALSE(copied);
  ASSERT_EQ(list.Count(), HistoryList::kChunkRecords);
  EXPECT_EQ(list.Newest()->timerSeconds, HistoryList::kChunkRecords - 1);
  EXPECT_TRUE(list.AppendTick(Numbered(7)));
  EXPECT_EQ(list.Newest()->timerSeconds, 7);
}

TEST(HistoryAlloc, APointerTableThatCannotGrowDropsTheRecord) {
  // Beyond the capacity (a restored state) the pointer table grows; when it cannot, the new
  // chunk is freed again (the leak check would see it otherwise) and nothing escapes.
  HistoryList list(1);
  for (int i = 0; i < HistoryList::kChunkRecords; ++i) ASSERT_TRUE(list.Append(Numbered(i)));
  kvtest::FailAllocationsAfter(1);  // the chunk passes, the table's growth fails
  const bool appended = list.Append(Numbered(-1));
  kvtest::FailAllocationsAfter(-1);
  EXPECT_FALSE(appended);
  EXPECT_EQ(list.Count(), HistoryList::kChunkRecords);
  EXPECT_TRUE(list.Append(Numbered(1)));
  EXPECT_EQ(list.Count(), HistoryList::kChunkRecords + 1);
  EXPECT_EQ(list.Newest()->timerSeconds, 1);
}

// A restore takes another list's records while a reader keeps this one without any memory
// of its own: the kept records stay with their keeper.
TEST(HistoryAlloc, AKeptListTakesRecordsWithoutAllocating) {
  HistoryList list(10000), source(10000);
  ASSERT_TRUE(list.Append(Numbered(1)));
  ASSERT_TRUE(source.Append(Numbered(2)));
  KeptHistory kept;
  ASSERT_TRUE(kept.Take(list, nullptr));
  kvtest::FailAllocationsAfter(0);
  const bool ready = list.ReadyToTake(source);
  if (ready) list.TakeRecords(source);
  kvtest::FailAllocationsAfter(-1);
  ASSERT_TRUE(ready);
  EXPECT_EQ(list.At(0)->timerSeconds, 2);
  EXPECT_EQ(source.At(0)->timerSeconds, 1);
  EXPECT_EQ(kept.View().At(0)->timerSeconds, 1);
}

// The audio thread keeps the list for an export at a synchronised start, and empties and
// refills it while the host's size call keeps it: a keeper made for the list's capacity takes
// it without allocating, and the emptied list's ticks take one chunk at a time as before,
// never a larger table.
TEST(HistoryAlloc, KeepingAndRefillingAKeptListAllocatesOnlyChunks) {
  constexpr int kCapacity = 4 * HistoryList::kChunkRecords;
  HistoryList list(kCapacity);
  for (int i = 0; i < kCapacity; ++i) ASSERT_TRUE(list.AppendTick(Numbered(i)));
  KeptHistory sizeCall(kCapacity), exportJob(kCapacity);
  const long before = kvtest::AllocationCount();
  ASSERT_TRUE(sizeCall.Take(list, nullptr));
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(exportJob.Take(list, nullptr));
    list.Clear();
    for (int i = 0; i < kCapacity; ++i) ASSERT_TRUE(list.AppendTick(Numbered(i)));
  }
  EXPECT_EQ(kvtest::AllocationCount() - before, 3 * 4);  // the chunks of three refills alone
  EXPECT_EQ(sizeCall.View().Count(), kCapacity);
}

}  // namespace
