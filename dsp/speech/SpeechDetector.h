// The speech detector: decides whether a mono stream carries speech.
//
// Plain functions on one caller-allocated state block (SpeechDetectorSize bytes, 4-byte
// aligned). The block holds no pointer: every part is found by its offset, so an initialised
// (or primed) block may be copied byte for byte into another block of the same size and run on
// from there. Nothing allocates.
//
// Input: full-scale +-1.0 floats at 32000, 44100 or 48000 Hz. Non-finite samples count as 0;
// finite samples beyond +-64 full scale are clamped there (so that no feature overflows).
#pragma once

#include <cstdint>

// Input ring: a header followed by n floats. The data reference is held as a byte offset from
// the header (always the header's size), not as a pointer.
struct SpeechRingBuffer {
  uint32_t dataOffset;
  uint32_t capacity;
  uint32_t write;
  uint32_t read;
};

uint32_t RingBufferSize(uint32_t n);
// 0, or -1 for a null ring, n of 0 or a size below RingBufferSize(n).
int32_t RingBufferInit(void* ring, uint32_t size, uint32_t n);
void RingBufferWrite(void* ring, const float* src, uint32_t count);
uint32_t RingBufferFill(const void* ring);
void RingBufferRead(void* ring, float* dst, uint32_t count);

// Bytes of the state for the rate and the largest count a Process call passes (maxBlock >= 1).
// At an unsupported rate the size holds no resampler (and SpeechDetectorInit then fails).
// 0 for a maxBlock of 0 or one too large.
uint32_t SpeechDetectorSize(uint32_t inputRate, uint32_t maxBlock);

// Lays the parts out in the block and initialises them. Returns 0, or -1 for an unsupported
// rate, a maxBlock of 0, a size below SpeechDetectorSize or a null or misaligned state. A state
// whose Init failed (given at least the header's bytes) is marked so, and Process refuses it.
int32_t SpeechDetectorInit(void* state, uint32_t size, uint32_t inputRate, uint32_t maxBlock);

// Consumes count samples and returns the latest decision: -1 before the first decision (and for
// a state that is not initialised), then 0 (no speech) or 1 (speech). Counts above maxBlock are
// taken in pieces of maxBlock (no overrun).
int32_t SpeechDetectorProcess(void* state, const float* samples, uint32_t count);

// For tests and diagnostics: the feature vector of the last decision (classifier order),
// null for a state that is not initialised; and the block counter (-24 after Init).
const float* SpeechDetectorFeatures(const void* state);
int32_t SpeechDetectorBlockCounter(const void* state);
