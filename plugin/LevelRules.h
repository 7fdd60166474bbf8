// How the meter shows levels: history records, alerts, readouts and published parameters all
// go through these, so the same measurement shows the same number everywhere.
#pragma once

#include "dsp/LoudnessLevels.h"

namespace kvmeter {

// floor(v * 10 + 0.5) / 10.
inline double Round1(double v) { return kv::RoundToTenth(v); }

// An engine loudness (LUFS) as shown: plus 0.691, to one decimal; silence (-144) shows -143.3.
inline double Shown(double loudness) { return Round1(loudness + kv::kLoudnessOffset); }

// A mean-square power as a shown loudness; -143.3 for powers at or below the silence floor.
inline double PowerLevel(double power) { return Shown(kv::PowerLoudness(power)); }

// A linear amplitude in dB to one decimal; -144.0 at or below the silence floor.
inline double AmplitudeLevel(double amplitude) { return Round1(kv::AmplitudeLevel(amplitude)); }

}  // namespace kvmeter
