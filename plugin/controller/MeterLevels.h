#pragma once
// The levels and zone colours of a meter group (loudness or peak) as the meters, the scales
// and the history graph take them from the settings.
#include "controls/meters/IMeterControl.h"

class EditorController;

// The six levels of a meter group (maximum, four splits, minimum). The host may store them in
// any order: a maximum below the minimum is swapped with it, the splits fall from split 1 to
// split 4 inside the range, and a range without height keeps one decibel above its bottom.
// The parameters keep what the host wrote.
struct MeterLevels {
  double max = 0.0;
  double split[IMeterControl::kNumSplits] = {};
  double min = 0.0;
};

// maxParam is kMaxVal_lm or kMaxVal_pk; the splits and the minimum follow it.
MeterLevels OrderedMeterLevels(const EditorController& controller, int maxParam, double refOffset);

// The colours of the group's five split colour parameters from firstSplitColor on.
void MeterZoneColors(const EditorController& controller, int firstSplitColor,
                     IColor out[IMeterControl::kNumZones]);
