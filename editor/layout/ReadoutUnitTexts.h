#pragma once
// The unit and caption texts of the readouts for the current settings: the editor build writes
// them into the new controls, the unit-label refresh into the existing ones.
struct ReadoutUnitTexts {
  char loudnessUnit[16] = {};  // "LUFS", "LKFS", "dBFS" (absolute) or "LU", "LK", "dB"
  char peakUnit[16] = {};      // "dBFS" or "dBTP"
  const char* rangeUnit = "";  // "dB", "LU" or "LK"
  // "LRA", "PLR" or "PSR" by range mode; "LRA DIAL", "PLR DIAL", "PSR DIAL" in dialogue gating.
  const char* rangeCaption = "";
  const char* peakCaption = "";  // "Peak Max" or "TruePeak Max"
};
