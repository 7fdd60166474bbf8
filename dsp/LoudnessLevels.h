// Level helpers of the loudness engine, on three scales: engine LUFS (10 log10 of a weighted
// mean-square power, minus 0.691), shown LUFS (what the meter shows: engine LUFS plus 0.691)
// and dB (of a power without the offset, or of an amplitude); and gains and rounding.
//
// Every helper tests "greater than the threshold" and otherwise returns -144 (the level that
// stands for silence). A NaN input therefore gives -144 instead of a NaN level that would
// later become a histogram index; a negative power (never produced by a sum of squares)
// also gives -144 rather than the logarithm of a negative number.
#pragma once

#include <cmath>

namespace kv {

inline constexpr double kSilenceLevel = -144.0;
inline constexpr double kPowerFloor = 4.667e-15;       // powers at or below are silence
inline constexpr double kAmplitudeFloor = 6.309e-8;    // amplitudes at or below are silence
inline constexpr double kPowerDbPerLn = 4.342944819;   // 10 / ln(10)
inline constexpr double kAmplitudeDbPerLn = 8.685889638065037;  // 20 / ln(10)
// The engine's loudness sits this far below the scale the meter shows (the K-weighting's
// -0.691 term of the loudness formula; the weighting filter carries its own gain).
inline constexpr double kLoudnessOffset = 0.691;

// Engine LUFS of a mean-square power.
inline double PowerLoudness(double power) {
  return power > kPowerFloor ? kPowerDbPerLn * std::log(power) - kLoudnessOffset : kSilenceLevel;
}

// Level in dB of a power without the K offset (the scale of the range statistics and of the
// meter's display).
inline double PowerLevelDb(double power) {
  return power > kPowerFloor ? kPowerDbPerLn * std::log(power) : kSilenceLevel;
}

// Level in dB of a linear amplitude (sample or true peak).
inline double AmplitudeLevel(double amplitude) {
  const double a = std::fabs(amplitude);
  return a > kAmplitudeFloor ? kAmplitudeDbPerLn * std::log(a) : kSilenceLevel;
}

// A level in dB back to a power: exp(level / 4.342944819), 0 for a level at or below -144.
inline double LevelDbToPower(double levelDb) {
  return levelDb > kSilenceLevel ? std::exp(levelDb / kPowerDbPerLn) : 0.0;
}

// Shown LUFS of an engine loudness (or of a ratio to an engine loudness), unrounded.
inline double ShownLoudness(double engineLufs) { return engineLufs + kLoudnessOffset; }

// A level ratio (engine LUFS below a dB level) as shown: the engine's ratio less the offset.
inline double ShownRatio(double engineRatio) { return engineRatio - kLoudnessOffset; }

// ln(10) / 20: a gain is exp(kGainPerDb x dB).
inline constexpr double kGainPerDb = 0.11512925464970228;

// The linear gain of a level in dB; 0 at or below -144 (silence).
inline double DbToGain(double db) { return db > kSilenceLevel ? std::exp(kGainPerDb * db) : 0.0; }

// floor(x * 10 + 0.5) / 10.
inline double RoundToTenth(double x) { return std::floor(x * 10.0 + 0.5) / 10.0; }

}  // namespace kv
