// The instruction set the engine's vector kernels run with: the SSE2 baseline of every
// x86-64 processor, or the AVX2 or AVX-512 builds of the same kernels, chosen at run time
// from what the processor supports. Every build does the same multiplies and adds in the same
// order (no fused multiply-add: contraction is off), so every build gives the same bits.
//
// The environment variable KV_ISA ("sse2", "avx2" or "avx512") caps the choice, and tests
// force one with ForceIsa; neither can choose a set the processor lacks.
#pragma once

namespace kvsimd {

enum class Isa : int {
  kSse2 = 0,
  kAvx2 = 1,
  kAvx512 = 2,
};

inline constexpr Isa kAllIsas[] = {Isa::kSse2, Isa::kAvx2, Isa::kAvx512};

// "sse2", "avx2" or "avx512".
const char* IsaName(Isa isa);

// The best set this processor runs.
Isa SupportedIsa();
bool IsSupported(Isa isa);

// The set in use: the best supported, capped by KV_ISA (read once, at the first call).
// After the first call this is one relaxed atomic load.
Isa ActiveIsa();

// Makes `isa` the set in use; false (and nothing changes) when the processor lacks it.
bool ForceIsa(Isa isa);

}  // namespace kvsimd
