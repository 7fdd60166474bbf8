// The history's memory use on the block path: counted and failing allocations. Replaces the
// global operator new and delete, so it is an executable of its own.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "plugin/history/HistoryList.h"

namespace {
int gAllocations = 0;
bool gFail = false;
int gAllowBeforeFail = -1;  // when >= 0: this many allocations pass, then all fail

void* Allocate(std::size_t n) {
  if (gAllowBeforeFail == 0) gFail = true;
  if (gAllowBeforeFail > 0) --gAllowBeforeFail;
  if (gFail) return nullptr;
  ++gAllocations;
  return std::malloc(n ? n : 1);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

HistoryRecord Numbered(int n) {
  HistoryRecord r;
  r.timerSeconds = n;
  return r;
}

TEST(HistoryAlloc, TicksAllocateOneChunkAtATime) {
  HistoryList list(864000);
  gAllocations = 0;
  const int ticks = 3 * HistoryList::kChunkRecords + 1;
  for (int i = 0; i < ticks; ++i) ASSERT_TRUE(list.AppendTick(Numbered(i)));
  EXPECT_EQ(gAllocations, 4);  // four chunks, and the pointer table never grows
}

TEST(HistoryAlloc, AFailedAllocationDropsTheRecordAndKeepsTheList) {
  HistoryList list(10000);
  for (int i = 0; i < HistoryList::kChunkRecords; ++i) ASSERT_TRUE(list.AppendTick(Numbered(i)));
  gFail = true;
  const bool appended = list.AppendTick(Numbered(-1));
  const bool copied = list.Append(Numbered(-1));
  gFail = false;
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
  gAllowBeforeFail = 1;  // the chunk passes, the table's growth fails
  const bool appended = list.Append(Numbered(-1));
  gAllowBeforeFail = -1;
  gFail = false;
  EXPECT_FALSE(appended);
  EXPECT_EQ(list.Count(), HistoryList::kChunkRecords);
  EXPECT_TRUE(list.Append(Numbered(1)));
  EXPECT_EQ(list.Count(), HistoryList::kChunkRecords + 1);
  EXPECT_EQ(list.Newest()->timerSeconds, 1);
}

}  // namespace
