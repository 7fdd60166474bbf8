#pragma once
// The unit and caption texts of the readouts for the current settings, assembled in one place
// from the plug-in's unit table: the editor build writes them into the new controls, the
// unit-label refresh into the existing ones.
class Korvanelle;

struct ReadoutUnitTexts {
  char loudnessUnit[16] = {};  // "LUFS", "LKFS", "dBFS" (absolute) or "LU", "LK", "dB"
  char peakUnit[16] = {};      // "dBFS" or "dBTP"
  const char* rangeUnit = "";  // "dB", "LU" or "LK"
  // "LRA", "PLR" or "PSR" by range mode; "LRA DIAL", "PLR DIAL", "PSR DIAL" in dialogue gating.
  const char* rangeCaption = "";
  const char* peakCaption = "";  // "Peak Max" or "TruePeak Max"
};

// The texts for the plug-in's unit mode, reference offset, range mode, peak mode and gating;
// modes outside their range count as the nearest one.
ReadoutUnitTexts ReadoutUnitTextsOf(const Korvanelle& plug);
