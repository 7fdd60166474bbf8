// The kernels' sse2 build (this source alone is compiled for that instruction set).
#define KV_KERNEL_LANES 2
#define KV_KERNEL_TABLE kSse2Kernels
#include "dsp/simd/KernelTable.inl"
