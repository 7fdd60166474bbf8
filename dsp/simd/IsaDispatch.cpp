#include "dsp/simd/IsaDispatch.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace kvsimd {

namespace {

Isa DetectIsa() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  // The AVX-512 build uses the foundation with the doubleword/quadword, byte/word and
  // vector-length extensions (every AVX-512 processor of the last decade has them).
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw"))
    return Isa::kAvx512;
  if (__builtin_cpu_supports("avx2")) return Isa::kAvx2;
#endif
  return Isa::kSse2;
}

// The set KV_ISA names, or the best supported one when it names none.
Isa InitialIsa() {
  const Isa best = SupportedIsa();
  const char* requested = std::getenv("KV_ISA");
  if (requested == nullptr) return best;
  for (Isa isa : kAllIsas) {
    if (std::strcmp(requested, IsaName(isa)) == 0) return IsSupported(isa) ? isa : best;
  }
  return best;
}

std::atomic<int>& ActiveSlot() {
  static std::atomic<int> slot{static_cast<int>(InitialIsa())};
  return slot;
}

}  // namespace

const char* IsaName(Isa isa) {
  switch (isa) {
    case Isa::kAvx2: return "avx2";
    case Isa::kAvx512: return "avx512";
    default: return "sse2";
  }
}

Isa SupportedIsa() {
  static const Isa supported = DetectIsa();
  return supported;
}

bool IsSupported(Isa isa) { return static_cast<int>(isa) <= static_cast<int>(SupportedIsa()); }

Isa ActiveIsa() { return static_cast<Isa>(ActiveSlot().load(std::memory_order_relaxed)); }

bool ForceIsa(Isa isa) {
  if (!IsSupported(isa)) return false;
  ActiveSlot().store(static_cast<int>(isa), std::memory_order_relaxed);
  return true;
}

}  // namespace kvsimd
