// How the meter shows levels: history records, alerts, readouts and published parameters all
// go through these, so the same measurement shows the same number everywhere.
#pragma once

#include "dsp/LoudnessLevels.h"

namespace kvmeter {

// floor(v * 10 + 0.5) / 10.
inline double Round1(double v) { return kv::RoundToTenth(v); }

// Shown LUFS of an engine LUFS, to one decimal; silence (-144) shows -143.3.
inline double Shown(double engineLufs) { return Round1(kv::ShownLoudness(engineLufs)); }

// The engine's PLR (a dB peak above engine LUFS) as shown, to one decimal.
inline double ShownPLR(double enginePlr) { return Round1(kv::ShownRatio(enginePlr)); }

// Shown LUFS of a mean-square power; -143.3 for powers at or below the silence floor.
inline double PowerLevel(double power) { return Shown(kv::PowerLoudness(power)); }

// dB of a linear amplitude, to one decimal; -144.0 at or below the silence floor.
inline double AmplitudeLevel(double amplitude) { return Round1(kv::AmplitudeLevel(amplitude)); }

}  // namespace kvmeter
