#pragma once
// What the editor shows of the measurement at one moment, in one value: the engine's readings
// (every readout, meter and graph figure with its validity, already chosen for the gate mode
// in use), the alert records (counts, states, levels), the elapsed clock, whether the meter
// measures, and the settings that decide how the figures are shown. The meter takes it under
// the plug-in mutex by copying fixed-size fields only, so its cost does not grow with the
// history; the editor refresh reads it instead of the meter's and the engine's fields.
#include "dsp/AlertTrigger.h"
#include "dsp/LoudnessReadings.h"
#include "meter/AlertRecords.h"
#include "meter/MeasurementClock.h"

struct MeterSnapshot {
  bool engineReady = false;   // the engine exists: the readings hold its results
  LoudnessReadings readings;  // levels on the engine's scales, each with its validity
  AlertTrigger alerts[kNumAlerts] = {};
  ElapsedTimer elapsed;  // the measurement clock as the timer shows it
  bool measuring = false;
  int historyCount = 0;        // records in the history
  // The settings that decide what shows and how.
  int gateMode = 0;
  int truePeakMode = 0;        // 1: true peak, else sample peak
  int timerMode = 0;           // elapsed, time code, time of day
  int rangeMode = 0;           // the range block's mode: LRA, PLR, PSR
  double refOffset = 0.0;      // subtracted from the loudness levels shown
  double sampleRate = 0.0;     // the host's, for the time-code timer

  bool Dialogue() const { return readings.dialogue; }
};
