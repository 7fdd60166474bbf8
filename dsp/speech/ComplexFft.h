// Radix-2 complex FFT used by the speech-detector features.
#pragma once

#include <cstdint>

// Forward transform X[k] = sum x[j] e^(-2 pi i jk / n), in place, unscaled, result in natural
// order. n must be a power of two from 2 to 1024; any other n (or a null array) returns -1 and
// leaves the arrays unchanged; otherwise returns 0.
int32_t ComplexFftInPlace(float* re, float* im, uint32_t n);
