/*
 * Builds, for a factory preset number counted from 1, the list of parameter and value pairs that
 * the preset sets. FactoryPresetPairs takes the entry's rows from kMainRows and kScaleRows, walks
 * the parameter set its row names and asks ValueOf for each value. ValueOf looks in the shared
 * values, the alert sets, the colour tables and last in the rows. NaN stands for a value that is
 * not given and keeps the parameter out of the list. The tables are compile-time constants and
 * nothing is applied here, so no call depends on an earlier one.
 */
#include "meter/FactoryPresetTable.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "meter/ParamIds.h"
#include "meter/ParameterTable.h"

namespace {

// ---- The three parameter sets ----

struct IndexRange {
  // Both ends are parameter indices and both belong to the range; a single parameter is written
  // with the same index twice, as kIL_Min_Level in the short set.
  int first, last;
};

// Adds up the ranges at compile time to size the array that Expand fills: {5, 7} counts 3 and {9,
// 9} counts 1. Ranges that overlap would be counted, and listed, twice.
template <std::size_t N>
constexpr int CountOf(const IndexRange (&ranges)[N]) {
  int n = 0;
  for (const IndexRange& r : ranges) n += r.last - r.first + 1;
  return n;
}

// Writes the ranges out one after the other: {5, 7} and {9, 9} become 5, 6, 7, 9. Count has to
// come from CountOf over the same ranges. A smaller one would index past the array, which does not
// compile in a constant; a larger one would leave zeros at the end, to be read as parameter 0.
template <int Count, std::size_t N>
constexpr std::array<int, Count> Expand(const IndexRange (&ranges)[N]) {
  std::array<int, Count> out{};
  int k = 0;
  for (const IndexRange& r : ranges)
    for (int i = r.first; i <= r.last; ++i) out[static_cast<std::size_t>(k++)] = i;
  return out;
}

// The gaps between the ranges matter: the rows of this set hold "-" or kNo for the channel
// calculation mode, both IL gates and both kOverVal values. A range widened over one of them would
// bring in a parameter that ValueOf answers with NaN.
constexpr IndexRange kFullRanges[] = {
    {kUnitMode, kGate_mode},
    {kSL_IntWindow, kTruePeak_mode},
    {kIL_Min_Mode, kDialog_Min_Period},
    {kMaxVal_lm, kColor_MeterSplit5_lmc},
    {kMaxVal_pk, kColor_MeterSplit5_pkc},
    {kColor_BG_Readoutc, kColor_BG_Readoutc},
    {kColor_BG_ILc, kColor_Text_Peakc},
};
// Of the alerts this set names four levels, each as a range of one, and no mode or period, so its
// entries say nothing about whether an alert is on. It is also the set whose rows fill in
// kPxR_Target and kSL_Target.
constexpr IndexRange kShortRanges[] = {
    {kLMChannelCalcMode, kTruePeak_mode},
    {kIL_Min_Level, kIL_Min_Level},
    {kSL_Min_Level, kSL_Min_Level},
    {kIL_Max_Level, kIL_Max_Level},
    {kSL_Max_Level, kSL_Max_Level},
    {kOverVal_lm, kColor_MeterSplit5_pkc},
    {kPxR_Target, kSL_Target},
};
// The alerts and colours of the full set, together with the five parameters for which the full
// rows have no value: 115 against 110. Entries 42 and 43 use it.
constexpr IndexRange kExtendedRanges[] = {
    {kLMChannelCalcMode, kTruePeak_mode},
    {kIL_Min_Mode, kDialog_Min_Period},
    {kOverVal_lm, kColor_MeterSplit5_lmc},
    {kOverVal_pk, kColor_MeterSplit5_pkc},
    {kColor_BG_Readoutc, kColor_BG_Readoutc},
    {kColor_BG_ILc, kColor_Text_Peakc},
};

constexpr auto kFullSet = Expand<CountOf(kFullRanges)>(kFullRanges);
constexpr auto kShortSet = Expand<CountOf(kShortRanges)>(kShortRanges);
constexpr auto kExtendedSet = Expand<CountOf(kExtendedRanges)>(kExtendedRanges);
// The ranges depend on the order of the parameter indices, so a parameter inserted inside one
// would silently join the set; this check stops the build instead. After an intended change the
// number is corrected here and the new parameter needs a value in ValueOf.
static_assert(kFullSet.size() == 110 && kShortSet.size() == 51 && kExtendedSet.size() == 115);

// ---- Named tables ----

// "Not listed" in a row: the parameter keeps its current value (never looked up for a
// parameter of the row's set).
constexpr double kNo = std::numeric_limits<double>::quiet_NaN();

// The loudness meter's colours: peak LED, then the five split colours.
using MeterColors = std::array<int, 6>;
// ScaleRow::colorSet counts from 1, so set 8 is element 7. The six colours follow the index order
// of the parameters from kColor_MeterPeakLED_lmc on, as ValueOf picks them by the distance from
// that parameter. In each set the first split colour repeats the peak LED's.
constexpr MeterColors kLoudnessMeterColorSets[] = {
    {0xFF382D, 0xFF382D, 0xB6C0C5, 0x5F85A7, 0x386B95, 0x205079},  // 1
    {0xFF382D, 0xFF382D, 0xD87836, 0xBEA74D, 0x538632, 0x538632},  // 2
    {0xFF382D, 0xFF382D, 0xD87836, 0xBEA74D, 0x538632, 0x2A4717},  // 3
    {0xFF382D, 0xFF382D, 0xE6C44A, 0x159B45, 0x159B45, 0x159B45},  // 4
    {0xFF382D, 0xFF382D, 0xDDE1B6, 0xEB8739, 0xE6C44A, 0x095623},  // 5
    {0xFF382D, 0xFF382D, 0xE6C44A, 0x095623, 0x095623, 0x095623},  // 6
    {0x80FFFF, 0x80FFFF, 0x00FF00, 0x00FF00, 0x006FBF, 0x006FBF},  // 7
    {0xA0DCFF, 0xA0DCFF, 0x006FBF, 0x006FBF, 0x006FBF, 0x006FBF},  // 8
};
// The peak meter's colours of every entry but one ("K-Meter Mastering"), which gives its
// peak meter its loudness meter's colours.
constexpr MeterColors kPeakMeterColors = {0xFF382D, 0xFF382D, 0x919898,
                                          0x808689, 0x505358, 0x2B2C30};
// An entry number counted from 1, compared with the n that FactoryPresetPairs was given and not
// with a row index. Adding or removing an entry before it means changing this number too.
constexpr int kEntryWithLoudnessPeakColors = 29;

// Readout palettes: the readout panel's background, then each readout's background, label,
// inner background and text colour.
struct ReadoutPalette {
  // One palette serves all readouts alike: background, label, inner and text repeat for each of
  // them, while panel goes to kColor_BG_Readoutc alone.
  int panel, background, label, inner, text;
};
// The first two are indices into kReadoutPalettes and must follow its order. The -1 marks a row
// without a palette, which ValueOf tells apart by testing for >= 0.
enum { kGreyReadouts, kBlueReadouts, kNoReadouts = -1 };
constexpr ReadoutPalette kReadoutPalettes[] = {
    {0x232323, 0x434343, 0xA7A8AC, 0x1E1E1E, 0xD7D7D7},  // grey
    {0x30353A, 0x070809, 0xEFE8A7, 0x070809, 0x07DAF8},  // blue
};

// Alert sets: mode and level of the fifteen alerts in parameter order (IL Min, IL Dial Min,
// SL Min, ML Min, IL Max, IL Dial Max, SL Max, ML Max, TP Max, Peak Max, LRA Min, LRADial Min,
// PLR Min, PSR Min, Dialog Min); every period is "Instant".
struct AlertSetting {
  // A display text of the alert's mode parameter, turned into a value by EnumValue. A text that
  // the parameter does not have would give NaN and leave the mode out of the preset.
  const char* mode;
  double level;
};
using AlertSet = std::array<AlertSetting, 15>;
enum { kEbuAlerts, kNetflixAlerts, kDialogAlerts, kNoAlerts = -1 };
// The order here is not that of EAlert: position 4 is IL Max, while EAlert value 4 is kAlertSLMin.
// An alert that is "Off" still gives its level, so the preset sets that as well.
constexpr AlertSet kAlertSets[] = {
    {{{"Auto", -24.0}, {"Auto", -19.0}, {"Auto", -26.0}, {"Auto", -24.0}, {"Auto", -22.0},
      {"Auto", -17.0}, {"Auto", -20.0}, {"Auto", -12.0}, {"Auto", -1.0}, {"Auto", -1.0},
      {"Auto", 10.0}, {"Off", 15.0}, {"Off", 15.0}, {"Off", 15.0}, {"Off", 15.0}}},
    {{{"Off", -29.0}, {"Auto", -29.0}, {"Off", -30.0}, {"Off", -33.0}, {"Off", -25.0},
      {"Auto", -25.0}, {"Off", -24.0}, {"Off", -21.0}, {"Auto", -2.0}, {"Auto", -2.0},
      {"Off", 15.0}, {"Off", 15.0}, {"Off", 15.0}, {"Off", 15.0}, {"Auto", 15.0}}},
    {{{"Off", -25.0}, {"Off", -25.0}, {"Off", -26.0}, {"Off", -24.0}, {"Off", -23.0},
      {"Auto", -23.0}, {"Auto", -20.0}, {"Off", -12.0}, {"Auto", -2.0}, {"Auto", -2.0},
      {"Off", 15.0}, {"Auto", 5.0}, {"Off", 15.0}, {"Off", 15.0}, {"Auto", 25.0}}},
};
// Given straight as a value, without the text lookup the modes go through.
constexpr double kAlertPeriod = 0.0;

// Values every entry gives alike.
struct CommonValue {
  int param;
  double value;
};
// The peak scale is spread over two places: splits 2 and 4 and the minimum are here, the maximum
// and splits 1 and 3 in ScaleRow. Together they fall from top to bottom in every entry, for entry
// 29 as 3.0, -0.2, -6.0, -12.0, -30.0, -60.0. A change here has to fit between the row values of
// all entries.
constexpr CommonValue kCommonValues[] = {
    {kWFilterLCFreq, 300.0}, {kWFilterHCFreq, 16000.0},   {kMeterSplit_pk_Val2, -6.0},
    {kMeterSplit_pk_Val4, -30.0}, {kMinVal_pk, -60.0},
};
struct CommonText {
  int param;
  const char* text;
};
// Held as texts, so the values follow the option order in the parameter table. The comparison is
// exact, letter case included.
constexpr CommonText kCommonTexts[] = {
    {kWFilterLCSlope, "12 dB/Oct"}, {kWFilterHCSlope, "12 dB/Oct"},
    {kTruePeak_mode, "True Peak"},  {kScaleLabelMode_pk, "Std"},
};

// ---- The entries ----

using Set = FactoryPresetSet;
constexpr Set kFull = Set::kFull, kShort = Set::kShort, kExt = Set::kExtended;

// Names, sets and the main settings; enumerated settings by their display texts, "-" and kNo
// for a setting the entry does not list.
struct MainRow {
  const char* name;
  Set set;
  const char* calcMode;
  const char* unit;
  // refOffset is what sets entries 1 and 2 apart: both have the unit "LU" and the target -23.0,
  // but one has an offset of 0.0 and the other of -23.0. The target is therefore written as an
  // absolute level in both.
  double refOffset, target, peakLimit;
  const char* gate;
  // The two windows are in milliseconds: the dialogue entries named 3s and 10s hold 3000.0 and
  // 10000.0 in slWindow.
  double absGate, relGate, slWindow, mlWindow;
  const char* weighting;
  const char* rangeMode;
  double pxrTarget, slTarget;
  // An index into kAlertSets, or -1. With an index the alert levels come from that set and the
  // four in ScaleRow are passed over, so changing only the scale row of entry 1 would not move its
  // alerts. With -1 the four levels of the scale row are used.
  int alerts;    // alert set of the full and extended sets
  int readouts;  // readout palette of the full and extended sets
};

// clang-format off
constexpr MainRow kMainRows[kNumFactoryPresets] = {
  {"EBU R128 LUFS +27",    kFull,  "-",        "LU",   0.0, -23.0, -1.0, "G10",  kNo,    kNo,   3000.0, 400.0, "Leq(K)", "LRA", kNo, kNo,  kEbuAlerts, kGreyReadouts},
  {"EBU R128 LU +27",      kFull,  "-",        "LU", -23.0, -23.0, -1.0, "G10",  kNo,    kNo,   3000.0, 400.0, "Leq(K)", "LRA", kNo, kNo,  kEbuAlerts, kGreyReadouts},
  {"EBU R128 LUFS +18",    kFull,  "-",        "LU",   0.0, -23.0, -1.0, "G10",  kNo,    kNo,   3000.0, 400.0, "Leq(K)", "LRA", kNo, kNo,  kEbuAlerts, kGreyReadouts},
  {"EBU R128 LU +18",      kFull,  "-",        "LU", -23.0, -23.0, -1.0, "G10",  kNo,    kNo,   3000.0, 400.0, "Leq(K)", "LRA", kNo, kNo,  kEbuAlerts, kGreyReadouts},
  {"EBU R128 LUFS +9",     kFull,  "-",        "LU",   0.0, -23.0, -1.0, "G10",  kNo,    kNo,   3000.0, 400.0, "Leq(K)", "LRA", kNo, kNo,  kEbuAlerts, kGreyReadouts},
  {"EBU R128 LU +9",       kFull,  "-",        "LU", -23.0, -23.0, -1.0, "G10",  kNo,    kNo,   3000.0, 400.0, "Leq(K)", "LRA", kNo, kNo,  kEbuAlerts, kGreyReadouts},
  {"ATSC A 85 LKFS",       kShort, "Sum",      "LK",   0.0, -24.0, -2.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"ATSC A 85 LK",         kShort, "Sum",      "LK", -24.0, -24.0, -2.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"AGCOM 219 9 CSP LUFS", kShort, "Sum",      "LU",   0.0, -24.0, -2.0, "G8",   -70.0,  -8.0,  3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"AGCOM 219 9 CSP LU",   kShort, "Sum",      "LU", -24.0, -24.0, -2.0, "G8",   -70.0,  -8.0,  3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"TASA Leq(m) 85dB",     kShort, "Sum",      "dB", -108.0, -23.0, -2.0, "Off", -144.0, -144.0, 3000.0, 200.0, "Leq(M)", "LRA", 15.0, -23.0, kNoAlerts, kNoReadouts},
  {"TASA Leq(m) 82dB",     kShort, "Sum",      "dB", -108.0, -26.0, -2.0, "Off", -144.0, -144.0, 3000.0, 200.0, "Leq(M)", "LRA", 15.0, -26.0, kNoAlerts, kNoReadouts},
  {"ITU-R BS1864 LK",      kShort, "Sum",      "LK", -24.0, -24.0, -2.0, "Off",  -144.0, -144.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"ITU-R BS1770 LKFS",    kShort, "Sum",      "LK",   0.0, -24.0, -2.0, "Off",  -144.0, -144.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"ITU-R BS1770-2 LKFS",  kShort, "Sum",      "LK",   0.0, -24.0, -2.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"ITU-R BS1770-3 LKFS",  kShort, "Sum",      "LK",   0.0, -24.0, -2.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"ITU-R BS1770-4 LKFS",  kShort, "Sum",      "LK",   0.0, -24.0, -2.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"ARIB TR-B32 LKFS",     kShort, "Sum",      "LK",   0.0, -24.0, -1.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"ARIB TR-B32 LK",       kShort, "Sum",      "LK", -24.0, -24.0, -1.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"OP-59 LKFS",           kShort, "Sum",      "LK",   0.0, -24.0, -2.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"OP-59 LK",             kShort, "Sum",      "LK", -24.0, -24.0, -2.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"NBC 30s (SL)",         kShort, "Sum",      "LU",   0.0, -23.0, -1.0, "G10",  -70.0,  -10.0, 30000.0, 400.0, "Leq(K)", "LRA", 15.0, -23.0, kNoAlerts, kNoReadouts},
  {"K-12 (dBFS)",          kShort, "Avg +3dB", "dB",   0.0, -12.0, -0.0, "Off",  -144.0, -144.0, 3000.0, 600.0, "Off",    "PSR", 12.0, -12.0, kNoAlerts, kNoReadouts},
  {"K-12 (dB)",            kShort, "Avg +3dB", "dB", -12.0, -12.0, -0.0, "Off",  -144.0, -144.0, 3000.0, 600.0, "Off",    "PSR", 12.0, -12.0, kNoAlerts, kNoReadouts},
  {"K-14 (dBFS)",          kShort, "Avg +3dB", "dB",   0.0, -14.0, -0.0, "Off",  -144.0, -144.0, 3000.0, 600.0, "Off",    "PSR", 14.0, -14.0, kNoAlerts, kNoReadouts},
  {"K-14 (dB)",            kShort, "Avg +3dB", "dB", -14.0, -14.0, -0.0, "Off",  -144.0, -144.0, 3000.0, 600.0, "Off",    "PSR", 14.0, -14.0, kNoAlerts, kNoReadouts},
  {"K-20 (dBFS)",          kShort, "Avg +3dB", "dB",   0.0, -20.0, -0.0, "Off",  -144.0, -144.0, 3000.0, 600.0, "Off",    "PSR", 15.0, -20.0, kNoAlerts, kNoReadouts},
  {"K-20 (dB)",            kShort, "Avg +3dB", "dB", -20.0, -20.0, -0.0, "Off",  -144.0, -144.0, 3000.0, 600.0, "Off",    "PSR", 15.0, -20.0, kNoAlerts, kNoReadouts},
  {"K-Meter Mastering",    kShort, "Avg +3dB", "dB",   0.0, -12.0, -0.2, "Off",  -70.0,  -10.0, 3000.0, 600.0, "Off",    "PSR", 12.0, -12.0, kNoAlerts, kNoReadouts},
  {"Console Game",         kShort, "Sum",      "LU",   0.0, -23.0, -1.0, "Off",  -70.0,  -10.0, 3000.0, 400.0, "Off",    "PSR", 15.0, -23.0, kNoAlerts, kNoReadouts},
  {"Handheld Game",        kShort, "Sum",      "LU",   0.0, -18.0, -1.0, "Off",  -70.0,  -10.0, 3000.0, 400.0, "Off",    "PSR", 15.0, -18.0, kNoAlerts, kNoReadouts},
  {"Podcast",              kShort, "Sum",      "LU",   0.0, -18.0, -1.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "PSR", 15.0, -18.0, kNoAlerts, kNoReadouts},
  {"YouTube",              kShort, "Sum",      "LK",   0.0, -14.0, -1.0, "G10",  -144.0, -144.0, 3000.0, 600.0, "Leq(K)", "PSR", 12.0, -15.0, kNoAlerts, kNoReadouts},
  {"iTunes",               kShort, "Sum",      "LK",   0.0, -16.0, -1.0, "G10",  -144.0, -144.0, 3000.0, 600.0, "Leq(K)", "PSR", 15.0, -18.0, kNoAlerts, kNoReadouts},
  {"Spotify",              kShort, "Sum",      "LK",   0.0, -14.0, -1.0, "G10",  -144.0, -144.0, 3000.0, 600.0, "Leq(K)", "PSR", 13.0, -16.0, kNoAlerts, kNoReadouts},
  {"Spotify Loud",         kShort, "Sum",      "LK",   0.0, -11.0, -2.0, "G10",  -144.0, -144.0, 3000.0, 600.0, "Leq(K)", "PSR", 13.0, -13.0, kNoAlerts, kNoReadouts},
  {"Tidal",                kShort, "Sum",      "LK",   0.0, -14.0, -1.0, "G10",  -144.0, -144.0, 3000.0, 600.0, "Leq(K)", "PSR", 13.0, -16.0, kNoAlerts, kNoReadouts},
  {"Replay Gain",          kShort, "Sum",      "LK",   0.0, -14.0, -1.0, "G10",  -144.0, -144.0, 3000.0, 600.0, "Leq(K)", "PSR", 13.0, -14.0, kNoAlerts, kNoReadouts},
  {"Pandora",              kShort, "Sum",      "LK",   0.0, -16.0, -1.0, "G10",  -144.0, -144.0, 3000.0, 600.0, "Leq(K)", "PSR", 15.0, -16.0, kNoAlerts, kNoReadouts},
  {"Netflix 2017 LKFS",    kShort, "Sum",      "LK",   0.0, -24.0, -2.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "PSR", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"Netflix 2017 LK",      kShort, "Sum",      "LK", -20.0, -24.0, -2.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "PSR", 15.0, -24.0, kNoAlerts, kNoReadouts},
  {"Netflix 2019 LKFS",    kExt,   "Sum",      "LK",   0.0, -27.0, -2.0, "Dial", -144.0, -144.0, 3000.0, 400.0, "Leq(K)", "LRA", kNo, kNo,  kNetflixAlerts, kBlueReadouts},
  {"Netflix 2019 LK",      kExt,   "Sum",      "LK", -27.0, -27.0, -2.0, "Dial", -144.0, -144.0, 3000.0, 400.0, "Leq(K)", "LRA", kNo, kNo,  kNetflixAlerts, kBlueReadouts},
  {"AES Streaming",        kShort, "Sum",      "LK",   0.0, -16.0, -1.0, "G10",  -70.0,  -10.0, 3000.0, 600.0, "Leq(K)", "LRA", 15.0, -18.0, kNoAlerts, kNoReadouts},
  {"EBU R128 S1 LUFS",     kShort, "Sum",      "LU",   0.0, -23.0, -1.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -23.0, kNoAlerts, kNoReadouts},
  {"EBU R128 S1 LU",       kShort, "Sum",      "LU", -23.0, -23.0, -1.0, "G10",  -70.0,  -10.0, 3000.0, 400.0, "Leq(K)", "LRA", 15.0, -23.0, kNoAlerts, kNoReadouts},
  {"Dialog LKFS 3s",       kFull,  "-",        "LK",   0.0, -24.0, -2.0, "Dial", kNo,    kNo,   3000.0, 400.0, "Leq(K)", "LRA", kNo, kNo,  kDialogAlerts, kBlueReadouts},
  {"Dialog LK 3s",         kFull,  "-",        "LK", -24.0, -24.0, -2.0, "Dial", kNo,    kNo,   3000.0, 400.0, "Leq(K)", "LRA", kNo, kNo,  kDialogAlerts, kBlueReadouts},
  {"Dialog LKFS 10s",      kFull,  "-",        "LK",   0.0, -24.0, -2.0, "Dial", kNo,    kNo,  10000.0, 400.0, "Leq(K)", "LRA", kNo, kNo,  kDialogAlerts, kBlueReadouts},
  {"Dialog LK 10s",        kFull,  "-",        "LK", -24.0, -24.0, -2.0, "Dial", kNo,    kNo,  10000.0, 400.0, "Leq(K)", "LRA", kNo, kNo,  kDialogAlerts, kBlueReadouts},
};

// Meter scales, the loudness meter's colour set (1 to 8) and the four alert levels the short
// set lists (IL Min, SL Min, IL Max, SL Max).
struct ScaleRow {
  // From maxLm down to minLm the levels fall in every row. Entry 1 has its maximum 27 above its
  // target, -23.0 + 27 = 4.0, and its minimum 54 below it, -77.0. Entry 2 holds the same numbers
  // although its refOffset is -23.0, so a scale is written without the offset.
  double overLm, maxLm, split1Lm, split2Lm, split3Lm, split4Lm, minLm;
  const char* scaleLm;
  // Has to be 1 to 8 in every row: ValueOf subtracts 1 and indexes without a check, and does so
  // for each parameter that gets past the alerts, whether it is a colour or not.
  int colorSet;
  double overPk, maxPk, split1Pk, split3Pk;
  double ilMin, slMin, ilMax, slMax;
};

// The partner of kMainRows: the same index is the same entry, so a row is added, moved or taken
// out in both tables. A row missing at the end would be filled with zeros without an error, and
// its colorSet of 0 would index before the first colour set.
constexpr ScaleRow kScaleRows[kNumFactoryPresets] = {
  {kNo,    4.0,  -23.0, -27.0, -36.0, -54.0, -77.0, "EBU",      1, kNo,  3.0, -1.0, -18.0, -24.0, -26.0, -22.0, -20.0},  // 1
  {kNo,    4.0,  -23.0, -27.0, -36.0, -54.0, -77.0, "EBU",      1, kNo,  3.0, -1.0, -18.0, -24.0, -26.0, -22.0, -20.0},  // 2
  {kNo,   -5.0,  -23.0, -27.0, -36.0, -54.0, -59.0, "EBU",      1, kNo,  3.0, -1.0, -18.0, -24.0, -26.0, -22.0, -20.0},  // 3
  {kNo,   -5.0,  -23.0, -27.0, -36.0, -54.0, -59.0, "EBU",      1, kNo,  3.0, -1.0, -18.0, -24.0, -26.0, -22.0, -20.0},  // 4
  {kNo,  -14.0,  -23.0, -27.0, -33.0, -39.0, -41.0, "EBU",      1, kNo,  3.0, -1.0, -18.0, -24.0, -26.0, -22.0, -20.0},  // 5
  {kNo,  -14.0,  -23.0, -27.0, -33.0, -39.0, -41.0, "EBU",      1, kNo,  3.0, -1.0, -18.0, -24.0, -26.0, -22.0, -20.0},  // 6
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 7
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 8
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 9
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 10
  {-23.0, -13.0, -23.0, -29.0, -35.0, -41.0, -48.0, "Std",      2, -2.0, 3.0, -2.0, -18.0, -24.0, -25.0, -22.0, -21.0},  // 11
  {-26.0, -13.0, -26.0, -32.0, -38.0, -44.0, -48.0, "Std",      2, -2.0, 3.0, -2.0, -18.0, -27.0, -28.0, -25.0, -24.0},  // 12
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 13
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 14
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 15
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 16
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 17
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   3, -1.0, 3.0, -1.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 18
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   3, -1.0, 3.0, -1.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 19
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 20
  {-21.0, -14.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -25.0, -27.0, -23.0, -21.0},  // 21
  {-20.0,  -5.0, -23.0, -26.0, -29.0, -45.0, -59.0, "BS1770",   1, -1.0, 3.0, -1.0, -18.0, -24.0, -26.0, -22.0, -20.0},  // 22
  {-8.0,    0.0,  -8.0, -12.0, -35.8, -35.9, -36.0, "K-System", 4,  0.0, 6.0,  0.0, -18.0, -16.0, -16.0,  -8.0,  -8.0},  // 23
  {-8.0,    0.0,  -8.0, -12.0, -35.8, -35.9, -36.0, "K-System", 4,  0.0, 6.0,  0.0, -18.0, -16.0, -16.0,  -8.0,  -8.0},  // 24
  {-10.0,   0.0, -10.0, -14.0, -37.8, -37.9, -38.0, "K-System", 4,  0.0, 6.0,  0.0, -18.0, -18.0, -18.0, -10.0, -10.0},  // 25
  {-10.0,   0.0, -10.0, -14.0, -37.8, -37.9, -38.0, "K-System", 4,  0.0, 6.0,  0.0, -18.0, -18.0, -18.0, -10.0, -10.0},  // 26
  {-16.0,   0.0, -16.0, -20.0, -43.8, -43.9, -44.0, "K-System", 4,  0.0, 6.0,  0.0, -18.0, -24.0, -24.0, -16.0, -16.0},  // 27
  {-16.0,   0.0, -16.0, -20.0, -43.8, -43.9, -44.0, "K-System", 4,  0.0, 6.0,  0.0, -18.0, -24.0, -24.0, -16.0, -16.0},  // 28
  {-8.0,    0.0,  -8.0, -12.0, -16.0, -20.0, -36.0, "K-System", 5, -0.2, 3.0, -0.2, -12.0, -15.0, -15.0,  -9.0,  -9.0},  // 29
  {-20.0, -14.0, -23.0, -26.0, -29.0, -45.0, -59.0, "Std",      1, -1.0, 3.0, -1.0, -18.0, -24.0, -26.0, -22.0, -20.0},  // 30
  {-15.0, -14.0, -18.0, -21.0, -24.0, -45.0, -59.0, "Std",      1, -1.0, 3.0, -1.0, -18.0, -19.0, -21.0, -17.0, -15.0},  // 31
  {-15.0, -14.0, -18.0, -21.0, -24.0, -45.0, -59.0, "Std",      1, -1.0, 3.0, -1.0, -18.0, -19.0, -21.0, -17.0, -15.0},  // 32
  {-13.0,   0.0, -13.0, -15.0, -17.0, -35.9, -36.0, "Std",      6, -1.0, 6.0, -1.0, -18.0, -17.0, -20.0, -13.0,  -9.0},  // 33
  {-16.0,   0.0, -16.0, -18.0, -20.0, -35.9, -36.0, "Std",      6, -1.0, 6.0, -1.0, -18.0, -20.0, -24.0, -16.0, -12.0},  // 34
  {-14.0,   0.0, -14.0, -16.0, -18.0, -35.9, -36.0, "Std",      6, -1.0, 6.0, -1.0, -18.0, -18.0, -20.0, -14.0, -12.0},  // 35
  {-11.0,   0.0, -11.0, -13.0, -15.0, -35.9, -36.0, "Std",      6, -2.0, 6.0, -2.0, -18.0, -15.0, -19.0, -11.0,  -6.0},  // 36
  {-14.0,   0.0, -14.0, -16.0, -18.0, -35.9, -36.0, "Std",      6, -1.0, 6.0, -1.0, -18.0, -18.0, -22.0, -14.0, -10.0},  // 37
  {-14.0,   0.0, -14.0, -17.0, -35.8, -35.9, -36.0, "Std",      6, -1.0, 6.0, -1.0, -18.0, -17.0, -20.0, -11.0,  -8.0},  // 38
  {-16.0,   0.0, -16.0, -19.0, -35.8, -35.9, -36.0, "Std",      6, -1.0, 6.0, -1.0, -18.0, -19.0, -22.0, -13.0, -10.0},  // 39
  {-21.0, -15.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -26.0, -27.0, -22.0, -21.0},  // 40
  {-21.0, -15.0, -24.0, -27.0, -30.0, -33.0, -45.0, "BS1770",   1, -2.0, 3.0, -2.0, -18.0, -26.0, -27.0, -22.0, -21.0},  // 41
  {-21.0,  -5.0, -25.0, -27.0, -29.0, -58.9, -59.0, "BS1770",   7, -2.0, 3.0, -2.0, -18.0, -29.0, -30.0, -25.0, -24.0},  // 42
  {-21.0,  -5.0, -25.0, -27.0, -29.0, -58.9, -59.0, "BS1770",   7, -2.0, 3.0, -2.0, -18.0, -29.0, -30.0, -25.0, -24.0},  // 43
  {-16.0,   0.0, -16.0, -18.0, -20.0, -35.9, -36.0, "Std",      6, -1.0, 6.0, -1.0, -18.0, -20.0, -22.0, -16.0, -14.0},  // 44
  {-18.0,   4.0, -23.0, -28.0, -36.0, -54.0, -77.0, "EBU",      1, -1.0, 3.0, -1.0, -18.0, -24.0, -28.0, -22.0, -18.0},  // 45
  {-18.0,   4.0, -23.0, -28.0, -36.0, -54.0, -77.0, "EBU",      1, -1.0, 3.0, -1.0, -18.0, -24.0, -28.0, -22.0, -18.0},  // 46
  {kNo,  -15.0,  -24.0, -47.7, -47.8, -47.9, -48.0, "BS1770",   8, kNo,  3.0, -2.0, -18.0, -25.0, -26.0, -23.0, -20.0},  // 47
  {kNo,  -15.0,  -24.0, -47.7, -47.8, -47.9, -48.0, "BS1770",   8, kNo,  3.0, -2.0, -18.0, -25.0, -26.0, -23.0, -20.0},  // 48
  {kNo,  -15.0,  -24.0, -47.7, -47.8, -47.9, -48.0, "BS1770",   8, kNo,  3.0, -2.0, -18.0, -25.0, -26.0, -23.0, -20.0},  // 49
  {kNo,  -15.0,  -24.0, -47.7, -47.8, -47.9, -48.0, "BS1770",   8, kNo,  3.0, -2.0, -18.0, -25.0, -26.0, -23.0, -20.0},  // 50
};
// clang-format on

// ---- From the rows to values ----

// The value of an enumerated parameter whose display text is text; NaN when it has none.
double EnumValue(int param, const char* text) {
  // The value is the text's position in the parameter's list: a text found third gives 2. A null
  // spec or text ends the loop before its first pass, so these cases end in NaN just as an
  // unmatched text does. Renaming a display text in the parameter table without changing it here
  // therefore drops the setting from the presets.
  const ParamSpec* def = ParamSpecAt(param);
  for (int v = 0; def && text && v < def->numValueTexts; ++v)
    if (std::strcmp(def->valueTexts[v], text) == 0) return v;
  return kNo;
}

// Parameters of a run of four or six in index order: the index within the run, else -1.
int Within(int param, int first, int count) {
  // With first 100 and count 45, parameter 107 gives 7 and 145 gives -1. For a parameter inside
  // the run the result is 0 or more, which is what the callers test.
  return param >= first && param < first + count ? param - first : -1;
}

// The entry's value of one parameter of its set; NaN when the row gives none.
double ValueOf(int param, const MainRow& main, const ScaleRow& scale, int entry) {
  // The order of the tests decides where two tables hold the same parameter: a common value wins
  // over an alert set, and an alert set over the rows.
  for (const CommonValue& c : kCommonValues)
    if (c.param == param) return c.value;
  for (const CommonText& c : kCommonTexts)
    if (c.param == param) return EnumValue(param, c.text);

  // Fifteen alerts with mode, level and period make the 45. Seven past kIL_Min_Mode is alert 7 / 3
  // = 2, SL Min, and 7 % 3 = 1, its level, -26.0 in the first set. The short set's four alert
  // levels pass here too, but its rows have alerts -1 and go on to the switch.
  if (const int alert = Within(param, kIL_Min_Mode, 45); alert >= 0 && main.alerts >= 0) {
    const AlertSetting& a = kAlertSets[main.alerts][static_cast<std::size_t>(alert / 3)];
    switch (alert % 3) {
      case 0: return EnumValue(param, a.mode);
      case 1: return a.level;
      default: return kAlertPeriod;
    }
  }
  const MeterColors& lmColors = kLoudnessMeterColorSets[scale.colorSet - 1];
  // The colour is an int returned as a double, which holds a 24-bit number exactly.
  if (const int c = Within(param, kColor_MeterPeakLED_lmc, 6); c >= 0) return lmColors[c];
  if (const int c = Within(param, kColor_MeterPeakLED_pkc, 6); c >= 0) {
    // Entry 29 reads its own loudness colours, set 5, a second time here; every other entry gets
    // the fixed peak colours.
    const MeterColors& pkColors =
        entry == kEntryWithLoudnessPeakColors ? lmColors : kPeakMeterColors;
    return pkColors[static_cast<std::size_t>(c)];
  }
  if (main.readouts >= 0) {
    const ReadoutPalette& p = kReadoutPalettes[main.readouts];
    if (param == kColor_BG_Readoutc) return p.panel;
    // Six readouts with four colours each make the 24. Five past kColor_BG_ILc gives 5 % 4 = 1, a
    // label colour, here the second readout's. Which readout it is does not matter, as the palette
    // is shared, but the order in perReadout must match the parameter order.
    if (const int c = Within(param, kColor_BG_ILc, 24); c >= 0) {
      const int perReadout[] = {p.background, p.label, p.inner, p.text};
      return perReadout[c % 4];
    }
  }

  // What is left comes from the entry's rows, numbers as they stand and texts through EnumValue. A
  // parameter added to a set needs a case here or a place in one of the tables above; otherwise
  // the default answers NaN and the preset leaves it out.
  switch (param) {
    case kLMChannelCalcMode: return EnumValue(param, main.calcMode);
    case kUnitMode: return EnumValue(param, main.unit);
    case kRefOffset: return main.refOffset;
    case kLoudness_Target: return main.target;
    case kPeak_Limit: return main.peakLimit;
    case kGate_mode: return EnumValue(param, main.gate);
    case kIL_AbsGate: return main.absGate;
    case kIL_RelGate: return main.relGate;
    case kSL_IntWindow: return main.slWindow;
    case kML_IntWindow: return main.mlWindow;
    case kWFilterMode: return EnumValue(param, main.weighting);
    case kLRange_mode: return EnumValue(param, main.rangeMode);
    case kPxR_Target: return main.pxrTarget;
    case kSL_Target: return main.slTarget;
    case kIL_Min_Level: return scale.ilMin;
    case kSL_Min_Level: return scale.slMin;
    case kIL_Max_Level: return scale.ilMax;
    case kSL_Max_Level: return scale.slMax;
    case kOverVal_lm: return scale.overLm;
    case kMaxVal_lm: return scale.maxLm;
    case kMeterSplit_lm_Val1: return scale.split1Lm;
    case kMeterSplit_lm_Val2: return scale.split2Lm;
    case kMeterSplit_lm_Val3: return scale.split3Lm;
    case kMeterSplit_lm_Val4: return scale.split4Lm;
    case kMinVal_lm: return scale.minLm;
    case kScaleLabelMode_lm: return EnumValue(param, scale.scaleLm);
    case kOverVal_pk: return scale.overPk;
    case kMaxVal_pk: return scale.maxPk;
    case kMeterSplit_pk_Val1: return scale.split1Pk;
    case kMeterSplit_pk_Val3: return scale.split3Pk;
    default: return kNo;
  }
}

// Entry numbers count from 1 and table rows from 0. Each function below makes this test before it
// uses n - 1, so 0, negative numbers and numbers past the end never reach a table.
bool IsEntry(int n) { return n >= 1 && n <= kNumFactoryPresets; }

}  // namespace

// The span points at a constant array above and stays valid as long as the program runs, so the
// caller owns nothing. A value other than the short or the extended set gives the full set.
std::span<const int> FactoryPresetSetParams(FactoryPresetSet set) {
  switch (set) {
    case FactoryPresetSet::kShort: return kShortSet;
    case FactoryPresetSet::kExtended: return kExtendedSet;
    default: return kFullSet;
  }
}

// The name is a constant text that the caller does not free. A number that is no entry gives null,
// which has to be tested before the result is used as a string.
const char* FactoryPresetName(int n) {
  return IsEntry(n) ? kMainRows[n - 1].name : nullptr;
}

FactoryPresetSet FactoryPresetSetOf(int n) {
  // A number that is no entry gives kFull, just as a real full entry does, so the result cannot
  // serve as a check of the number.
  return IsEntry(n) ? kMainRows[n - 1].set : FactoryPresetSet::kFull;
}

// The pairs come in the order of the set's ranges, each with a plain value: for entry 1, -23.0 for
// kLoudness_Target, and for kUnitMode the position of "LU" among its texts. A number that is no
// entry returns an empty list.
std::vector<IParamValue> FactoryPresetPairs(int n) {
  std::vector<IParamValue> pairs;
  if (!IsEntry(n)) return pairs;
  const MainRow& main = kMainRows[n - 1];
  const ScaleRow& scale = kScaleRows[n - 1];
  const std::span<const int> params = FactoryPresetSetParams(main.set);
  // Room for the whole set at once, since each parameter adds at most one pair.
  pairs.reserve(params.size());
  for (int param : params) {
    // A missing value is NaN, which is unequal even to itself, so it has to be found with
    // std::isnan; a comparison with kNo would never match.
    const double v = ValueOf(param, main, scale, n);
    // A value the row does not give is left to the current value (the tests make sure every
    // row gives each parameter of its set).
    if (!std::isnan(v)) pairs.push_back(IParamValue{param, v});
  }
  return pairs;
}
