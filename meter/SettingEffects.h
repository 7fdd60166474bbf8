#pragma once
// What each of the meter's settings does once applied: one row per parameter whose setting is
// the meter's, keyed by the parameter, in the order of the parameter ids. Meter::ApplySetting
// stores the value, carries out the row's effect and returns the row's refresh for the editor.
// The compiler holds that no parameter has two rows (the rows ascend); the meter's tests hold
// that every setting of the meter has one and no other parameter has any.
//
// Only a changed value restarts anything: every state and preset read hands each parameter over
// again, and a value that did not change must not throw the measurement away, restart the
// engine or empty the limiter's delay line.
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "meter/ParamIds.h"

enum class SettingEffect {
  kIgnored,         // declared, kept by presets and state; not even stored: nothing reads it
  kStored,          // stored; the block processing, the snapshot or the exports read it
  kPreGainChange,   // changed: the gain applied to what is measured, and a new measurement
  kNewMeasurement,  // changed: a new measurement (the reset command's start)
  kEngineSetup,     // changed: the engine and the weighting filters made anew; the history and
                    // the timer go on
  kLimiterSetup,    // changed: the limiter configured and its state cleared; then the latency
  kLatency,         // the latency follows the limiter's switch
  kAlertRestart,    // the alert records of the parameter's group take their settings afresh
  kAutoExport,      // a pending automatic export runs
};

// What the editor must refresh once a setting took effect.
enum class EditorRefresh {
  kNone,
  kDisplay,        // the display refresh: units, captions, scales, bars, the graph's bands
  kSeparatorText,  // the CSV separator's "," text, which says ";" under the decimal comma
};

struct SettingEffectRow {
  int param;
  SettingEffect effect;
  EditorRefresh refresh;
  // What a restart is counted with; nullptr: "a change of" and the parameter's display name.
  const char* reason;
};
// A row is constant data: it names an effect and calls nobody.
static_assert(std::is_trivially_copyable_v<SettingEffectRow> &&
              !std::is_polymorphic_v<SettingEffectRow>);

namespace kvsettings {

using enum SettingEffect;
inline constexpr EditorRefresh kNoRefresh = EditorRefresh::kNone;
inline constexpr EditorRefresh kDisplay = EditorRefresh::kDisplay;
inline constexpr EditorRefresh kSeparator = EditorRefresh::kSeparatorText;

// clang-format off
inline constexpr SettingEffectRow kSettingEffects[] = {
    // parameter             effect            refresh      restart counted with
    // Transport and pre-gain.
    {kSync,                  kStored,          kNoRefresh,  nullptr},
    {kPlay,                  kStored,          kNoRefresh,  nullptr},
    {kWriteAutomationData,   kStored,          kNoRefresh,  nullptr},
    {kPreGain,               kPreGainChange,   kNoRefresh,  "a pre-gain change"},
    // Channels, units, reference and target.
    {kChannelConfig,         kNewMeasurement,  kNoRefresh,  "a channel set-up change"},
    {kChannelRouting,        kStored,          kDisplay,    nullptr},
    {kLMChannelCalcMode,     kIgnored,         kNoRefresh,  nullptr},
    {kUnitMode,              kStored,          kDisplay,    nullptr},
    {kRefOffset,             kStored,          kDisplay,    nullptr},
    {kLoudness_Target,       kStored,          kDisplay,    nullptr},
    // The limiter, gating, windows, weighting, range and timer.
    {kPeak_Limit,            kLimiterSetup,    kDisplay,    nullptr},
    {kGate_mode,             kEngineSetup,     kDisplay,    nullptr},
    {kIL_AbsGate,            kIgnored,         kNoRefresh,  nullptr},
    {kIL_RelGate,            kIgnored,         kNoRefresh,  nullptr},
    {kSL_IntWindow,          kEngineSetup,     kNoRefresh,  nullptr},
    {kML_IntWindow,          kEngineSetup,     kNoRefresh,  nullptr},
    {kWFilterMode,           kEngineSetup,     kNoRefresh,  nullptr},
    {kWFilterLCFreq,         kEngineSetup,     kNoRefresh,  nullptr},
    {kWFilterLCSlope,        kEngineSetup,     kNoRefresh,  nullptr},
    {kWFilterHCFreq,         kEngineSetup,     kNoRefresh,  nullptr},
    {kWFilterHCSlope,        kEngineSetup,     kNoRefresh,  nullptr},
    {kLRange_mode,           kStored,          kDisplay,    nullptr},
    {kTruePeak_mode,         kLimiterSetup,    kDisplay,    nullptr},
    {kTimer_mode,            kNewMeasurement,  kDisplay,    "a timer mode change"},
    // Alerts: mode, level and period of each. The PLR and PSR limits also place the graph's
    // ratio bands.
    {kIL_Min_Mode,           kAlertRestart,    kNoRefresh,  nullptr},
    {kIL_Min_Level,          kAlertRestart,    kNoRefresh,  nullptr},
    {kIL_Min_Period,         kAlertRestart,    kNoRefresh,  nullptr},
    {kILDial_Min_Mode,       kAlertRestart,    kNoRefresh,  nullptr},
    {kILDial_Min_Level,      kAlertRestart,    kNoRefresh,  nullptr},
    {kILDial_Min_Period,     kAlertRestart,    kNoRefresh,  nullptr},
    {kSL_Min_Mode,           kAlertRestart,    kNoRefresh,  nullptr},
    {kSL_Min_Level,          kAlertRestart,    kNoRefresh,  nullptr},
    {kSL_Min_Period,         kAlertRestart,    kNoRefresh,  nullptr},
    {kML_Min_Mode,           kAlertRestart,    kNoRefresh,  nullptr},
    {kML_Min_Level,          kAlertRestart,    kNoRefresh,  nullptr},
    {kML_Min_Period,         kAlertRestart,    kNoRefresh,  nullptr},
    {kIL_Max_Mode,           kAlertRestart,    kNoRefresh,  nullptr},
    {kIL_Max_Level,          kAlertRestart,    kNoRefresh,  nullptr},
    {kIL_Max_Period,         kAlertRestart,    kNoRefresh,  nullptr},
    {kILDial_Max_Mode,       kAlertRestart,    kNoRefresh,  nullptr},
    {kILDial_Max_Level,      kAlertRestart,    kNoRefresh,  nullptr},
    {kILDial_Max_Period,     kAlertRestart,    kNoRefresh,  nullptr},
    {kSL_Max_Mode,           kAlertRestart,    kNoRefresh,  nullptr},
    {kSL_Max_Level,          kAlertRestart,    kNoRefresh,  nullptr},
    {kSL_Max_Period,         kAlertRestart,    kNoRefresh,  nullptr},
    {kML_Max_Mode,           kAlertRestart,    kNoRefresh,  nullptr},
    {kML_Max_Level,          kAlertRestart,    kNoRefresh,  nullptr},
    {kML_Max_Period,         kAlertRestart,    kNoRefresh,  nullptr},
    {kTP_Max_Mode,           kAlertRestart,    kNoRefresh,  nullptr},
    {kTP_Max_Level,          kAlertRestart,    kNoRefresh,  nullptr},
    {kTP_Max_Period,         kAlertRestart,    kNoRefresh,  nullptr},
    {kPeak_Max_Mode,         kAlertRestart,    kNoRefresh,  nullptr},
    {kPeak_Max_Level,        kAlertRestart,    kNoRefresh,  nullptr},
    {kPeak_Max_Period,       kAlertRestart,    kNoRefresh,  nullptr},
    {kLRA_Min_Mode,          kAlertRestart,    kNoRefresh,  nullptr},
    {kLRA_Min_Level,         kAlertRestart,    kNoRefresh,  nullptr},
    {kLRA_Min_Period,        kAlertRestart,    kNoRefresh,  nullptr},
    {kLRADial_Min_Mode,      kAlertRestart,    kNoRefresh,  nullptr},
    {kLRADial_Min_Level,     kAlertRestart,    kNoRefresh,  nullptr},
    {kLRADial_Min_Period,    kAlertRestart,    kNoRefresh,  nullptr},
    {kPLR_Min_Mode,          kAlertRestart,    kDisplay,    nullptr},
    {kPLR_Min_Level,         kAlertRestart,    kDisplay,    nullptr},
    {kPLR_Min_Period,        kAlertRestart,    kDisplay,    nullptr},
    {kPSR_Min_Mode,          kAlertRestart,    kDisplay,    nullptr},
    {kPSR_Min_Level,         kAlertRestart,    kDisplay,    nullptr},
    {kPSR_Min_Period,        kAlertRestart,    kDisplay,    nullptr},
    {kDialog_Min_Mode,       kAlertRestart,    kNoRefresh,  nullptr},
    {kDialog_Min_Level,      kAlertRestart,    kNoRefresh,  nullptr},
    {kDialog_Min_Period,     kAlertRestart,    kNoRefresh,  nullptr},
    // Exports: the CSV's number format, the automatic export and the CSV's columns.
    {kExport_DecimalFormat,  kStored,          kSeparator,  nullptr},
    {kExport_CSVSeparator,   kStored,          kNoRefresh,  nullptr},
    {kAutoExportLogCSV,      kStored,          kNoRefresh,  nullptr},
    {kCSVExport_IL,          kStored,          kNoRefresh,  nullptr},
    {kCSVExport_SL,          kStored,          kNoRefresh,  nullptr},
    {kCSVExport_ML,          kStored,          kNoRefresh,  nullptr},
    {kCSVExport_LRA,         kStored,          kNoRefresh,  nullptr},
    {kCSVExport_PxR,         kStored,          kNoRefresh,  nullptr},
    {kCSVExport_TP,          kStored,          kNoRefresh,  nullptr},
    {kCSVExport_PK,          kStored,          kNoRefresh,  nullptr},
    {kCSVExport_SLMAX,       kStored,          kNoRefresh,  nullptr},
    {kCSVExport_MLMAX,       kStored,          kNoRefresh,  nullptr},
    {kCSVExport_LRALOW,      kStored,          kNoRefresh,  nullptr},
    {kCSVExport_LRAHIG,      kStored,          kNoRefresh,  nullptr},
    {kCSVExport_TPMAX,       kStored,          kNoRefresh,  nullptr},
    {kCSVExport_PKMAX,       kStored,          kNoRefresh,  nullptr},
    {kCSVExport_AlertLM,     kStored,          kNoRefresh,  nullptr},
    {kCSVExport_AlertLRA,    kStored,          kNoRefresh,  nullptr},
    {kCSVExport_TPOVER,      kStored,          kNoRefresh,  nullptr},
    {kCSVExport_PKOVER,      kStored,          kNoRefresh,  nullptr},
    {kCSVExport_MARKED,      kStored,          kNoRefresh,  nullptr},
    {kCSVExport_DIALPRESENT, kStored,          kNoRefresh,  nullptr},
    // The export trigger, two levels no processing uses, and the limiter's switch.
    {kTrigger,               kAutoExport,      kNoRefresh,  nullptr},
    {kPxR_Target,            kIgnored,         kNoRefresh,  nullptr},
    {kSL_Target,             kIgnored,         kNoRefresh,  nullptr},
    {kEnableLimiter,         kLatency,         kNoRefresh,  nullptr},
};
// clang-format on

constexpr bool RowsAscend() {
  for (std::size_t i = 1; i < std::size(kSettingEffects); ++i) {
    if (kSettingEffects[i].param <= kSettingEffects[i - 1].param) return false;
  }
  return true;
}
static_assert(RowsAscend(), "one row per parameter, in the order of the parameter ids");

}  // namespace kvsettings

// The row of a parameter; nullptr for a parameter whose setting is not the meter's.
constexpr const SettingEffectRow* SettingEffectOf(int paramIdx) {
  for (const SettingEffectRow& row : kvsettings::kSettingEffects) {
    if (row.param == paramIdx) return &row;
  }
  return nullptr;
}
