/*
 * Routes the replaced forms of operator new and delete through Allocate and Release, which wrap
 * malloc and free and keep atomic counters. The throwing forms turn a null into std::bad_alloc,
 * the nothrow forms hand it on. The kvtest functions read the counters or set the budget that
 * Allocate spends.
 */
#include "tests/support/alloc/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> gAllocations{0};
std::atomic<long> gLive{0};
std::atomic<long> gAllowBeforeFail{-1};  // when >= 0: this many allocations pass, then all fail

// Null when the allocation is refused or the system has no memory.
void* Allocate(std::size_t n) noexcept {
  long allow = gAllowBeforeFail.load();
  // The compare-exchange keeps two threads from spending the same unit; when it fails it reloads
  // allow and the loop tries again. A budget of 2 goes to 1, then 0, and the third call gets null.
  while (allow >= 0) {
    if (allow == 0) return nullptr;
    if (gAllowBeforeFail.compare_exchange_weak(allow, allow - 1)) break;
  }
  // malloc(0) may return null, which would pass for a failure.
  void* p = std::malloc(n ? n : 1);
  if (p) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gLive.fetch_add(1, std::memory_order_relaxed);
  }
  return p;
}

void* AllocateOrThrow(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}

void Release(void* p) noexcept {
  if (!p) return;
  gLive.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

namespace kvtest {

long AllocationCount() { return gAllocations.load(); }
long LiveAllocations() { return gLive.load(); }
void FailAllocationsAfter(long count) { gAllowBeforeFail.store(count < 0 ? -1 : count); }

}  // namespace kvtest

void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
