#include <gtest/gtest.h>

#include "history/HistoryList.h"
#include "history/KeptHistory.h"

namespace {

HistoryRecord Numbered(int n) {
  HistoryRecord r;
  r.timerSeconds = n;
  return r;
}

// The timerSeconds of every record, in order.
std::vector<int> Numbers(const HistoryList& list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.At(i)->timerSeconds);
  return out;
}

void Fill(HistoryList& list, int from, int count) {
  for (int i = 0; i < count; ++i) ASSERT_TRUE(list.Append(Numbered(from + i)));
}

TEST(HistoryList, AppendsAcrossChunksAndIndexesSafely) {
  HistoryList list(10000);
  const int n = HistoryList::kChunkRecords * 2 + 7;
  Fill(list, 0, n);
  ASSERT_EQ(list.Count(), n);
  for (int i = 0; i < n; ++i) ASSERT_EQ(list.At(i)->timerSeconds, i);
  EXPECT_EQ(list.At(-1), nullptr);
  EXPECT_EQ(list.At(n), nullptr);
  EXPECT_EQ(list.Newest()->timerSeconds, n - 1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Newest(), nullptr);
}

TEST(HistoryList, TickAppendsStopAtCapacityButAppendDoesNot) {
  HistoryList list(3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(list.AppendTick(Numbered(i)));
  EXPECT_TRUE(list.IsFull());
  EXPECT_FALSE(list.AppendTick(Numbered(3)));
  EXPECT_EQ(list.Count(), 3);
  // A restored state or a stored copy holds whatever its source held.
  EXPECT_TRUE(list.Append(Numbered(3)));
  EXPECT_EQ(list.Count(), 4);
}

// The timerSeconds of every record a kept view reads, in order.
std::vector<int> Numbers(const HistoryList::ReadView& view) {
  std::vector<int> out;
  for (int i = 0; i < view.Count(); ++i) out.push_back(view.At(i)->timerSeconds);
  return out;
}

std::vector<int> Range(int from, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(from + i);
  return out;
}

TEST(HistoryList, AnEmptyingWhileKeptEmptiesTheListAtOnceAndTheViewStays) {
  HistoryList list(100);
  Fill(list, 0, 5);
  {
    KeptHistory kept;
    ASSERT_TRUE(kept.Take(list, nullptr));
    EXPECT_TRUE(list.IsKept());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);  // for everyone else the list is empty at once
    ASSERT_TRUE(list.AppendTick(Numbered(5)));  // the block goes on appending
    EXPECT_EQ(Numbers(list), std::vector<int>{5});
    EXPECT_EQ(Numbers(kept.View()), Range(0, 5));  // the reader's view still holds every record
  }
  EXPECT_FALSE(list.IsKept());
  EXPECT_EQ(Numbers(list), std::vector<int>{5});
}

// What a view was taken with stays as it was whatever the list does while it is kept, however
// long: emptyings, refills past the capacity (a stored copy made again and again, the block's
// ticks after a start), exchanges, taken records, records changed in place. Under the address
// sanitizer a read of freed memory fails here.
TEST(HistoryList, AKeptViewReadsTheSameRecordsWhateverTheListDoes) {
  constexpr int kCapacity = 3 * HistoryList::kChunkRecords + 10;
  HistoryList list(kCapacity), source(kCapacity), other(kCapacity);
  Fill(list, 0, kCapacity);
  Fill(source, 10000, kCapacity);
  KeptHistory kept(kCapacity);
  ASSERT_TRUE(kept.Take(list, nullptr));
  for (int round = 0; round < 4; ++round) {
    ASSERT_TRUE(list.Assign(source));  // an emptying and a full refill
    list.Clear();
    for (int i = 0; i < kCapacity; ++i) ASSERT_TRUE(list.AppendTick(Numbered(20000 + i)));
    EXPECT_FALSE(list.AppendTick(Numbered(-1)));  // the capacity holds for the block's appends
    if (HistoryRecord* r = list.RecordToChange(0)) r->marked = 1;
    HistoryList taken(kCapacity);
    Fill(taken, 30000, 7);
    ASSERT_TRUE(list.ReadyToTake(taken));
    list.TakeRecords(taken);  // the list's records go to `taken` and are freed with it
    Fill(list, 40000, HistoryList::kChunkRecords + 3);
  }
  EXPECT_EQ(Numbers(kept.View()), Range(0, kCapacity));
  for (int i = 0; i < kCapacity; ++i) ASSERT_EQ(kept.View().At(i)->marked, 0) << i;
  kept.Release();
  std::vector<int> now = Range(30000, 7);
  for (int n : Range(40000, HistoryList::kChunkRecords + 3)) now.push_back(n);
  EXPECT_EQ(Numbers(list), now);
}

// A record changed in place while a reader keeps its chunk changes in the list only: the reader
// goes on reading it as it was, and a chunk nobody keeps is changed where it lies.
TEST(HistoryList, ARecordChangedWhileKeptChangesForTheListOnly) {
  HistoryList list(10000);
  Fill(list, 0, HistoryList::kChunkRecords + 4);
  KeptHistory kept;
  ASSERT_TRUE(kept.Take(list, nullptr));
  const unsigned revision = list.Revision();
  HistoryRecord* first = list.RecordToChange(1);
  HistoryRecord* newest = list.RecordToChange(list.Count() - 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(newest, nullptr);
  first->marked = 1;
  newest->marked = 1;
  EXPECT_NE(list.Revision(), revision);
  EXPECT_EQ(list.At(1)->marked, 1);
  EXPECT_EQ(list.Newest()->marked, 1);
  EXPECT_EQ(kept.View().At(1)->marked, 0);
  EXPECT_EQ(kept.View().At(kept.View().Count() - 1)->marked, 0);
  EXPECT_EQ(Numbers(list), Numbers(kept.View()));  // the copy holds every other record as it was
  kept.Release();
  const HistoryRecord* before = list.At(2);
  HistoryRecord* unkept = list.RecordToChange(2);
  EXPECT_EQ(unkept, before);  // nobody keeps the chunk: no copy
  EXPECT_EQ(list.RecordToChange(list.Count()), nullptr);
  EXPECT_EQ(list.RecordToChange(-1), nullptr);
}

TEST(HistoryList, AssignWhileTargetKeptKeepsTheCopyAndTheView) {
  HistoryList source(100), target(100);
  Fill(source, 10, 3);
  Fill(target, 0, HistoryList::kChunkRecords + 1);
  {
    KeptHistory kept;
    ASSERT_TRUE(kept.Take(target, nullptr));
    ASSERT_TRUE(target.Assign(source));
    EXPECT_EQ(Numbers(target), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(Numbers(kept.View()), Range(0, HistoryList::kChunkRecords + 1));
  }
  EXPECT_EQ(Numbers(target), (std::vector<int>{10, 11, 12}));
}

TEST(HistoryList, KeepersReadTheirOwnMomentAndTheListIsKeptUntilTheLastLetsGo) {
  HistoryList list(100);
  Fill(list, 0, 4);
  KeptHistory outer;
  ASSERT_TRUE(outer.Take(list, nullptr));
  Fill(list, 4, 2);
  {
    KeptHistory inner;
    ASSERT_TRUE(inner.Take(list, nullptr));
    list.Clear();
    EXPECT_EQ(Numbers(inner.View()), Range(0, 6));
  }
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.IsKept());
  EXPECT_EQ(Numbers(outer.View()), Range(0, 4));
  // Taking again lets the earlier moment go and keeps the list as it is now.
  Fill(list, 50, 2);
  ASSERT_TRUE(outer.Take(list, nullptr));
  EXPECT_EQ(Numbers(outer.View()), (std::vector<int>{50, 51}));
  outer.Release();
  EXPECT_FALSE(list.IsKept());
  EXPECT_EQ(outer.View().Count(), 0);
}

TEST(HistoryList, KeepWithoutChangeChangesNothing) {
  HistoryList list(100);
  Fill(list, 0, 4);
  {
    KeptHistory kept;
    ASSERT_TRUE(kept.Take(list, nullptr));
  }
  EXPECT_EQ(Numbers(list), (std::vector<int>{0, 1, 2, 3}));
}

TEST(HistoryList, AssignCopiesInOrder) {
  HistoryList source(100), target(100);
  Fill(target, 50, 2);
  Fill(source, 0, 3);
  ASSERT_TRUE(target.Assign(source));
  EXPECT_EQ(Numbers(target), (std::vector<int>{0, 1, 2}));
  source.RecordToChange(0)->marked = 1;
  EXPECT_EQ(target.At(0)->marked, 0);  // copies, not shared records

  HistoryList empty(100);
  ASSERT_TRUE(target.Assign(empty));
  EXPECT_EQ(target.Count(), 0);

  ASSERT_TRUE(source.Assign(source));  // a list assigned to itself keeps its records
  EXPECT_EQ(source.Count(), 3);
}

}  // namespace

namespace {

TEST(HistoryList, SwapExchangesWholeListsButNotWhileKept) {
  HistoryList a(10000), b(10000);
  Fill(a, 0, HistoryList::kChunkRecords + 3);
  Fill(b, 5000, 4);
  ASSERT_TRUE(a.Swap(b));
  EXPECT_EQ(Numbers(a), (std::vector<int>{5000, 5001, 5002, 5003}));
  EXPECT_EQ(b.Count(), HistoryList::kChunkRecords + 3);
  EXPECT_EQ(b.Newest()->timerSeconds, HistoryList::kChunkRecords + 2);
  // Appends go on after a swap.
  ASSERT_TRUE(a.Append(Numbered(7)));
  EXPECT_EQ(a.Count(), 5);
  {
    KeptHistory kept;
    ASSERT_TRUE(kept.Take(a, nullptr));
    EXPECT_FALSE(a.Swap(b));
    EXPECT_FALSE(b.Swap(a));
  }
  EXPECT_EQ(a.Count(), 5);
  HistoryList other(20);
  EXPECT_FALSE(a.Swap(other));  // another capacity
  EXPECT_TRUE(a.Swap(a));
}

}  // namespace

namespace {

// Without a reader the records are exchanged: the source leaves with the old ones.
TEST(HistoryList, TakenRecordsReplaceTheListAndTheOldOnesGoToTheSource) {
  HistoryList list(10000), source(10000);
  Fill(list, 0, 6);
  Fill(source, 100, 3);
  ASSERT_TRUE(list.ReadyToTake(source));
  const unsigned revision = list.Revision();
  list.TakeRecords(source);
  EXPECT_EQ(Numbers(list), (std::vector<int>{100, 101, 102}));
  EXPECT_EQ(Numbers(source), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_NE(list.Revision(), revision);
  ASSERT_TRUE(list.AppendTick(Numbered(103)));
  EXPECT_EQ(list.Count(), 4);
}

// While readers keep the list (an export copying it, the graph drawing it), the list takes the
// new records at once and the readers' views go on reading the old ones until they let go; the
// source leaves with the list's old records.
TEST(HistoryList, TakenRecordsReplaceAKeptListAtOnceAndTheKeptViewStaysWhole) {
  HistoryList list(10000), first(10000), second(10000);
  const int old = HistoryList::kChunkRecords + 5;
  Fill(list, 0, old);
  Fill(first, 5000, 4);
  Fill(second, 7000, 2);
  {
    KeptHistory exporting;
    ASSERT_TRUE(exporting.Take(list, nullptr));
    list.Clear();  // an emptying asked for during the copy
    ASSERT_TRUE(list.ReadyToTake(first));
    list.TakeRecords(first);
    EXPECT_EQ(Numbers(list), (std::vector<int>{5000, 5001, 5002, 5003}));
    EXPECT_EQ(first.Count(), 0);
    ASSERT_TRUE(list.AppendTick(Numbered(5004)));  // the measurement goes on
    {
      // A second reader and a second restore while the first still reads.
      KeptHistory drawing;
      ASSERT_TRUE(drawing.Take(list, nullptr));
      ASSERT_TRUE(list.ReadyToTake(second));
      list.TakeRecords(second);
      second.Clear();  // the caller frees what the list gave back; the reader keeps it alive
      EXPECT_EQ(Numbers(list), (std::vector<int>{7000, 7001}));
      EXPECT_EQ(Numbers(drawing.View()), Range(5000, 5));
    }
    EXPECT_TRUE(list.IsKept());
    EXPECT_EQ(Numbers(exporting.View()), Range(0, old));
  }
  EXPECT_FALSE(list.IsKept());
  EXPECT_EQ(Numbers(list), (std::vector<int>{7000, 7001}));
}

TEST(HistoryList, ListsThatDoNotFitAreNotTaken) {
  HistoryList list(100), other(20), kept(100);
  Fill(list, 0, 2);
  Fill(other, 10, 2);
  Fill(kept, 20, 2);
  EXPECT_FALSE(list.ReadyToTake(other));  // another capacity
  EXPECT_FALSE(list.ReadyToTake(list));
  KeptHistory reader;
  ASSERT_TRUE(reader.Take(kept, nullptr));
  EXPECT_FALSE(list.ReadyToTake(kept));  // a source a reader keeps
  EXPECT_EQ(Numbers(list), (std::vector<int>{0, 1}));
}

}  // namespace
