// The occasions that start a new measurement and what each one clears. Every occasion brings
// the engine's results back to zero; the rows say what else goes. A new run (every occasion but
// a change of how the engine measures) also empties the history, zeroes the clock and asks the
// editor to return the graph to its empty view.
#pragma once

// How the engine starts: its results cleared, or made anew for the sample rate, the windows
// and the gating (allocates: never on the audio thread).
enum class EngineStart { kReset, kInit };
// What of the peak limiter starts anew: nothing, its detectors, or the whole limiter made and
// configured for the sample rate (allocates), its latency reported again.
enum class LimiterStart { kKeep, kDetectors, kInit };
// What of the weighting filters starts anew: nothing, their state, or their coefficients for
// the sample rate and settings.
enum class WeightingStart { kKeep, kReset, kInit };

struct MeasurementStart {
  const char* occasion;   // in the words a host shows: "measured from 0:10.0, after <occasion>"
  EngineStart engine;
  LimiterStart limiter;
  WeightingStart weighting;
  bool clearAlerts;      // the alert states back to none
  bool followNewest;     // the graph follows the newest record again
  bool zeroTimeReadout;  // the time readout shows zero (and the readout panel repaints)
  bool dspSetup;         // the tick periods, the engine's rate and the local time offset anew
  bool newRun;           // the history emptied, the clock at zero, the graph's view reset
};

// clang-format off
// occasion                           engine               limiter                   weighting               alerts followNewest zeroTime dspSetup newRun
inline constexpr MeasurementStart kStartOnResetCommand =
    {"Reset",                          EngineStart::kReset, LimiterStart::kDetectors, WeightingStart::kKeep,  true,  false,       true,    false,   true};
inline constexpr MeasurementStart kStartOnDspSetup =
    {"a new sample rate",              EngineStart::kInit,  LimiterStart::kInit,      WeightingStart::kInit,  false, false,       false,   true,    true};
inline constexpr MeasurementStart kStartOnTransportStart =
    {"the transport's start",          EngineStart::kReset, LimiterStart::kKeep,      WeightingStart::kReset, false, true,        false,   false,   true};
inline constexpr MeasurementStart kStartOnSynchronisedStart =
    {"a synchronised start",           EngineStart::kReset, LimiterStart::kKeep,      WeightingStart::kReset, true,  true,        false,   false,   true};
// Gating, windows or weighting changed: the engine and the filters made anew for them, while
// the history and the timer go on.
inline constexpr MeasurementStart kStartOnMeasurementSetup =
    {"a change of the measurement",    EngineStart::kInit,  LimiterStart::kKeep,      WeightingStart::kInit,  false, false,       false,   false,   false};
// clang-format on
