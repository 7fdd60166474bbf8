// The tags of the meter's state chunk, and a reader of its history section for tools that
// look at a saved state without a plug-in instance (kvhost reports the measurement from it).
//
// The chunk: header tag, version 1; parameter tag, byte length P, the parameter text; history
// tag, byte length H, history version 2, then the running history and the stored copy, each as
// a record count and that many record images; end tag and an end word. Every word is a
// little-endian 32-bit value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugin/history/HistoryRecord.h"

inline constexpr uint32_t kStateTagHeader = 0xF0E1D2C3u;
inline constexpr uint32_t kStateTagParams = 0xF0E1D2C4u;
inline constexpr uint32_t kStateTagHistory = 0xF0E1D2C5u;
inline constexpr uint32_t kStateTagEnd = 0xF0E1D2C6u;
inline constexpr uint32_t kStateChunkVersion = 1;
inline constexpr uint32_t kStateHistoryVersion = 2;

// Reads both history lists of a state chunk that starts at data. False when the bytes are not
// such a chunk, hold no history section (a preset chunk) or end inside it; the lists then hold
// what was read before the fault.
bool ReadStateChunkHistory(const uint8_t* data, size_t size, std::vector<HistoryRecord>* history,
                           std::vector<HistoryRecord>* stored);
