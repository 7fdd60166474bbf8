// The fifteen alerts of the plug-in: their order, the settings that drive each, which way
// each looks, and where each one's active flag lands in a history record.
#pragma once

#include <cstdint>

#include "dsp/AlertTrigger.h"
#include "history/HistoryRecord.h"

enum EAlert {
  kAlertILMin = 0,
  kAlertILMax,
  kAlertILDialMin,
  kAlertILDialMax,
  kAlertSLMin,
  kAlertSLMax,
  kAlertMLMin,
  kAlertMLMax,
  kAlertTPMax,
  kAlertPeakMax,
  kAlertLRAMin,
  kAlertLRADialMin,
  kAlertPLRMin,
  kAlertPSRMin,
  kAlertDialogMin,
};
static_assert(kAlertDialogMin + 1 == kNumAlerts);

struct AlertSpec {
  int modeParam;  // the alert's mode parameter; level and period follow it
  uint32_t direction;  // 1: fires above the level, 0: below
};

extern const AlertSpec kAlertSpecs[kNumAlerts];

// Every alert with its direction and the defaults of its three parameters; state cleared.
void InitAlerts(AlertTrigger alerts[kNumAlerts]);

// Clears count, elapsed time and the active flag of every alert.
void ClearAlertStates(AlertTrigger alerts[kNumAlerts]);

// The alert whose mode, level or period parameter paramIdx is; -1 for any other parameter.
int AlertOfParam(int paramIdx);

// The records a change of an alert parameter starts afresh: for a measure watched by a Min and a
// Max alert (IL, IL Dial, SL, ML) both, the Min alert first; else the parameter's alert alone
// (second -1). {-1, -1} for a parameter of no alert.
struct AlertGroup {
  int first;
  int second;
};
AlertGroup AlertGroupOfParam(int paramIdx);

// The alerts that watch the integrated loudness and the loudness range of the gating in use:
// the dialogue's under dialogue gating (dialogue: the readings say the engine gates dialogue),
// else the programme's. The readouts' counts and LEDs and the records' first flags show these.
struct GatedAlerts {
  int integratedMin;
  int integratedMax;
  int rangeMin;
};
GatedAlerts AlertsOfGating(bool dialogue);

// The record's 15 flag bytes: the active flags of the alerts, with bytes 0, 1 and 10 (record
// bytes 204, 205 and 214) holding the alerts of the gating in use.
void WriteAlertFlags(const AlertTrigger alerts[kNumAlerts], bool dialogue,
                     uint8_t flags[kNumAlerts]);
