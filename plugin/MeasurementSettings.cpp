// The handler's actions for the settings that decide how the audio is measured: transport,
// pre-gain, channel configuration and routing, units, reference and target, the limiter,
// gating, windows, weighting, the range and timer modes.
//
// Only a changed value restarts anything: every state and preset read hands each parameter to
// the handler again, and a value that did not change must not throw the measurement away,
// restart the engine or empty the limiter's delay line.
#include <cstdio>

#include "plugin/Korvanelle.h"

void Korvanelle::StoreOnly(int index) { StoreParam(index); }

void Korvanelle::StoreAndRefresh(int index) {
  StoreParam(index);
  mController.ApplyDisplaySettings();
}

void Korvanelle::OnPreGain(int index) {
  if (StoreParam(index)) mMeter.ApplyPreGain("a pre-gain change");
}

void Korvanelle::OnChannelConfig(int index) {
  if (StoreParam(index)) mMeter.ResetMeasurement(false, "a channel set-up change");
}

void Korvanelle::OnLimiterSetting(int index) {
  if (StoreParam(index)) mMeter.ConfigureLimiter();
  mMeter.UpdateLatency();
  mController.ApplyDisplaySettings();
}

void Korvanelle::OnMeasurementSetup(int index) {
  if (StoreParam(index)) {
    // The engine's results start again (the history and the timer go on).
    char reason[64];
    std::snprintf(reason, sizeof reason, "a change of %s", GetParam(index)->NameText());
    mMeter.StartMeasurement(kStartOnMeasurementSetup, reason);
  }
  // Captions, units and the dynamics bar follow the gating.
  if (index == kGate_mode) mController.ApplyDisplaySettings();
}

void Korvanelle::OnTimerMode(int index) {
  if (StoreParam(index)) {
    mMeter.ResetMeasurement(true, "a timer mode change");
  } else {
    mController.ApplyDisplaySettings();
  }
}

void Korvanelle::OnEnableLimiter(int index) {
  StoreParam(index);
  mMeter.UpdateLatency();
}
