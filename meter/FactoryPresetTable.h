// The meter's 50 factory presets for broadcast, streaming, mastering and dialogue practice,
// as data: a name and a list of (parameter, value) pairs per entry, in the pair form the named
// preset makers take. A parameter an entry does not list keeps the value it has when the
// presets are made (the built-in default, or the default preset file's value).
#pragma once

#include <span>
#include <vector>

#include "framework/plug/IPreset.h"

inline constexpr int kNumFactoryPresets = 50;

// Which parameters an entry lists.
enum class FactoryPresetSet {
  kFull,      // the 110 user settings
  kShort,     // measurement set-up, four alert levels, both meter scales, the two targets
  kExtended,  // the full set plus channel sum, the two gates and the two over levels
};

// The parameters of a set, in index order.
std::span<const int> FactoryPresetSetParams(FactoryPresetSet set);

// Entry n (1 to 50, the preset's index in the preset list); nullptr or an empty list outside.
const char* FactoryPresetName(int n);
FactoryPresetSet FactoryPresetSetOf(int n);
// The entry's pairs, one per parameter of its set, in index order.
std::vector<IParamValue> FactoryPresetPairs(int n);
