// LoudnessReadings: the engine's results in one value, each figure with its validity and
// already chosen for the gating the engine is configured with: under the dialogue gate the
// integrated loudness and the loudness range are the dialogue's, under every other gate the
// programme's. Whatever shows, publishes, records or matches a measurement reads this value
// instead of the engine's fields, so "which reading applies in this gate mode" is decided once.
//
// Levels are on the engine's scales (engine LUFS, dB, LU, linear amplitudes); the meter's
// display rounding is applied by whoever shows them.
#pragma once

#include <cstdint>

#include "dsp/ChannelRouting.h"

// A figure and whether it holds a measured value yet.
struct LoudnessReading {
  double value = -144.0;
  bool valid = false;

  bool operator==(const LoudnessReading&) const = default;
};

// One channel's peak meter: meter level, largest input since reset, held peak, and the
// largest input since the last peak reset; and its true-peak detector's hold since the engine
// was reset (all linear amplitudes).
struct ChannelPeakReading {
  double level = 0.0;
  double levelMax = 0.0;
  double held = 0.0;
  double peakMax = 0.0;
  double truePeakHeld = 0.0;

  bool operator==(const ChannelPeakReading&) const = default;
};

struct LoudnessReadings {
  bool dialogue = false;  // the dialogue gate is the gating in use

  // Integrated loudness (engine LUFS): of the gating in use, valid once its gate holds a
  // block; and the programme-gated one in every mode.
  LoudnessReading integrated;
  LoudnessReading programmeIntegrated;
  // Loudness range (LU) of the gating in use with its low and high percentile levels (dB),
  // valid once its statistics hold a block; and the programme's range with its levels in
  // every mode.
  LoudnessReading range;
  LoudnessReading rangeLow;
  LoudnessReading rangeHigh;
  LoudnessReading programmeRange;
  LoudnessReading programmeRangeLow;
  LoudnessReading programmeRangeHigh;

  // The windows: engine LUFS of the mean power and of its largest mean; valid once the window
  // produced its first mean.
  LoudnessReading shortTerm;
  LoudnessReading shortTermMax;
  LoudnessReading momentary;
  LoudnessReading momentaryMax;

  double plr = -144.0;   // engine ratio: the peak level above the integrated loudness
  double psr = 0.0;      // dB
  double psrMin = 0.0;   // dB

  // Peaks (linear amplitudes): the largest sample and true peak since the engine was reset,
  // and since the last history tick cleared them.
  double samplePeakMax = 0.0;
  double truePeakMax = 0.0;
  double samplePeakSinceTick = 0.0;
  double truePeakSinceTick = 0.0;

  double dialogPercentage = 0.0;  // share of speech blocks, %
  bool speechDetection = false;   // the dialogue gate's speech detection runs
  bool dialogPresent = false;     // the last decided dialogue block was speech

  ChannelPeakReading channels[kMaxChannels];

  bool operator==(const LoudnessReadings&) const = default;
};
