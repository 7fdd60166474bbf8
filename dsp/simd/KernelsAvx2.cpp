// The kernels' avx2 build (this source alone is compiled for that instruction set).
#define KV_KERNEL_LANES 4
#define KV_KERNEL_TABLE kAvx2Kernels
#include "dsp/simd/KernelTable.inl"
