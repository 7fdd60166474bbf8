#pragma once
// How the meter's settings set up its measuring parts: the engine's windows and gating, the
// weighting filters, the limiter's ceiling and peak mode, and the pre-gain. The meter sets its
// parts up with these; so does whatever must set up parts exactly as the meter does.
#include "dsp/LoudnessEngine.h"
#include "dsp/PeakLimiter.h"
#include "dsp/WeightingFilter.h"
#include "meter/SettingValues.h"

namespace kvmeter {

// The engine made anew for the rate, the windows and the gating.
void InitEngine(LoudnessEngine& engine, double sampleRate, const SettingValues& settings);
// A weighting filter's coefficients for the rate and the weighting settings.
void InitWeighting(WeightingFilter& filter, double sampleRate, const SettingValues& settings);
// The limiter's settings: the ceiling, which is also the output level (the limited signal keeps
// its level below it), and the peak mode.
PeakLimiterSettings LimiterSettingsOf(const SettingValues& settings);
// The pre-gain as a linear gain.
double PreGainOf(const SettingValues& settings);

}  // namespace kvmeter
