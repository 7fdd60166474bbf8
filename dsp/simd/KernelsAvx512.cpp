// The kernels' avx512 build (this source alone is compiled for that instruction set).
#define KV_KERNEL_LANES 8
#define KV_KERNEL_TABLE kAvx512Kernels
#include "dsp/simd/KernelTable.inl"
