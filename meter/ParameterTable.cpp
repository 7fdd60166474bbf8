/*
 * Describes the plug-in's parameters in one compile-time table and answers from it what a
 * parameter's row and default are, what a raw value becomes inside its range, and whether the
 * editor owns its setting. Small builders each fill a row for one sort of parameter, and
 * compile-time checks then prove the row order, the number of user settings and the colour texts,
 * which lets the lookups index the table directly. InitParams carries the rows over to the
 * plug-in's parameter objects, and MarkUserSettings flags the ones that belong in presets; both
 * refuse a plug-in whose parameter count differs. The table is constant, so the lookups share no
 * changing state.
 */
#include "meter/ParameterTable.h"

#include <cmath>

#include "dsp/ChannelRouting.h"
#include "framework/plug/IParam.h"
#include "framework/plug/IPlugBase.h"
#include "meter/PackedColor.h"
#include "meter/SettingsKeys.h"

namespace {

// In this and the following arrays a text's position is the value of the parameter, so moving or
// inserting a text changes what a stored number means. Here text i reads 50 + 25 * i percent: the
// default 2 gives 100%, and the last, 10, gives 300%.
constexpr const char* kGuiScaleTexts[] = {"50%",  "75%",  "100%", "125%", "150%", "175%",
                                          "200%", "225%", "250%", "275%", "300%"};
// Shared by the switches that show their state as text. Other switches are plain 0 to 1 integer
// rows without texts.
constexpr const char* kOffOnTexts[] = {"Off", "On"};
// The value is the position, not a duration, and the steps are uneven: the default 2 is "30 s", 3
// is "1 min", and the 18 texts give a range of 0 to 17.
constexpr const char* kTimescaleTexts[] = {
    "10 s",  "15 s",  "30 s",  "1 min", "2 min", "3 min", "4 min", "5 min", "10 min",
    "20 min", "30 min", "1 hr", "2 hr",  "3 hr",  "4 hr",  "5 hr",  "10 hr", "24 hr"};
// "Off" takes position 0 here, so LRA is 4, while in kRangeModeTexts it is 0. The two numberings
// must not be mixed.
constexpr const char* kDistributionTexts[] = {"Off", "IL", "SL", "ML", "LRA", "PLR", "PSR"};
constexpr const char* kCalcModeTexts[] = {"Sum", "Avg", "Avg +3dB"};
constexpr const char* kUnitTexts[] = {"dB", "LU", "LK"};
constexpr const char* kGateTexts[] = {"Off", "G8", "G10", "Dial"};
// MeasureFrames hands this position to RoutingWeightsRow as a plain number, so the order here has
// to agree with the one used there.
constexpr const char* kWeightingTexts[] = {"Off",    "Leq(K)", "Leq(A)",   "Leq(B)",
                                           "Leq(C)", "Leq(M)", "Leq(A)+3", "Custom"};
constexpr const char* kSlopeTexts[] = {"12 dB/Oct", "24 dB/Oct"};
constexpr const char* kRangeModeTexts[] = {"LRA", "PLR", "PSR"};
// Position 1 has to stay "True Peak": the snapshot's truePeakMode takes 1 as true peak and
// anything else as sample peak.
constexpr const char* kPeakModeTexts[] = {"Peak", "True Peak"};
// The same order as the snapshot's timerMode: elapsed, time code, time of day.
constexpr const char* kTimerTexts[] = {"Elapsed", "TimeCode", "System"};
// RestartAlert casts this position straight into the alert record's mMode, so the order is tied to
// the modes the record understands. The TP and Peak alerts start at 2, "Auto", the other alerts at
// 0, "Off".
constexpr const char* kAlertModeTexts[] = {"Off", "On", "Auto"};
// The peak scale below has the first three of these texts at the same positions; value 3 exists
// for the loudness scale only.
constexpr const char* kLmScaleTexts[] = {"Std", "EBU", "BS1770", "K-System"};
constexpr const char* kPkScaleTexts[] = {"Std", "EBU", "BS1770"};
// ExportSettingsNow passes this choice and the separator on as numbers. The comma is 1 here but 0
// among the separators.
constexpr const char* kDecimalTexts[] = {"Dot (.)", "Comma (,)"};
constexpr const char* kSeparatorTexts[] = {"Comma (,)", "Semi. (;)"};

// The common base of the row builders. It leaves value texts, colour and special text empty and
// the output flag false; a builder that needs one of them sets it on the returned copy.
constexpr ParamSpec Row(int index, const char* indexName, const char* name, int kind, double def,
                        double lo, double hi, double step, const char* label, bool user) {
  // The initialiser is positional, so a member added to ParamSpec or moved there needs the same
  // change here.
  return ParamSpec{index, indexName, name, kind,    def,     lo,    hi,   step,
                   label, nullptr,   nullptr, 0, nullptr, 0.0, user, false};
}

// An integer row with no label and no value texts; a 0 to 1 range makes it a switch. It is not a
// user setting unless the last argument says so, and a row flagged that way also needs its entry
// among the settings keys.
constexpr ParamSpec IntRow(int index, const char* indexName, const char* name, int def, int lo,
                           int hi, bool user = false) {
  return Row(index, indexName, name, ParamSpec::kInt, def, lo, hi, 1.0, "", user);
}

// Takes the array by reference so that the compiler counts the texts and the range cannot disagree
// with them: the four gate texts give N = 4 and values 0 to 3. The row keeps a pointer to the
// array, which therefore has to live as long as the table.
template <int N>
constexpr ParamSpec EnumRow(int index, const char* indexName, const char* name, int def,
                            const char* const (&texts)[N], bool user = false) {
  ParamSpec r = Row(index, indexName, name, ParamSpec::kEnum, def, 0, N - 1, 1.0, "", user);
  r.valueTexts = texts;
  r.numValueTexts = N;
  return r;
}

// For name lists declared elsewhere and reached by pointer, where the length cannot be deduced.
// The count must not exceed the names present, since InitParams reads texts 0 to count - 1.
constexpr ParamSpec NamedEnumRow(int index, const char* indexName, const char* name, int def,
                                 const char* const* texts, int count) {
  ParamSpec r = Row(index, indexName, name, ParamSpec::kEnum, def, 0, count - 1, 1.0, "", false);
  r.valueTexts = texts;
  r.numValueTexts = count;
  return r;
}

constexpr ParamSpec DoubleRow(int index, const char* indexName, const char* name, double def,
                              double lo, double hi, double step, const char* label,
                              bool user = false) {
  return Row(index, indexName, name, ParamSpec::kDouble, def, lo, hi, step, label, user);
}

// A number with one value that reads as a word, such as -144 shown as "Off" for the gates.
// InitParams converts the special value to int to register its text, so it has to be a whole
// number.
constexpr ParamSpec DoubleTextRow(int index, const char* indexName, const char* name, double def,
                                  double lo, double hi, double step, const char* label, bool user,
                                  double specialValue, const char* specialText) {
  ParamSpec r = DoubleRow(index, indexName, name, def, lo, hi, step, label, user);
  r.specialValue = specialValue;
  r.specialText = specialText;
  return r;
}

// A value the plug-in publishes rather than one that is set. The output flag makes IsEditorSetting
// refuse it, and it is not a user setting.
constexpr ParamSpec OutRow(int index, const char* indexName, const char* name, int kind,
                           double def, double lo, double hi, double step, const char* label) {
  ParamSpec r = Row(index, indexName, name, kind, def, lo, hi, step, label, false);
  r.output = true;
  return r;
}

// The colour is stored as an integer from 0 to 0xFFFFFF, the span of three packed bytes. The
// numeric default of 0.0 is only a filler: the real default is the text, which ParamDefaultValue
// turns into the packed number, so defaults of colour rows have to be read through that function.
constexpr ParamSpec ColorRow(int index, const char* indexName, const char* name,
                             const char* color, bool user) {
  ParamSpec r = Row(index, indexName, name, ParamSpec::kInt, 0.0, 0, 0xFFFFFF, 1.0, "", user);
  r.defaultColor = color;
  return r;
}

// Holds the place of an index without a parameter, so that the rows after it keep their positions.
// The kind kNone makes InitParams leave the parameter alone and IsEditorSetting answer false.
constexpr ParamSpec UnusedRow(int index, const char* indexName) {
  return Row(index, indexName, "", ParamSpec::kNone, 0.0, 0.0, 1.0, 1.0, "", false);
}

// An alert's three parameters: mode, level, period.
constexpr ParamSpec AlertMode(int index, const char* indexName, const char* name, int def) {
  // RestartAlert finds the level at the mode's index plus 1 and the period at plus 2, so the three
  // rows of an alert must stay next to each other in this order.
  return EnumRow(index, indexName, name, def, kAlertModeTexts, true);
}
// The lower end differs by alert: -144 for levels in dBFS, 0 for the range alerts in LU and the
// dialogue alert in percent. The upper end is 144 for all of them.
constexpr ParamSpec AlertLevel(int index, const char* indexName, const char* name, double def,
                               double lo, const char* label) {
  return DoubleRow(index, indexName, name, def, lo, 144.0, 0.1, label, true);
}
constexpr ParamSpec AlertPeriod(int index, const char* indexName, const char* name) {
  // From 0 to 60 seconds; 0 is both the default and the special value, so a new alert shows
  // "Instant".
  return DoubleTextRow(index, indexName, name, 0.0, 0.0, 60.0, 1.0, "s", true, 0.0, "Instant");
}

constexpr ParamSpec MeterLevel(int index, const char* indexName, const char* name, double def,
                               bool user) {
  return DoubleRow(index, indexName, name, def, -144.0, 144.0, 0.1, "dBFS", user);
}

// Expands to two arguments, the enumerator and its own spelling as a string, so that a row's index
// and index name cannot drift apart. It is undefined again right after the table.
#define KV_ID(id) id, #id

}  // namespace

// One row per parameter, in the order of the index enumeration. Besides the lookups, other code
// relies on neighbouring indices: ExportSettingsNow reads the CSV column switches as kCSVExport_IL
// + i, RestartAlert steps from an alert's mode to its level and period, and kEditorSettingRuns
// names whole stretches. A new parameter placed inside such a stretch becomes part of it. A
// surplus row does not compile, and a row left out shifts those after it, which RowsInIndexOrder
// refuses.
constexpr ParamSpec kParameterTable[kNumParams] = {
    // Editor, transport and pre-gain.
    EnumRow(KV_ID(kGUIScale), "GUI Scale", 2, kGuiScaleTexts),
    IntRow(KV_ID(kGUILayout), "GUI Layout", 1, 0, 1),
    EnumRow(KV_ID(kToggleTooltips), "Toggle Tooltips", 1, kOffOnTexts),
    IntRow(KV_ID(kSync), "Sync", 0, 0, 1),
    IntRow(KV_ID(kPlay), "Play", 1, 0, 1),
    IntRow(KV_ID(kWriteAutomationData), "WriteAutomationData", 0, 0, 1),
    DoubleRow(KV_ID(kPreGain), "PreGain", 0.0, -60.0, 60.0, 0.1, "dB"),
    IntRow(KV_ID(kDisplayMode), "DisplayMode", 0, 0, 1),
    IntRow(KV_ID(kSetup), "Setup", 0, 0, 1),
    IntRow(KV_ID(kSetupPage), "SetupPage", 0, 0, 6),

    // Published measurements.
    OutRow(KV_ID(kOut_IL), "OUT:IL", ParamSpec::kDouble, -144.0, -144.0, 144.0, 0.1, "LU"),
    OutRow(KV_ID(kOut_SL), "OUT:SL", ParamSpec::kDouble, -144.0, -144.0, 144.0, 0.1, "LU"),
    OutRow(KV_ID(kOut_ML), "OUT:ML", ParamSpec::kDouble, -144.0, -144.0, 144.0, 0.1, "LU"),
    OutRow(KV_ID(kOut_LRA), "OUT:LRA", ParamSpec::kDouble, 0.0, -144.0, 144.0, 0.1, "LU"),
    OutRow(KV_ID(kOut_PLR), "OUT:PLR", ParamSpec::kDouble, 0.0, -144.0, 144.0, 0.1, "LU"),
    OutRow(KV_ID(kOut_PSR), "OUT:PSR", ParamSpec::kDouble, 0.0, -144.0, 144.0, 0.1, "LU"),
    OutRow(KV_ID(kOut_PeakTP), "OUT:Peak/TP", ParamSpec::kDouble, -144.0, -144.0, 144.0, 0.1,
           "dBFS"),
    OutRow(KV_ID(kOut_DialogPercentage), "OUT:Dialog Percentage", ParamSpec::kDouble, 0.0, 0.0,
           100.0, 1.0, "%"),
    OutRow(KV_ID(kOut_DialogPresence), "OUT:Dialog Presence", ParamSpec::kInt, 0, 0, 1, 1.0, ""),
    OutRow(KV_ID(kOut_SL_Max), "OUT:SL Max", ParamSpec::kDouble, -144.0, -144.0, 144.0, 0.1, "LU"),
    OutRow(KV_ID(kOut_ML_Max), "OUT:ML Max", ParamSpec::kDouble, -144.0, -144.0, 144.0, 0.1, "LU"),
    OutRow(KV_ID(kOut_LRA_Low), "OUT:LRA Low", ParamSpec::kDouble, -144.0, -144.0, 144.0, 0.1,
           "LU"),
    OutRow(KV_ID(kOut_LRA_High), "OUT:LRA High", ParamSpec::kDouble, -144.0, -144.0, 144.0, 0.1,
           "LU"),
    OutRow(KV_ID(kOut_PeakTP_Max), "OUT:Peak/TP Max", ParamSpec::kDouble, -144.0, -144.0, 144.0,
           0.1, "dBFS"),
    OutRow(KV_ID(kOut_IL_Max_Alert), "OUT:IL Max Alert", ParamSpec::kInt, 0, 0, 1, 1.0, ""),
    OutRow(KV_ID(kOut_SL_Max_Alert), "OUT:SL Max Alert", ParamSpec::kInt, 0, 0, 1, 1.0, ""),
    OutRow(KV_ID(kOut_ML_Max_Alert), "OUT:ML Max Alert", ParamSpec::kInt, 0, 0, 1, 1.0, ""),
    OutRow(KV_ID(kOut_PeakTP_Max_Alert), "OUT:Peak/TP Max Alert", ParamSpec::kInt, 0, 0, 1, 1.0,
           ""),

    // History graph.
    EnumRow(KV_ID(kGraph_Timescale), "Graph Timescale", 2, kTimescaleTexts),
    IntRow(KV_ID(kGraph_Scroll), "Graph Scroll", 1, 0, 1),
    IntRow(KV_ID(kGraph_IL), "Graph IL", 1, 0, 1),
    IntRow(KV_ID(kGraph_SL), "Graph SL", 1, 0, 1),
    IntRow(KV_ID(kGraph_ML), "Graph ML", 1, 0, 1),
    IntRow(KV_ID(kGraph_LRA), "Graph LRA", 0, 0, 1),
    IntRow(KV_ID(kGraph_AlertLM), "Graph Alert LM", 0, 0, 1),
    IntRow(KV_ID(kGraph_AlertPeak), "Graph Alert Peak", 0, 0, 1),
    IntRow(KV_ID(kGraph_LoudnessTarget), "Graph Loudness Target", 0, 0, 1),
    IntRow(KV_ID(kGraph_AlertRange), "Graph Alert Range", 0, 0, 1),
    IntRow(KV_ID(kGraph_DialogPresence), "Graph Dialog Presence", 0, 0, 1),
    IntRow(KV_ID(kGraph_Store), "Graph Store", 1, 0, 1),
    EnumRow(KV_ID(kDistribution_mode), "Distribution Display Mode", 2, kDistributionTexts),
    IntRow(KV_ID(kGraph_PLR), "Graph PLR", 0, 0, 1),
    IntRow(KV_ID(kGraph_PSR), "Graph PSR", 0, 0, 1),

    // Measurement set-up.
    NamedEnumRow(KV_ID(kChannelConfig), "Channel Config", 0, ChannelConfigNames,
                 kNumChannelConfigs),
    NamedEnumRow(KV_ID(kChannelRouting), "Channel Routing", 1, RoutingNames, kNumRoutings),
    EnumRow(KV_ID(kLMChannelCalcMode), "LM Channel Calc Mode", 2, kCalcModeTexts),
    EnumRow(KV_ID(kUnitMode), "LM Unit Mode", 0, kUnitTexts, true),
    DoubleRow(KV_ID(kRefOffset), "Reference Offset", 0.0, -120.0, 120.0, 0.1, "dBFS", true),
    DoubleRow(KV_ID(kLoudness_Target), "IL Target Level", -18.0, -144.0, 144.0, 0.1, "dBFS", true),
    DoubleRow(KV_ID(kPeak_Limit), "Max Peak Target Level", -1.0, -144.0, 144.0, 0.1, "dBFS", true),
    EnumRow(KV_ID(kGate_mode), "Gating mode", 0, kGateTexts, true),
    DoubleTextRow(KV_ID(kIL_AbsGate), "IL Abs. Gate", -144.0, -144.0, 144.0, 0.1, "dBFS", false,
                  -144.0, "Off"),
    DoubleTextRow(KV_ID(kIL_RelGate), "IL Rel. Gate", -144.0, -144.0, 144.0, 0.1, "dB", false,
                  -144.0, "Off"),
    DoubleRow(KV_ID(kSL_IntWindow), "SL Integration Time", 3000.0, 10.0, 60000.0, 1.0, "ms", true),
    DoubleRow(KV_ID(kML_IntWindow), "ML Integration Time", 600.0, 10.0, 60000.0, 1.0, "ms", true),
    EnumRow(KV_ID(kWFilterMode), "WFilter Mode", 0, kWeightingTexts, true),
    DoubleRow(KV_ID(kWFilterLCFreq), "Custom WFilter LC Freq", 300.0, 10.0, 22000.0, 1.0, "Hz",
              true),
    EnumRow(KV_ID(kWFilterLCSlope), "Custom WFilter LC Slope", 0, kSlopeTexts, true),
    DoubleRow(KV_ID(kWFilterHCFreq), "Custom WFilter HC Freq", 16000.0, 10.0, 22000.0, 1.0, "Hz",
              true),
    EnumRow(KV_ID(kWFilterHCSlope), "Custom WFilter HC Slope", 0, kSlopeTexts, true),
    EnumRow(KV_ID(kLRange_mode), "Loudness Range Mode", 2, kRangeModeTexts, true),
    EnumRow(KV_ID(kTruePeak_mode), "Peak Mode", 0, kPeakModeTexts, true),
    EnumRow(KV_ID(kTimer_mode), "Timer Mode", 0, kTimerTexts),

    // Alerts, in index order (Min alerts of IL, IL Dial, SL, ML, then the Max alerts).
    AlertMode(KV_ID(kIL_Min_Mode), "IL Min Mode", 0),
    AlertLevel(KV_ID(kIL_Min_Level), "IL Min Level", -19.0, -144.0, "dBFS"),
    AlertPeriod(KV_ID(kIL_Min_Period), "IL Min Period"),
    AlertMode(KV_ID(kILDial_Min_Mode), "IL Dial Min Mode", 0),
    AlertLevel(KV_ID(kILDial_Min_Level), "IL Dial Min Level", -19.0, -144.0, "dBFS"),
    AlertPeriod(KV_ID(kILDial_Min_Period), "IL Dial Min Period"),
    AlertMode(KV_ID(kSL_Min_Mode), "SL Min Mode", 0),
    AlertLevel(KV_ID(kSL_Min_Level), "SL Min Level", -21.0, -144.0, "dBFS"),
    AlertPeriod(KV_ID(kSL_Min_Period), "SL Min Period"),
    AlertMode(KV_ID(kML_Min_Mode), "ML Min Mode", 0),
    AlertLevel(KV_ID(kML_Min_Level), "ML Min Level", -24.0, -144.0, "dBFS"),
    AlertPeriod(KV_ID(kML_Min_Period), "ML Min Period"),
    AlertMode(KV_ID(kIL_Max_Mode), "IL Max Mode", 0),
    AlertLevel(KV_ID(kIL_Max_Level), "IL Max Level", -17.0, -144.0, "dBFS"),
    AlertPeriod(KV_ID(kIL_Max_Period), "IL Max Period"),
    AlertMode(KV_ID(kILDial_Max_Mode), "IL Dial Max Mode", 0),
    AlertLevel(KV_ID(kILDial_Max_Level), "IL Dial Max Level", -17.0, -144.0, "dBFS"),
    AlertPeriod(KV_ID(kILDial_Max_Period), "IL Dial Max Period"),
    AlertMode(KV_ID(kSL_Max_Mode), "SL Max Mode", 0),
    AlertLevel(KV_ID(kSL_Max_Level), "SL Max Level", -15.0, -144.0, "dBFS"),
    AlertPeriod(KV_ID(kSL_Max_Period), "SL Max Period"),
    AlertMode(KV_ID(kML_Max_Mode), "ML Max Mode", 0),
    AlertLevel(KV_ID(kML_Max_Level), "ML Max Level", -12.0, -144.0, "dBFS"),
    AlertPeriod(KV_ID(kML_Max_Period), "ML Max Period"),
    AlertMode(KV_ID(kTP_Max_Mode), "TP Max Mode", 2),
    AlertLevel(KV_ID(kTP_Max_Level), "TP Max Level", -1.0, -144.0, "dBFS"),
    AlertPeriod(KV_ID(kTP_Max_Period), "TP Max Period"),
    AlertMode(KV_ID(kPeak_Max_Mode), "Peak Max Mode", 2),
    AlertLevel(KV_ID(kPeak_Max_Level), "Peak Max Level", -1.0, -144.0, "dBFS"),
    AlertPeriod(KV_ID(kPeak_Max_Period), "Peak Max Period"),
    AlertMode(KV_ID(kLRA_Min_Mode), "LRA Min Mode", 0),
    AlertLevel(KV_ID(kLRA_Min_Level), "LRA Min Level", 15.0, 0.0, "LU"),
    AlertPeriod(KV_ID(kLRA_Min_Period), "LRA Min Period"),
    AlertMode(KV_ID(kLRADial_Min_Mode), "LRADial Min Mode", 0),
    AlertLevel(KV_ID(kLRADial_Min_Level), "LRADial Min Level", 15.0, 0.0, "LU"),
    AlertPeriod(KV_ID(kLRADial_Min_Period), "LRADial Min Period"),
    AlertMode(KV_ID(kPLR_Min_Mode), "PLR Min Mode", 0),
    AlertLevel(KV_ID(kPLR_Min_Level), "PLR Min Level", 15.0, 0.0, "LU"),
    AlertPeriod(KV_ID(kPLR_Min_Period), "PLR Min Period"),
    AlertMode(KV_ID(kPSR_Min_Mode), "PSR Min Mode", 0),
    AlertLevel(KV_ID(kPSR_Min_Level), "PSR Min Level", 15.0, 0.0, "LU"),
    AlertPeriod(KV_ID(kPSR_Min_Period), "PSR Min Period"),
    AlertMode(KV_ID(kDialog_Min_Mode), "Dialog Min Mode", 0),
    AlertLevel(KV_ID(kDialog_Min_Level), "Dialog Min Level", 15.0, 0.0, "%"),
    AlertPeriod(KV_ID(kDialog_Min_Period), "Dialog Min Period"),

    // Loudness meter scale.
    MeterLevel(KV_ID(kOverVal_lm), "LM Over Level", 0.0, false),
    MeterLevel(KV_ID(kMaxVal_lm), "LM Max Level", 0.0, true),
    MeterLevel(KV_ID(kMeterSplit_lm_Val1), "LM Split1 Level", -9.0, true),
    MeterLevel(KV_ID(kMeterSplit_lm_Val2), "LM Split2 Level", -18.0, true),
    MeterLevel(KV_ID(kMeterSplit_lm_Val3), "LM Split3 Level", -24.0, true),
    MeterLevel(KV_ID(kMeterSplit_lm_Val4), "LM Split4 Level", -30.0, true),
    MeterLevel(KV_ID(kMinVal_lm), "LM Min Level", -36.0, true),
    EnumRow(KV_ID(kScaleLabelMode_lm), "LM Scale", 0, kLmScaleTexts, true),
    ColorRow(KV_ID(kColor_MeterPeakLED_lmc), "LMC1", "#FF382D", true),
    ColorRow(KV_ID(kColor_MeterSplit1_lmc), "LMC2", "#FF382D", true),
    ColorRow(KV_ID(kColor_MeterSplit2_lmc), "LMC3", "#B6C0C5", true),
    ColorRow(KV_ID(kColor_MeterSplit3_lmc), "LMC4", "#5F85A7", true),
    ColorRow(KV_ID(kColor_MeterSplit4_lmc), "LMC5", "#386B95", true),
    ColorRow(KV_ID(kColor_MeterSplit5_lmc), "LMC6", "#205079", true),

    // Peak meter scale.
    MeterLevel(KV_ID(kOverVal_pk), "Peak Over Level", 0.0, false),
    MeterLevel(KV_ID(kMaxVal_pk), "Peak MMax Level", 6.0, true),
    MeterLevel(KV_ID(kMeterSplit_pk_Val1), "Peak Split1 Level", 0.0, true),
    MeterLevel(KV_ID(kMeterSplit_pk_Val2), "Peak Split2 Level", -6.0, true),
    MeterLevel(KV_ID(kMeterSplit_pk_Val3), "Peak Split3 Level", -18.0, true),
    MeterLevel(KV_ID(kMeterSplit_pk_Val4), "Peak Split4 Level", -30.0, true),
    MeterLevel(KV_ID(kMinVal_pk), "Peak Min Level", -60.0, true),
    EnumRow(KV_ID(kScaleLabelMode_pk), "Peak Scale", 0, kPkScaleTexts, true),
    ColorRow(KV_ID(kColor_MeterPeakLED_pkc), "PKC1", "#FF382D", true),
    ColorRow(KV_ID(kColor_MeterSplit1_pkc), "PKC2", "#FF382D", true),
    ColorRow(KV_ID(kColor_MeterSplit2_pkc), "PKC3", "#919898", true),
    ColorRow(KV_ID(kColor_MeterSplit3_pkc), "PKC4", "#808689", true),
    ColorRow(KV_ID(kColor_MeterSplit4_pkc), "PKC5", "#505358", true),
    ColorRow(KV_ID(kColor_MeterSplit5_pkc), "PKC6", "#2B2C30", true),

    // Readout colours: three panel colours, then per readout background, label, inner
    // background and text.
    ColorRow(KV_ID(kColor_RVC11), "RVC11", "#141516", false),
    ColorRow(KV_ID(kColor_BG_Readoutc), "RVC12", "#232323", true),
    ColorRow(KV_ID(kColor_RVC13), "RVC13", "#1E1E1E", false),
    ColorRow(KV_ID(kColor_BG_ILc), "RVC21", "#434343", true),
    ColorRow(KV_ID(kColor_Label_ILc), "RVC22", "#A7A8AC", true),
    ColorRow(KV_ID(kColor_BGI_ILc), "RVC23", "#1E1E1E", true),
    ColorRow(KV_ID(kColor_Text_ILc), "RVC24", "#D7D7D7", true),
    ColorRow(KV_ID(kColor_BG_SLc), "RVC31", "#434343", true),
    ColorRow(KV_ID(kColor_Label_SLc), "RVC32", "#A7A8AC", true),
    ColorRow(KV_ID(kColor_BGI_SLc), "RVC33", "#1E1E1E", true),
    ColorRow(KV_ID(kColor_Text_SLc), "RVC34", "#D7D7D7", true),
    ColorRow(KV_ID(kColor_BG_MLc), "RVC41", "#434343", true),
    ColorRow(KV_ID(kColor_Label_MLc), "RVC42", "#A7A8AC", true),
    ColorRow(KV_ID(kColor_BGI_MLc), "RVC43", "#1E1E1E", true),
    ColorRow(KV_ID(kColor_Text_MLc), "RVC44", "#D7D7D7", true),
    ColorRow(KV_ID(kColor_BG_Timec), "RVC51", "#434343", true),
    ColorRow(KV_ID(kColor_Label_Timec), "RVC52", "#A7A8AC", true),
    ColorRow(KV_ID(kColor_BGI_Timec), "RVC53", "#1E1E1E", true),
    ColorRow(KV_ID(kColor_Text_Timec), "RVC54", "#D7D7D7", true),
    ColorRow(KV_ID(kColor_BG_Rangec), "RVC61", "#434343", true),
    ColorRow(KV_ID(kColor_Label_Rangec), "RVC62", "#A7A8AC", true),
    ColorRow(KV_ID(kColor_BGI_Rangec), "RVC63", "#1E1E1E", true),
    ColorRow(KV_ID(kColor_Text_Rangec), "RVC64", "#D7D7D7", true),
    ColorRow(KV_ID(kColor_BG_Peakc), "RVC71", "#434343", true),
    ColorRow(KV_ID(kColor_Label_Peakc), "RVC72", "#A7A8AC", true),
    ColorRow(KV_ID(kColor_BGI_Peakc), "RVC73", "#1E1E1E", true),
    ColorRow(KV_ID(kColor_Text_Peakc), "RVC74", "#D7D7D7", true),

    // Export.
    EnumRow(KV_ID(kExport_DecimalFormat), "Export Decimal Format", 0, kDecimalTexts),
    EnumRow(KV_ID(kExport_CSVSeparator), "Export CSV Data Separator", 0, kSeparatorTexts),
    EnumRow(KV_ID(kAutoExportLogCSV), "AutoExportLogCSV", 0, kOffOnTexts),
    IntRow(KV_ID(kCSVExport_IL), "CSV Export IL", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_SL), "CSV Export SL", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_ML), "CSV Export ML", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_LRA), "CSV Export LRA", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_PxR), "CSV Export PxR", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_TP), "CSV Export TP", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_PK), "CSV Export PK", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_SLMAX), "CSV Export SLMAX", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_MLMAX), "CSV Export MLMAX", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_LRALOW), "CSV Export LRALOW", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_LRAHIG), "CSV Export LRAHIG", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_TPMAX), "CSV Export TPMAX", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_PKMAX), "CSV Export PKMAX", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_AlertLM), "CSV Export AlertLM", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_AlertLRA), "CSV Export AlertLRA", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_TPOVER), "CSV Export TPOVER", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_PKOVER), "CSV Export PKOVER", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_MARKED), "CSV Export MARKED", 1, 0, 1),
    IntRow(KV_ID(kCSVExport_DIALPRESENT), "CSV Export DIALPRESENT", 1, 0, 1),

    // The rest.
    UnusedRow(KV_ID(kUnused185)),
    UnusedRow(KV_ID(kUnused186)),
    IntRow(KV_ID(kTrigger), "Trigger", 0, 0, 1),
    DoubleRow(KV_ID(kPxR_Target), "PxR Target Level", 0.0, 0.0, 1.0, 0.1, "dB"),
    DoubleRow(KV_ID(kSL_Target), "SL Target Level", 0.0, 0.0, 1.0, 0.1, "dBFS"),
    EnumRow(KV_ID(kEnableLimiter), "Enable Limiter", 0, kOffOnTexts),
};

#undef KV_ID

namespace {

// ParamSpecAt uses the parameter index as the array position, which holds only if each row sits at
// its own index. With the kSync and kPlay rows swapped, for example, position 3 would carry index
// 4, the check would return false and the build would stop.
constexpr bool RowsInIndexOrder() {
  for (int i = 0; i < kNumParams; ++i) {
    if (kParameterTable[i].index != i) return false;
  }
  return true;
}
static_assert(RowsInIndexOrder(), "every row must sit at its own index");

constexpr int CountUserSettings() {
  int n = 0;
  for (const ParamSpec& p : kParameterTable) n += p.userSetting ? 1 : 0;
  return n;
}
// Ties the user flags in the table to the list of settings keys: flagging one more row without
// adding its key stops the build. Only the numbers are compared, so when the flag moves from one
// parameter to another, the key row has to move with it.
static_assert(CountUserSettings() == kNumSettingsKeys);

// PackedColorOfText answers 0 for a text it cannot read, so a mistyped default would quietly turn
// black. Checking the texts here makes it a build error instead. Rows without a colour text are
// passed over.
constexpr bool ColorDefaultsWellFormed() {
  for (const ParamSpec& p : kParameterTable) {
    if (p.defaultColor != nullptr && !kvmeter::IsColorText(p.defaultColor)) return false;
  }
  return true;
}
static_assert(ColorDefaultsWellFormed(), "every colour default must read \"#RRGGBB\"");

// Brings a value into the row's range, both ends included; infinities end up at the nearer end.
double ClampToRange(const ParamSpec& p, double v) {
  // NaN has to be caught first: both comparisons below are false for it, so it would be returned
  // unchanged and then converted to int by ParamIntFromValue, which is undefined. It becomes the
  // parameter's default instead.
  if (std::isnan(v)) return ParamDefaultValue(p.index);
  if (v < p.minValue) return p.minValue;
  if (v > p.maxValue) return p.maxValue;
  return v;
}

// The runs of parameters whose settings are the editor's, first to last.
struct IndexRun {
  // Both ends belong to the run, and first must not lie after last, or the run matches nothing.
  int first;
  int last;
};
// clang-format off
constexpr IndexRun kEditorSettingRuns[] = {
    {kGUIScale,        kToggleTooltips},
    {kDisplayMode,     kSetupPage},
    {kGraph_Timescale, kGraph_PSR},
    {kOverVal_lm,      kColor_MeterSplit5_lmc},
    {kOverVal_pk,      kColor_MeterSplit5_pkc},
    {kColor_RVC11,     kColor_Text_Peakc},
};
// clang-format on

}  // namespace

// Looks the index up in the runs after turning away indices out of range, unused places and
// published outputs. kGUIScale to kToggleTooltips, 0 to 2, belong to the editor; kSync at 3 lies
// between the first two runs and does not. A parameter outside the runs counts as not the
// editor's, so a new editor setting needs a run that covers it.
bool IsEditorSetting(int index) {
  const ParamSpec* p = ParamSpecAt(index);
  if (!p || p->kind == ParamSpec::kNone || p->output) return false;
  for (const IndexRun& run : kEditorSettingRuns) {
    if (index >= run.first && index <= run.last) return true;
  }
  return false;
}

// Null for an index outside the table, which callers have to test before reading the row.
// Otherwise the pointer leads into the constant table and stays valid while the program runs.
const ParamSpec* ParamSpecAt(int index) {
  return index >= 0 && index < kNumParams ? &kParameterTable[index] : nullptr;
}

// The one place that knows a colour's default comes from its text: "#1E1E1E" gives 30 * 65536 + 30
// * 256 + 30 = 1973790. An index outside the table gives 0.0, the same answer as a parameter whose
// default is zero.
double ParamDefaultValue(int index) {
  const ParamSpec* p = ParamSpecAt(index);
  if (!p) return 0.0;
  return p->IsColor() ? kvmeter::PackedColorOfText(p->defaultColor) : p->defaultValue;
}

// Clamps first, then drops the fraction towards zero rather than rounding: for the graph time
// scale, 0 to 17, the value 4.7 gives 4 and 99 gives 17. An unknown index gives 0.
int ParamIntFromValue(int index, double value) {
  const ParamSpec* p = ParamSpecAt(index);
  if (!p) return 0;
  // Every range lies within int, so the clamped value converts without overflow.
  return static_cast<int>(ClampToRange(*p, value));
}

double ParamDoubleFromValue(int index, double value) {
  const ParamSpec* p = ParamSpecAt(index);
  return p ? ClampToRange(*p, value) : 0.0;
}

// Sets up the plug-in's parameters from the table, by kind. The count is compared before anything
// is touched, so on false no parameter has been changed, and on a match each row's index has its
// parameter object.
bool InitParams(IPlugBase& plug) {
  if (plug.NParams() != kNumParams) return false;
  for (const ParamSpec& p : kParameterTable) {
    IParam* param = plug.GetParam(p.index);
    switch (p.kind) {
      case ParamSpec::kEnum:
        param->SetupEnum(p.name, static_cast<int>(p.defaultValue), p.numValueTexts, p.label, "");
        // Each text is registered under its position, so the gating mode shows "Off" for 0 and
        // "Dial" for 3.
        for (int v = 0; v < p.numValueTexts; ++v) param->AddDisplayText(v, p.valueTexts[v]);
        break;
      case ParamSpec::kInt:
        // Colour rows are integers too and keep 0.0 in defaultValue, so the default is fetched
        // through ParamDefaultValue; taken straight from the row, those colours would start black.
        param->SetupInt(p.name, static_cast<int>(ParamDefaultValue(p.index)),
                        static_cast<int>(p.minValue), static_cast<int>(p.maxValue), p.label, "");
        break;
      case ParamSpec::kDouble:
        param->SetupDouble(p.name, p.defaultValue, p.minValue, p.maxValue, p.step, p.label, "",
                           1.0);
        // The text is registered under a whole number; the special values in the table, -144 and
        // 0, convert exactly.
        if (p.specialText) param->AddDisplayText(static_cast<int>(p.specialValue), p.specialText);
        break;
      default:
        break;  // the unused parameters keep their constructed state
    }
  }
  return true;
}

// Decides by the settings keys, not by the rows' user flags, which parameters count as part of a
// preset. Returns false without changing a flag when the plug-in has another number of parameters.
bool MarkUserSettings(IPlugBase& plug) {
  if (plug.NParams() != kNumParams) return false;
  // Clearing the flag on all parameters first makes the result depend on the key table alone,
  // whatever the flags were before, so a repeated call ends in the same state.
  for (int i = 0; i < kNumParams; ++i) plug.GetParam(i)->mInPreset = false;
  for (const SettingsKeyRow& row : SettingsKeyTable) plug.GetParam(row.paramIdx)->mInPreset = true;
  return true;
}
