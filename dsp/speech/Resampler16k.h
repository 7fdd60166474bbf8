// Rational polyphase resampler to 16 kHz for the speech detector.
//
// Supports 32000, 44100 and 48000 Hz input (Resampler16kRateTable). The state is a plain block of
// Resampler16kSize bytes that holds no pointer (the coefficient table is found from the row,
// the history follows the header), so it may be copied byte for byte.
#pragma once

#include <cstdint>

struct Resampler16kRate {
  uint32_t inputRate;
  uint32_t outputRate;
  uint32_t up;    // L
  uint32_t down;  // M
  uint32_t taps;  // N = 64 M + 1
};

constexpr Resampler16kRate kResampler16kRateTable[3] = {
    {32000, 16000, 1, 2, 129},
    {44100, 16000, 160, 441, 28225},
    {48000, 16000, 1, 3, 193},
};

// Header of the resampler state; the history (historySize floats) follows it, then a work area
// where each Process call lays the history and the block's new input out in one line (so that
// several outputs can be summed side by side, each in the one-output loop's order of taps).
struct Resampler16kState {
  uint32_t up;            // L
  uint32_t down;          // M
  uint32_t outputBlock;
  uint32_t inputNeeded;   // ceil(outputBlock M / L)
  uint32_t taps;          // N
  uint32_t historySize;   // smallest power of two >= ceil(N / L)
  uint32_t historyMask;
  uint32_t phase;
  uint32_t position;
  uint32_t carry;
  uint32_t row;           // coefficient table (row of kResampler16kRateTable)
  uint32_t historyOffset; // bytes from the state to the history
  float pending;
  uint32_t started;
  uint32_t workOffset;    // bytes from the state to the work area (historySize + inputNeeded + 2 floats)
};

// Bytes of the state with its history and work area, and the input needed per output block; 0 for a rate
// pair not in the table (inputNeeded is then 0 too, when given).
uint32_t Resampler16kSize(uint32_t inputRate, uint32_t outputRate, uint32_t outputBlock,
                          uint32_t* inputNeeded);

// 0, or -1 for a rate pair not in the table, a null state, an outputBlock of 0 or a size too small.
int32_t Resampler16kInit(void* state, uint32_t size, uint32_t outputBlock, uint32_t inputRate,
                         uint32_t outputRate);

// Consumes inputCount samples (the caller passes exactly Resampler16kInputNeeded) and writes
// outputBlock samples. Never reads past in[inputCount - 1]; should the count be short, the
// missing samples count as 0. Returns 0, or -1 for a state that was not initialised.
int32_t Resampler16kProcess(void* state, uint32_t inputCount, const float* in, float* out);

// Input needed for the next output block: input needed - carry flag (0 for a null state).
uint32_t Resampler16kInputNeeded(const void* state);

// The generated low-pass prototype of a row (taps floats), built once per process on first use
// (thread-safe). Null for a row outside the table.
const float* Resampler16kCoefficients(uint32_t row);

// The 32 and 48 kHz rows sum 32 outputs side by side; on a processor with AVX in 8-lane vectors,
// else in 4-lane ones (the same operations, the same results). For tests: allow or forbid the
// AVX kernel (allowed by default); returns whether it is now in use.
bool Resampler16kAllowWideVectors(bool allow);
