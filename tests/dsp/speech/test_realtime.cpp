// Real-time behaviour of the dialogue gate: ProcessBlock and Reset never allocate (counted by a
// replacement of the global operator new in this test program), and set-ups on several
// threads share the primed detector safely.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "dsp/DialogGate.h"
#include "dsp/speech/SpeechDetector.h"
#include "tests/dsp/speech/SpeechTestUtil.h"

namespace {
// Atomic because the threads of the second test allocate at the same time. Relaxed increments are
// enough: only the total matters, and it orders no other data.
std::atomic<long> gAllocations{0};
}

// Replacements of the global allocation functions (all forms forward to malloc and free).
// GCC's -Wmismatched-new-delete cannot tell a replacement from a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken for exhausted memory, so an empty request asks
  // for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
// The array forms go through the scalar ones, so each request is counted once.
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(DialogGateRealtime, ProcessBlockAndResetNeverAllocate) {
  for (double rate : {32000.0, 44100.0, 48000.0}) {
    const int spc = (int)(0.1 * rate);
    // The input is made before the counting starts, so the vector's own allocation is not charged
    // to the gate.
    const auto words = speechtest::PinkNoise((size_t)spc * 40, 0.3);
    DialogGate g;
    const long atSetUp = gAllocations.load();
    g.Init(36000, rate, spc);  // set-up may allocate (and the counter sees it)
    ASSERT_TRUE(g.IsEnabled());
    // This also proves that the replaced operators are in use; otherwise the equality at the end
    // would hold with a counter that never moves.
    EXPECT_GT(gAllocations.load(), atSetUp);
    // From here to the final comparison nothing in the test itself may allocate.
    const long before = gAllocations.load();
    for (int k = 0; k < 40; ++k) g.ProcessBlock(0.01, words.data() + (size_t)spc * k);
    g.Reset();
    // The same blocks run again after Reset, so memory that is released or set up again on first
    // use would show.
    for (int k = 0; k < 40; ++k) g.ProcessBlock(0.01, words.data() + (size_t)spc * k);
    g.DelayShortTerm(0.5);
    EXPECT_EQ(gAllocations.load(), before) << rate;
  }
}

TEST(DialogGateRealtime, ConcurrentSetUpsShareThePrimedDetector) {
  const uint32_t rates[3] = {32000, 44100, 48000};
  std::vector<std::vector<unsigned char>> expected(3);
  for (int r = 0; r < 3; ++r) {
    const uint32_t spc = rates[r] / 10;
    const uint32_t size = SpeechDetectorSize(rates[r], spc);
    // Words of 64 bits give the state its alignment; size / 8 + 1 covers a size that is not a
    // multiple of 8.
    std::vector<uint64_t> mem(size / 8 + 1);
    ASSERT_EQ(SpeechDetectorInit(mem.data(), size, rates[r], spc), 0);
    const std::vector<float> z(spc, 0.0f);
    // Silence goes in until the detector first returns something other than -1. The block that
    // ends the loop is already part of the state, and a gate fresh from Init must match exactly
    // this image.
    while (SpeechDetectorProcess(mem.data(), z.data(), spc) == -1) {
    }
    const auto* p = reinterpret_cast<const unsigned char*>(mem.data());
    expected[r].assign(p, p + size);
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is copied because the loop changes it while threads run; the captured references stay
    // valid until the joins below.
    threads.emplace_back([t, &rates, &expected, &mismatches] {
      for (int i = 0; i < 6; ++i) {
        // The rates are staggered: threads 0, 3 and 6 begin with the same one while the others
        // begin with different ones, so set-ups for equal and for different rates overlap.
        const int r = (t + i) % 3;
        DialogGate g;
        g.Init(36000, rates[r], (int)rates[r] / 10);
        if (!g.IsEnabled() || g.LatencyBlocks() != 21 ||
            std::memcmp(g.mDetectorState, expected[r].data(), expected[r].size()) != 0) {
          // Threads only count failures; the main thread checks the count after all have joined.
          mismatches.fetch_add(1);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}
