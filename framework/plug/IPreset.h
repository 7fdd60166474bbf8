#pragma once
// IPreset: one preset record.
#include <string>
#include <string_view>

#include "framework/plug/IByteBuffer.h"
#include "framework/plug/PlugText.h"

struct IPreset {
  static constexpr std::size_t kMaxNameBytes = 255;

  bool mInitialized = false;  // the record is in use (holds a preset)
  std::string mName;          // at most 255 bytes
  IByteBuffer mChunk;         // the preset's state data
  bool mAdded = false;        // appended by AddPresetFromNamedParams

  // Copies a name, cut to 255 bytes (never inside a UTF-8 sequence).
  void SetName(std::string_view name) { mName = kvplug::TruncateUtf8(name, kMaxNameBytes); }
};

// One {parameter index, value} pair of the named preset makers. The value is the
// plain value; for parameters of kind bool, int or enum it is taken as a whole number (its
// fraction is dropped, as the int of the original argument lists).
struct IParamValue {
  int paramIdx = 0;
  double value = 0.0;
};
