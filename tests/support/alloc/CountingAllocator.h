#pragma once
// The counting and failing allocator of the allocation tests. CountingAllocator.cpp replaces
// the global operator new and delete of the test executable it is linked into (and of every
// module that executable loads), so each allocation test is an executable of its own.
namespace kvtest {

// Allocations that succeeded since the process started; a test compares two readings.
long AllocationCount();
// Blocks allocated and not yet freed.
long LiveAllocations();
// From now on the next `count` allocations succeed and every one after them fails (operator
// new throws std::bad_alloc, the nothrow forms return null); a negative count ends the
// failing, so every allocation succeeds again.
void FailAllocationsAfter(long count);

}  // namespace kvtest
