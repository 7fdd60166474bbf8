/*
 * Translates the stored setting values into the arguments the measuring parts take. The engine and
 * filter functions initialise the object passed in, while the limiter and pre-gain functions only
 * return values, which take effect once the caller applies them.
 */
#include "meter/MeasurementSetup.h"

#include <cstdint>

#include "dsp/LoudnessLevels.h"
#include "meter/ParamIds.h"

namespace kvmeter {

void InitEngine(LoudnessEngine& engine, double sampleRate, const SettingValues& s) {
  engine.Init(sampleRate, s.Value(kSL_IntWindow), s.Value(kML_IntWindow), s.Int(kGate_mode));
}

void InitWeighting(WeightingFilter& filter, double sampleRate, const SettingValues& s) {
  filter.Init(static_cast<uint32_t>(s.Int(kWFilterMode)), sampleRate, s.Value(kWFilterLCFreq),
              static_cast<uint32_t>(s.Int(kWFilterLCSlope)), s.Value(kWFilterHCFreq),
              static_cast<uint32_t>(s.Int(kWFilterHCSlope)));
}

PeakLimiterSettings LimiterSettingsOf(const SettingValues& s) {
  PeakLimiterSettings settings;
  settings.ceilingDb = s.Value(kPeak_Limit);
  settings.outputLevelDb = s.Value(kPeak_Limit);
  settings.peakMode = static_cast<uint32_t>(s.Int(kTruePeak_mode));
  return settings;
}

// A setting of 0 dB gives a gain of 1, which leaves samples unchanged.
double PreGainOf(const SettingValues& s) { return kv::DbToGain(s.Value(kPreGain)); }

}  // namespace kvmeter
