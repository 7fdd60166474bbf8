#include <gtest/gtest.h>

#include "history/HistoryList.h"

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

TEST(HistoryList, ClearWhileKeptDefersAndKeepsLaterRecords) {
  HistoryList list(100);
  Fill(list, 0, 5);
  {
    HistoryList::Keep keep(list);
    const HistoryList::ReadView view = list.View();
    list.Clear();
    EXPECT_TRUE(list.ClearPending());
    EXPECT_EQ(view.Count(), 5);  // the reader's view still holds every record
    EXPECT_EQ(view.At(4)->timerSeconds, 4);
    EXPECT_EQ(list.Count(), 0);  // for everyone else the list is empty at once
    list.AppendTick(Numbered(5));  // the block goes on appending during the walk
    EXPECT_EQ(Numbers(list), std::vector<int>{5});
    EXPECT_EQ(view.Count(), 5);
  }
  EXPECT_FALSE(list.IsKept());
  EXPECT_FALSE(list.ClearPending());
  EXPECT_EQ(Numbers(list), std::vector<int>{5});
}

TEST(HistoryList, AssignWhileTargetKeptKeepsTheCopy) {
  HistoryList source(100), target(100);
  Fill(source, 10, 3);
  Fill(target, 0, HistoryList::kChunkRecords + 1);
  {
    HistoryList::Keep keep(target);
    ASSERT_TRUE(target.Assign(source));
    EXPECT_EQ(target.Count(), 3);
    EXPECT_EQ(target.FirstLive(), HistoryList::kChunkRecords + 1);
  }
  EXPECT_EQ(Numbers(target), (std::vector<int>{10, 11, 12}));
}

TEST(HistoryList, NestedKeepsReleaseOnlyAtTheLast) {
  HistoryList list(100);
  Fill(list, 0, 4);
  {
    HistoryList::Keep outer(list);
    {
      HistoryList::Keep inner(list);
      list.Clear();
    }
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.ClearPending());  // the records' memory waits for the outer keep
    EXPECT_TRUE(list.IsKept());
  }
  EXPECT_EQ(list.Count(), 0);
}

TEST(HistoryList, KeepWithoutClearChangesNothing) {
  HistoryList list(100);
  Fill(list, 0, 4);
  { HistoryList::Keep keep(list); }
  EXPECT_EQ(Numbers(list), (std::vector<int>{0, 1, 2, 3}));
}

TEST(HistoryList, AssignCopiesInOrder) {
  HistoryList source(100), target(100);
  Fill(target, 50, 2);
  Fill(source, 0, 3);
  ASSERT_TRUE(target.Assign(source));
  EXPECT_EQ(Numbers(target), (std::vector<int>{0, 1, 2}));
  source.At(0)->marked = 1;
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
    HistoryList::Keep keep(a);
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
// new records at once and the readers' views go on reading the old ones until the last Keep
// ends; the source is left empty.
TEST(HistoryList, TakenRecordsReplaceAKeptListAtOnceAndTheKeptViewStaysWhole) {
  HistoryList list(10000), first(10000), second(10000);
  const int old = HistoryList::kChunkRecords + 5;
  Fill(list, 0, old);
  Fill(first, 5000, 4);
  Fill(second, 7000, 2);
  {
    HistoryList::Keep exportKeep(list);
    const HistoryList::ReadView exportView = list.View();
    list.Clear();  // an emptying asked for during the copy is dropped with the old records
    ASSERT_TRUE(list.ReadyToTake(first));
    list.TakeRecords(first);
    EXPECT_FALSE(list.ClearPending());
    EXPECT_EQ(Numbers(list), (std::vector<int>{5000, 5001, 5002, 5003}));
    EXPECT_EQ(first.Count(), 0);
    ASSERT_TRUE(list.AppendTick(Numbered(5004)));  // the measurement goes on
    {
      // A second reader and a second restore while the first still reads.
      HistoryList::Keep graphKeep(list);
      const HistoryList::ReadView graphView = list.View();
      ASSERT_TRUE(list.ReadyToTake(second));
      list.TakeRecords(second);
      EXPECT_EQ(Numbers(list), (std::vector<int>{7000, 7001}));
      ASSERT_EQ(graphView.Count(), 5);
      EXPECT_EQ(graphView.At(4)->timerSeconds, 5004);
    }
    EXPECT_TRUE(list.IsKept());
    ASSERT_EQ(exportView.Count(), old);
    for (int i = 0; i < old; ++i) ASSERT_EQ(exportView.At(i)->timerSeconds, i);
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
  HistoryList::Keep keep(kept);
  EXPECT_FALSE(list.ReadyToTake(kept));  // a source a reader keeps
  EXPECT_EQ(Numbers(list), (std::vector<int>{0, 1}));
}

}  // namespace
