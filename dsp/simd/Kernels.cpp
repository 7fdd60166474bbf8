#include "dsp/simd/Kernels.h"

namespace kvsimd {

// Defined by the instruction sets' kernel sources.
extern const Kernels kSse2Kernels;
extern const Kernels kAvx2Kernels;
extern const Kernels kAvx512Kernels;

const Kernels& KernelsFor(Isa isa) {
  switch (isa) {
    case Isa::kAvx2: return kAvx2Kernels;
    case Isa::kAvx512: return kAvx512Kernels;
    default: return kSse2Kernels;
  }
}

}  // namespace kvsimd
