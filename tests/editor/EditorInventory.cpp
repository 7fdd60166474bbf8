// The inventory of the editor's 389 controls, section by section in build order, one row per
// control as the layout tables give it.
#include "tests/editor/EditorInventory.h"

namespace inventory {

namespace {

// These constants are class names held as strings, so the compiler does not notice when a control
// class is renamed; the text here has to be changed by hand. The rows with this class give only a
// top left corner, through At, and leave the size to kFrame.
constexpr const char* kBitmapExt = "IBitmapControlExt";
// Used for the "OUT:" boxes 2 to 19, which all sit at the same rectangle in the top left corner,
// and for the window lengths and filter frequencies on the Main page.
constexpr const char* kValueBox = "IParameterButton_SVG1";
// Used for levels, periods, gains and scale limits. On the set-up pages it has style 42 just like
// kValueBox, so the style does not tell the two apart; only the class name does.
constexpr const char* kStepped = "IParameterButton_SVG1Stepped";
// The switches drawn from a bitmap strip: their rows use At for the position and kStyleNone, in
// contrast to kSwitch.
constexpr const char* kSwitchExt = "ISwitchControl_Ext";
// Rows with this class state their full size. Control 27 is the odd one, with an empty rectangle
// and kStyleNone; it still takes a number and must stay in the list.
constexpr const char* kSwitch = "ISwitchControl_SVG1";
// Serves both fixed captions and changing readouts. The rows hold no wording; for the set-up pages
// it is found in kPageTexts by control number, so 141 reads "Gate Mode" above menu 142.
constexpr const char* kText = "ITextControl_SVG1";
// Panels can share a rectangle: 44 and 45 differ only in style (92 and 105). A position therefore
// does not identify a control, but its number does.
constexpr const char* kPanel = "IBitmapControl_SVG1";
// Follows directly after a readout text and repeats its rectangle, as 58 does for 57. If a readout
// is moved, both rows have to change, or the click lands beside the number.
constexpr const char* kClickArea = "IControlClick";
// Momentary buttons, tied to a command instead of a parameter and drawn with a numbered style.
constexpr const char* kPush = "IBitmapControlClickNew_SVG1";
// Bars are 354 high from y = 64, while the scales beside them run from 96 to 402: 32 less at the
// top and 16 less at the bottom. Clicking a bar has its own reset command; bars 100 and 101 share
// theirs with click areas 60 and 62.
constexpr const char* kMeter = "IMeterControl";
// A scale is wider than the bars it belongs to and encloses them horizontally: 99 spans x 368 to
// 500 around bars 100 to 102.
constexpr const char* kScale = "IMeterScaleControl";
// Style 44 goes with the graph view and 45 with the set-up pages. The info, GUI size and preset
// menus in the header have classes of their own.
constexpr const char* kMenu = "IMyPopupMenu_SVG1";
// For loading and saving colour sets. The matching "default" buttons, 253, 256 and 307, are kPush
// and sit next to these in the same size.
constexpr const char* kFileSvg = "IFileSelectorControl_SVG";
// Has no numbered style. Captions of pickers are listed in kPageTexts under the picker's own
// number, not under that of a neighbouring text control.
constexpr const char* kPicker = "IColorPicker1";

// clang-format off
constexpr Rect At(int x, int y) { return {x, y, kFrame, 0}; }
// Shared by the panels of all seven set-up pages, which lie on top of each other. It ends at y =
// 56 + 316 = 372, exactly where the tab strip begins, so a change of height must move control 138
// as well.
constexpr Rect kPage = {320, 56, 492, 316};

// ---- Background image, "OUT:" value boxes, logo, info and GUI-scale menus, tool bar ----
constexpr Item kHeader[] = {
    N(1, kBitmapExt, At(0, 0), kStyleNone),
    P(2, kValueBox, {0, 0, 64, 24}, kOut_IL, 42),
    P(3, kValueBox, {0, 0, 64, 24}, kOut_SL, 42),
    P(4, kValueBox, {0, 0, 64, 24}, kOut_ML, 42),
    P(5, kValueBox, {0, 0, 64, 24}, kOut_LRA, 42),
    P(6, kValueBox, {0, 0, 64, 24}, kOut_PLR, 42),
    P(7, kValueBox, {0, 0, 64, 24}, kOut_PSR, 42),
    P(8, kValueBox, {0, 0, 64, 24}, kOut_PeakTP, 42),
    P(9, kValueBox, {0, 0, 64, 24}, kOut_DialogPercentage, 42),
    P(10, kValueBox, {0, 0, 64, 24}, kOut_DialogPresence, 42),
    P(11, kValueBox, {0, 0, 64, 24}, kOut_SL_Max, 42),
    P(12, kValueBox, {0, 0, 64, 24}, kOut_ML_Max, 42),
    P(13, kValueBox, {0, 0, 64, 24}, kOut_LRA_Low, 42),
    P(14, kValueBox, {0, 0, 64, 24}, kOut_LRA_High, 42),
    P(15, kValueBox, {0, 0, 64, 24}, kOut_PeakTP_Max, 42),
    P(16, kValueBox, {0, 0, 64, 24}, kOut_IL_Max_Alert, 42),
    P(17, kValueBox, {0, 0, 64, 24}, kOut_SL_Max_Alert, 42),
    P(18, kValueBox, {0, 0, 64, 24}, kOut_ML_Max_Alert, 42),
    P(19, kValueBox, {0, 0, 64, 24}, kOut_PeakTP_Max_Alert, 42),
    N(20, kBitmapExt, At(0, 0), kStyleNone),
    N(21, "IMyHelpMenuExt", {0, 16, 120, 32}, kStyleNone, "Info menu"),
    P(22, "IMyPopupMenuGUIScale_SVG1", {98, 15, 50, 19}, kGUIScale, 0, "GUI resize"),
    P(23, "ISwitchControl_Layout", At(155, 10), kGUILayout, kStyleNone, "Show graph/meters"),
    P(24, kSwitchExt, At(189, 8), kPlay, kStyleNone, "Start/stop metering"),
    C(25, "IBitmapControlClick", At(224, 8), kCmdResetMeasurement, kStyleNone, "Resets measurement"),
    P(26, kSwitchExt, At(259, 8), kSync, kStyleNone, "Sync measurement with DAW start/stop"),
    P(27, kSwitch, {0, 0, 0, 0}, kTrigger, kStyleNone),
    P(28, kSwitchExt, At(309, 10), kWriteAutomationData, kStyleNone, "Enable export of automation data"),
    N(29, kText, {342, 3, 64, 12}, 51),
    P(30, kStepped, {340, 18, 64, 24}, kPreGain, 69, "Adds pre-gain to audio"),
    N(31, kText, {406, 30, 64, 12}, 51),
    P(32, kSwitchExt, At(417, 10), kDisplayMode, kStyleNone, "Toggles graph/meter display"),
    P(33, kSwitchExt, At(450, 10), kSetup, kStyleNone, "Show setup pages"),
    C(34, "IFileSelectorControl_New", At(484, 10), kCmdExportCsv, kStyleNone, "Export measurement to file (.csv)"),
    C(35, "IFileSelectorControl_New", At(518, 10), kCmdExportLog, kStyleNone, "Export measurement summary (.log)"),
    C(36, "IPresetMenu_SVG1_New", {550, 13, 148, 24}, kCmdSaveDefaultPreset, 1, "Preset menu"),
};

// ---- Readout panel ----
constexpr Item kReadouts[] = {
    N(37, kPanel, {6, 54, 292, 316}, 21),
    N(38, kPanel, {16, 64, 134, 92}, 10),
    N(39, kPanel, {16, 166, 134, 92}, 12),
    N(40, kPanel, {16, 268, 134, 92}, 14),
    N(41, kPanel, {154, 64, 134, 92}, 20),
    N(42, kPanel, {154, 166, 134, 92}, 16),
    N(43, kPanel, {154, 268, 134, 92}, 18),
    N(44, kPanel, {24, 88, 120, 42}, 92),
    N(45, kPanel, {24, 88, 120, 42}, 105),
    N(46, kPanel, {24, 190, 120, 42}, 93),
    N(47, kPanel, {24, 292, 120, 42}, 94),
    N(48, kPanel, {162, 88, 120, 42}, 95),
    N(49, kPanel, {162, 190, 120, 42}, 96),
    N(50, kPanel, {162, 292, 120, 42}, 97),
    N(51, kText, {24, 64, 120, 20}, 86),
    N(52, kText, {24, 166, 120, 20}, 87),
    N(53, kText, {24, 268, 120, 20}, 88),
    N(54, kText, {162, 64, 120, 20}, 89),
    N(55, kText, {162, 166, 120, 20}, 90),
    N(56, kText, {162, 268, 120, 20}, 91),
    N(57, kText, {32, 96, 96, 24}, 9),
    C(58, kClickArea, {32, 96, 96, 24}, kCmdResetAlertsIL, kStyleNone,
      "Integrated (Program) Loudness (in Dialog mode: IL Dialog),click to reset alerts"),
    N(59, kText, {32, 198, 96, 24}, 11),
    C(60, kClickArea, {32, 198, 96, 24}, kCmdResetAlertsSL, kStyleNone,
      "Short Term Loudness, Click to reset alerts"),
    N(61, kText, {32, 300, 96, 24}, 13),
    C(62, kClickArea, {32, 300, 96, 24}, kCmdResetAlertsML, kStyleNone,
      "Momentary Loudness, (in Dialog mode: dialog percentage),click to reset alerts"),
    N(63, kText, {168, 97, 104, 24}, 19, "Time format: elapsed/time code/system time"),
    N(64, kText, {168, 198, 96, 24}, 15),
    C(65, kClickArea, {168, 198, 96, 24}, kCmdResetAlertsRange, kStyleNone,
      "LRA/PLR/PSR, (in Dialog mode: LRA Dialog),click to reset alerts"),
    N(66, kText, {168, 300, 96, 24}, 17),
    C(67, kClickArea, {168, 300, 96, 24}, kCmdResetAlertsPeak, kStyleNone,
      "Max. True Peak, click to reset alerts"),
    N(68, kText, {24, 137, 72, 14}, 71, "Integrated Loudness"),
    N(69, kText, {24, 239, 72, 14}, 71, "Max. Short Term Loudness"),
    N(70, kText, {24, 341, 72, 14}, 72, "Max. Momentary Loudness"),
    N(71, kText, {160, 239, 72, 14}, 73, "PSR/PLR, (in Dialog mode: LRA)"),
    N(72, kText, {14, 117, 32, 10}, 75),
    N(73, kText, {14, 219, 32, 10}, 76),
    N(74, kText, {150, 321, 32, 10}, 77),
    N(75, kText, {160, 220, 32, 10}, 78),
    N(76, kText, {245, 220, 32, 10}, 79),
    N(77, kText, {106, 136, 46, 16}, 80),
    N(78, kText, {106, 238, 46, 16}, 81),
    N(79, kText, {106, 340, 46, 16}, 82),
    N(80, kText, {199, 136, 80, 16}, 83),
    N(81, kText, {242, 238, 46, 16}, 84),
    N(82, kText, {242, 340, 46, 16}, 85),
    N(83, kBitmapExt, At(30, 92), kStyleNone),
    N(84, kBitmapExt, At(30, 194), kStyleNone),
    N(85, kBitmapExt, At(30, 296), kStyleNone),
    N(86, kBitmapExt, At(168, 194), kStyleNone),
    N(87, kBitmapExt, At(168, 296), kStyleNone),
};

// ---- Loudness match and limiter ----
constexpr Item kStrip[] = {
    N(88, kText, {7, 376, 30, 12}, 22),
    C(89, kPush, {8, 397, 26, 24}, kCmdMatchIL, 24, "Match IL with loudness target level"),
    C(90, kPush, {41, 397, 26, 24}, kCmdMatchSLMax, 25, "Match SL Max. with loudness target level"),
    C(91, kPush, {74, 397, 26, 24}, kCmdMatchMLMax, 26, "Match ML Max. with loudness target level"),
    P(92, kStepped, {107, 395, 48, 24}, kLoudness_Target, 70, "Loudness target for gain matching"),
    N(93, kText, {156, 407, 30, 12}, 23),
    N(94, kText, {191, 376, 30, 12}, 22),
    P(95, kSwitch, {192, 397, 26, 24}, kEnableLimiter, 27, "Enable Peak/TP Limiter"),
    P(96, kStepped, {222, 395, 48, 24}, kPeak_Limit, 70, "Peak/TP limiter ceiling"),
    N(97, kText, {271, 407, 30, 12}, 108),
};

// ---- Meter view ----
constexpr Item PeakBar(int i) {
  // i runs from 0 to 9, giving controls 104 to 113. The bars are 16 wide at a pitch of 24, so bar
  // 9 covers x 760 to 776 and still lies within scale 103, which ends at 784. An eleventh bar
  // would collide with number 114 of the graph view.
  return C(104 + i, kMeter, {544 + 24 * i, 64, 16, 354}, kCmdResetAlertsPeakMeter, kStyleNone);
}
// This view, the graph view and the set-up pages take up the same part of the editor, so
// overlapping rectangles between these lists are expected. Control 102 sits in line with bars 100
// and 101 but has a different class and no command.
constexpr Item kMeterView[] = {
    N(98, kPanel, {324, 54, 476, 370}, 35),
    N(99, kScale, {368, 96, 132, 306}, kStyleNone),
    C(100, kMeter, {376, 64, 32, 354}, kCmdResetAlertsSL, kStyleNone),
    C(101, kMeter, {416, 64, 32, 354}, kCmdResetAlertsML, kStyleNone),
    N(102, "IDynaMeterControl", {456, 64, 32, 354}, kStyleNone),
    N(103, kScale, {536, 96, 248, 306}, kStyleNone),
    PeakBar(0), PeakBar(1), PeakBar(2), PeakBar(3), PeakBar(4),
    PeakBar(5), PeakBar(6), PeakBar(7), PeakBar(8), PeakBar(9),
};

// ---- Graph view ----
constexpr Item GraphSwitch(int k, int param, int style, const char* tip) {
  // k runs from 0 to 11, giving controls 125 to 136 in one column: switch 11 has its top at 80 +
  // 24 x 11 = 344. The style is passed in because it follows no pattern in k; switches 8 and 9
  // have 61 and 60.
  return P(125 + k, kSwitch, {796, 80 + 24 * k, 32, 22}, param, style, tip);
}
// The tools stand in a row at y = 56, above the panel that starts at 80, and the switches stand
// right of it, from x = 796 where the panel ends at 792. The number order is not the left to right
// order: 118 is the rightmost tool.
constexpr Item kGraphView[] = {
    N(114, kPanel, {324, 80, 468, 344}, 35),
    C(115, "IGraphControl", {360, 94, 432, 328}, kCmdGraphMouseAction, kStyleNone),
    N(116, kText, {332, 56, 36, 20}, 22),
    P(117, kMenu, {356, 56, 44, 20}, kDistribution_mode, 44, "Show loudness distribution"),
    P(118, kMenu, {700, 56, 64, 20}, kGraph_Timescale, 44, "Time scale"),
    N(119, kText, {410, 56, 36, 20}, 22),
    C(120, kPush, {452, 56, 40, 20}, kCmdSetMarker, 62, "Set marker"),
    C(121, kPush, {496, 56, 40, 20}, kCmdClearMarkers, 63, "Clear marker"),
    N(122, kText, {560, 56, 36, 20}, 22),
    C(123, kPush, {608, 56, 40, 20}, kCmdStoreMemory, 65, "Store IL/SL to memory"),
    C(124, kPush, {652, 56, 40, 20}, kCmdClearMemory, 66, "Clear IL/SL memory"),
    GraphSwitch(0, kGraph_IL, 29, "Show IL"),
    GraphSwitch(1, kGraph_SL, 30, "Show SL"),
    GraphSwitch(2, kGraph_ML, 31, "Show ML"),
    GraphSwitch(3, kGraph_LRA, 32, "Show LRA"),
    GraphSwitch(4, kGraph_PLR, 101, "Show PLR"),
    GraphSwitch(5, kGraph_PSR, 102, "Show PSR"),
    GraphSwitch(6, kGraph_AlertLM, 58, "Show LM alerts"),
    GraphSwitch(7, kGraph_AlertPeak, 59, "Show peak alerts"),
    GraphSwitch(8, kGraph_AlertRange, 61, "Show dynamic alerts"),
    GraphSwitch(9, kGraph_LoudnessTarget, 60, "Show loudness target"),
    GraphSwitch(10, kGraph_DialogPresence, 106, "Show dialog percentage (Dialog gate mode)"),
    GraphSwitch(11, kGraph_Store, 67, "Show IL/SL memory"),
    P(137, kSwitchExt, At(796, 400), kGraph_Scroll, kStyleNone, "Run/stop graph"),
};

// ---- Set-up page tabs (each tab its own style set) ----
constexpr Item kTabs[] = {
    P(138, "IRadioButtonsControl7_SVG1", {320, 372, 448, 24}, kSetupPage, kStyleNone),
};

// ---- Main 1 and Main 2 ----
constexpr Item kMain[] = {
    N(139, kPanel, kPage, 34),
    N(140, kText, {344, 76, 50, 15}, 46),
    N(141, kText, {348, 105, 64, 12}, 47),
    P(142, kMenu, {348, 120, 64, 24}, kGate_mode, 45),
    N(143, kText, {428, 105, 64, 12}, 49),
    P(144, kValueBox, {428, 120, 64, 24}, kSL_IntWindow, 42),
    N(145, kText, {508, 105, 64, 12}, 49),
    P(146, kValueBox, {508, 120, 64, 24}, kML_IntWindow, 42),
    N(147, kText, {344, 164, 50, 15}, 46),
    N(148, kText, {348, 193, 64, 12}, 47),
    P(149, kMenu, {348, 208, 64, 24}, kChannelConfig, 45),
    N(150, kText, {428, 193, 64, 12}, 47),
    P(151, kMenu, {428, 208, 64, 24}, kChannelRouting, 45),
    N(152, kText, {508, 193, 64, 12}, 47),
    P(153, kMenu, {508, 208, 64, 24}, kUnitMode, 45),
    N(154, kText, {588, 193, 64, 12}, 47),
    P(155, kStepped, {588, 208, 64, 24}, kRefOffset, 42),
    N(156, kText, {344, 252, 50, 15}, 46),
    N(157, kText, {348, 281, 64, 12}, 47),
    P(158, kMenu, {348, 296, 64, 24}, kWFilterMode, 45),
    N(159, kText, {428, 281, 64, 12}, 47),
    P(160, kValueBox, {428, 296, 64, 24}, kWFilterLCFreq, 42),
    N(161, kText, {508, 281, 64, 12}, 47),
    P(162, kMenu, {508, 296, 64, 24}, kWFilterLCSlope, 45),
    N(163, kText, {588, 281, 64, 12}, 47),
    P(164, kValueBox, {588, 296, 64, 24}, kWFilterHCFreq, 42),
    N(165, kText, {668, 281, 64, 12}, 47),
    P(166, kMenu, {668, 296, 64, 24}, kWFilterHCSlope, 45),
    N(167, kPanel, kPage, 34),
    N(168, kText, {344, 76, 50, 15}, 46),
    N(169, kText, {348, 105, 64, 12}, 47),
    P(170, kMenu, {348, 120, 64, 24}, kLRange_mode, 45),
    N(171, kText, {428, 105, 64, 12}, 47),
    P(172, kMenu, {428, 120, 64, 24}, kTruePeak_mode, 45),
    N(173, kText, {508, 105, 64, 12}, 47),
    P(174, kMenu, {508, 120, 64, 24}, kTimer_mode, 45),
};

// ---- Alerts 1 and Alerts 2 ----
// Row caption at its top; the alert of mode parameter m at group g (352 Min, 592 Max) and row
// top t: menu, level box, period box.
constexpr Item Cap(int n, int top) { return N(n, kText, {324, top, 30, 12}, 48); }
// The three helpers place one alert from a single mode parameter m. Their offsets of 0, 74 and 148
// must match the column headers: with g = 592 the boxes land at 592, 666 and 740, as headers 181
// to 183 do.
constexpr Item Mode(int n, int g, int t, int m) { return P(n, kMenu, {g, t, 64, 24}, m, 45); }
// Relies on the level parameter being declared directly after the mode parameter. Inserting
// another one between them would bind this box to the wrong value without a compile error.
constexpr Item Level(int n, int g, int t, int m) { return P(n, kStepped, {g + 74, t, 64, 24}, m + 1, 42); }
// The period has to be the second parameter after the mode. Its box ends at 592 + 148 + 64 = 804
// in the right group, just inside the page's edge at 812.
constexpr Item Period(int n, int g, int t, int m) { return P(n, kStepped, {g + 148, t, 64, 24}, m + 2, 42); }
// A macro because one function call cannot supply three array elements. It uses up the numbers n
// to n + 2, so KV_ALERT(185, ...) makes 185, 186 and 187 and the next alert starts at 188.
#define KV_ALERT(n, g, t, m) Mode(n, g, t, m), Level((n) + 1, g, t, m), Period((n) + 2, g, t, m)
// Two pages in one list; the second starts with the panel 221. Rows are 36 apart and a one-line
// caption sits 5 below the row's top. A two-line caption takes two numbers, at 1 above and 11
// below it, as 191 and 192 do for the row at 156. TP and Peak have no alert in the Min group, and
// the second page has none in the Max group.
constexpr Item kAlerts[] = {
    N(175, kPanel, kPage, 34),
    N(176, kText, {344, 76, 50, 15}, 46),
    N(177, kText, {584, 76, 50, 15}, 46),
    N(178, kText, {352, 105, 64, 12}, 49),
    N(179, kText, {426, 105, 64, 12}, 49),
    N(180, kText, {500, 105, 64, 12}, 49),
    N(181, kText, {592, 105, 64, 12}, 49),
    N(182, kText, {666, 105, 64, 12}, 49),
    N(183, kText, {740, 105, 64, 12}, 49),
    Cap(184, 125), KV_ALERT(185, 352, 120, kIL_Min_Mode), KV_ALERT(188, 592, 120, kIL_Max_Mode),
    Cap(191, 155), Cap(192, 167),
    KV_ALERT(193, 352, 156, kILDial_Min_Mode), KV_ALERT(196, 592, 156, kILDial_Max_Mode),
    Cap(199, 197), KV_ALERT(200, 352, 192, kSL_Min_Mode), KV_ALERT(203, 592, 192, kSL_Max_Mode),
    Cap(206, 233), KV_ALERT(207, 352, 228, kML_Min_Mode), KV_ALERT(210, 592, 228, kML_Max_Mode),
    Cap(213, 269), KV_ALERT(214, 592, 264, kTP_Max_Mode),
    Cap(217, 305), KV_ALERT(218, 592, 300, kPeak_Max_Mode),
    N(221, kPanel, kPage, 34),
    N(222, kText, {344, 76, 50, 15}, 46),
    N(223, kText, {352, 105, 64, 12}, 49),
    N(224, kText, {426, 105, 64, 12}, 49),
    N(225, kText, {500, 105, 64, 12}, 49),
    Cap(226, 125), KV_ALERT(227, 352, 120, kLRA_Min_Mode),
    Cap(230, 155), Cap(231, 167), KV_ALERT(232, 352, 156, kLRADial_Min_Mode),
    Cap(235, 197), KV_ALERT(236, 352, 192, kPLR_Min_Mode),
    Cap(239, 233), KV_ALERT(240, 352, 228, kPSR_Min_Mode),
    Cap(243, 263), Cap(244, 275), KV_ALERT(245, 352, 264, kDialog_Min_Mode),
};
#undef KV_ALERT

// ---- GUI1: loudness block (x0 344, numbers of the left column) and peak block (x0 544) ----
// The body of a block from its "Over" label on: rows, "dBFS", "Meter Scale", menu, pickers.
#define KV_BLOCK(n, x0, max, scale, color)                                                     \
  N(n, kText, {x0, 135, 30, 12}, 48),                                                         \
  N((n) + 1, kText, {x0, 167, 30, 12}, 48), P((n) + 2, kStepped, {x0 + 40, 162, 64, 24}, max, 42), \
  N((n) + 3, kText, {x0, 199, 30, 12}, 48), P((n) + 4, kStepped, {x0 + 40, 194, 64, 24}, (max) + 1, 42), \
  N((n) + 5, kText, {x0, 231, 30, 12}, 48), P((n) + 6, kStepped, {x0 + 40, 226, 64, 24}, (max) + 2, 42), \
  N((n) + 7, kText, {x0, 263, 30, 12}, 48), P((n) + 8, kStepped, {x0 + 40, 258, 64, 24}, (max) + 3, 42), \
  N((n) + 9, kText, {x0, 295, 30, 12}, 48), P((n) + 10, kStepped, {x0 + 40, 290, 64, 24}, (max) + 4, 42), \
  N((n) + 11, kText, {x0, 327, 30, 12}, 48), P((n) + 12, kStepped, {x0 + 40, 322, 64, 24}, (max) + 5, 42), \
  N((n) + 13, kText, {x0 + 40, 118, 64, 12}, 50),                                              \
  N((n) + 14, kText, {x0 + 40, 350, 30, 12}, 48),                                              \
  P((n) + 15, kMenu, {x0 + 120, 338, 64, 24}, scale, 45),                                       \
  P((n) + 16, kPicker, {x0 + 120, 130, 64, 24}, color, kStyleNone),                             \
  P((n) + 17, kPicker, {x0 + 120, 178, 64, 24}, (color) + 1, kStyleNone),                       \
  P((n) + 18, kPicker, {x0 + 120, 210, 64, 24}, (color) + 2, kStyleNone),                       \
  P((n) + 19, kPicker, {x0 + 120, 242, 64, 24}, (color) + 3, kStyleNone),                       \
  P((n) + 20, kPicker, {x0 + 120, 274, 64, 24}, (color) + 4, kStyleNone),                       \
  P((n) + 21, kPicker, {x0 + 120, 306, 64, 24}, (color) + 5, kStyleNone)
// Each KV_BLOCK makes 22 controls, here 257 to 278 and 281 to 302, and needs six limits in a row
// from max and six colours in a row from color. For the block at 281 the first limit box is 283 at
// x = 584, the scale menu 296 at x = 664 and the last picker 302. Pickers 1 to 5 stand 16 below a
// limit box, halfway to the next one. The buttons of both blocks come before the first block, so
// 254 to 256 belong to the right one.
constexpr Item kGUI1[] = {
    N(248, kPanel, kPage, 34),
    N(249, kText, {344, 76, 50, 15}, 46),
    N(250, kText, {344, 94, 50, 15}, 46),
    C(251, kFileSvg, {416, 96, 38, 18}, kCmdLoadLmColors, 98),
    C(252, kFileSvg, {458, 96, 38, 18}, kCmdSaveLmColors, 99),
    C(253, kPush, {500, 96, 38, 18}, kCmdDefaultLmColors, 100),
    C(254, kFileSvg, {616, 96, 38, 18}, kCmdLoadPkColors, 98),
    C(255, kFileSvg, {658, 96, 38, 18}, kCmdSavePkColors, 99),
    C(256, kPush, {700, 96, 38, 18}, kCmdDefaultPkColors, 100),
    KV_BLOCK(257, 344, kMaxVal_lm, kScaleLabelMode_lm, kColor_MeterPeakLED_lmc),
    N(279, kText, {544, 76, 50, 15}, 46),
    N(280, kText, {544, 94, 50, 15}, 46),
    KV_BLOCK(281, 544, kMaxVal_pk, kScaleLabelMode_pk, kColor_MeterPeakLED_pkc),
};
#undef KV_BLOCK

// ---- GUI2 ----
constexpr Item Pick(int n, int x, int top, int param) {
  // param is given as a bare index in the table below, not as an enumerator. A parameter inserted
  // earlier in the plug-in's list would shift the meaning of these numbers unnoticed.
  return P(n, kPicker, {x, top, 64, 24}, param, kStyleNone);
}
// top is the same value as for the row's pickers, since label and picker are both 24 high and so
// line up without an offset.
constexpr Item RowLabel(int n, int top) { return N(n, kText, {344, top, 64, 24}, 48); }
// A full row takes five numbers: a label and four pickers under the headers 308 to 311. The
// parameters run backwards from left to right: row r, counted from 0, starts at 142 + 4r and falls
// by one per column, so the "Time" row (r = 3) has 154, 153, 152, 151. The last row has a single
// picker, with 137.
constexpr Item kGUI2[] = {
    N(303, kPanel, kPage, 34),
    N(304, kText, {344, 76, 50, 15}, 46),
    C(305, kFileSvg, {680, 114, 64, 24}, kCmdLoadReadoutColors, 53),
    C(306, kFileSvg, {680, 146, 64, 24}, kCmdSaveReadoutColors, 54),
    C(307, kPush, {680, 178, 64, 24}, kCmdDefaultReadoutColors, 55),
    N(308, kText, {384, 87, 64, 24}, 49),
    N(309, kText, {456, 87, 64, 24}, 49),
    N(310, kText, {528, 87, 64, 24}, 49),
    N(311, kText, {600, 87, 64, 24}, 49),
    RowLabel(312, 114), Pick(313, 384, 114, 142), Pick(314, 456, 114, 141), Pick(315, 528, 114, 140), Pick(316, 600, 114, 139),
    RowLabel(317, 146), Pick(318, 384, 146, 146), Pick(319, 456, 146, 145), Pick(320, 528, 146, 144), Pick(321, 600, 146, 143),
    RowLabel(322, 178), Pick(323, 384, 178, 150), Pick(324, 456, 178, 149), Pick(325, 528, 178, 148), Pick(326, 600, 178, 147),
    RowLabel(327, 210), Pick(328, 384, 210, 154), Pick(329, 456, 210, 153), Pick(330, 528, 210, 152), Pick(331, 600, 210, 151),
    RowLabel(332, 242), Pick(333, 384, 242, 158), Pick(334, 456, 242, 157), Pick(335, 528, 242, 156), Pick(336, 600, 242, 155),
    RowLabel(337, 274), Pick(338, 384, 274, 162), Pick(339, 456, 274, 161), Pick(340, 528, 274, 160), Pick(341, 600, 274, 159),
    RowLabel(342, 306), Pick(343, 384, 306, 137),
};

// ---- Misc ----
constexpr Item SwitchLabel(int n, int x, int top) { return N(n, kText, {x, top, 32, 12}, 47); }
// The parameter is a bare index here too. It rises by one per switch while the control number
// rises by two, because a label comes in between: param = 166 + (n - 353) / 2, which gives 184 for
// control 389.
constexpr Item CsvSwitch(int n, int x, int top, int param) {
  return P(n, kSwitch, {x, top, 32, 24}, param, 64);
}
// Labels have even numbers and the switch below follows with the next odd one, 15 lower. Columns
// are 45 apart from x = 348 to 708, nine to a full row; the first row has only the last three,
// since the menus fill its left part. Adding a column to the export means a new label, a new
// switch and a new text.
constexpr Item kMisc[] = {
    N(344, kPanel, kPage, 34),
    N(345, kText, {344, 76, 50, 15}, 46),
    N(346, kText, {348, 105, 64, 12}, 47),
    P(347, kMenu, {348, 120, 64, 24}, kExport_DecimalFormat, 45),
    N(348, kText, {428, 105, 64, 12}, 47),
    P(349, kMenu, {428, 120, 64, 24}, kExport_CSVSeparator, 45),
    N(350, kText, {508, 105, 64, 12}, 47),
    P(351, kMenu, {508, 120, 64, 24}, kAutoExportLogCSV, 45),
    SwitchLabel(352, 618, 105), CsvSwitch(353, 618, 120, 166),
    SwitchLabel(354, 663, 105), CsvSwitch(355, 663, 120, 167),
    SwitchLabel(356, 708, 105), CsvSwitch(357, 708, 120, 168),
    SwitchLabel(358, 348, 155), CsvSwitch(359, 348, 170, 169),
    SwitchLabel(360, 393, 155), CsvSwitch(361, 393, 170, 170),
    SwitchLabel(362, 438, 155), CsvSwitch(363, 438, 170, 171),
    SwitchLabel(364, 483, 155), CsvSwitch(365, 483, 170, 172),
    SwitchLabel(366, 528, 155), CsvSwitch(367, 528, 170, 173),
    SwitchLabel(368, 573, 155), CsvSwitch(369, 573, 170, 174),
    SwitchLabel(370, 618, 155), CsvSwitch(371, 618, 170, 175),
    SwitchLabel(372, 663, 155), CsvSwitch(373, 663, 170, 176),
    SwitchLabel(374, 708, 155), CsvSwitch(375, 708, 170, 177),
    SwitchLabel(376, 348, 205), CsvSwitch(377, 348, 220, 178),
    SwitchLabel(378, 393, 205), CsvSwitch(379, 393, 220, 179),
    SwitchLabel(380, 438, 205), CsvSwitch(381, 438, 220, 180),
    SwitchLabel(382, 483, 205), CsvSwitch(383, 483, 220, 181),
    SwitchLabel(384, 528, 205), CsvSwitch(385, 528, 220, 182),
    SwitchLabel(386, 573, 205), CsvSwitch(387, 573, 220, 183),
    SwitchLabel(388, 618, 205), CsvSwitch(389, 618, 220, 184),
};

// The texts of the set-up pages' captions, labels and picker captions, by control number.
constexpr NumberedText kPageTexts[] = {
    // Main 1, Main 2, Misc menus, Alerts captions and headers, GUI2 captions.
    {140, "Measurement"}, {141, "Gate Mode"}, {143, "S-Window (ms)"}, {145, "M-Window (ms)"},
    {147, "Channel Settings"}, {148, "Ch-Config"}, {150, "Ch-Routing"}, {152, "Unit"},
    {154, "Offset (db)"}, {156, "Weighting Filter"}, {157, "Filter Mode"}, {159, "LC Freq. (Hz)"},
    {161, "LC Slope"}, {163, "HC Freq. (Hz)"}, {165, "HC Slope"}, {168, "Additional"},
    {169, "Dyn. Disp"}, {171, "PK Mode"}, {173, "Timer Mode"}, {345, "CSV/Log Export Settings"},
    {346, "Dec. Format"}, {348, "CSV Data Sep."}, {350, "Auto Export"}, {176, "Min"},
    {177, "Max"}, {178, "Mode"}, {179, "Level (dBFS)"}, {180, "Period (s)"}, {181, "Mode"},
    {182, "Level (dBFS)"}, {183, "Period (s)"}, {222, "Min"}, {223, "Mode"},
    {224, "Level (dBFS)"}, {225, "Period (s)"}, {304, "Readout Color Settings"}, {308, "Value"},
    {309, "BG1"}, {310, "Label"}, {311, "BG2"},
    // Misc: the CSV column labels.
    {352, "IL"}, {354, "SL"}, {356, "ML"}, {358, "LRA"}, {360, "PxR"}, {362, "TP"}, {364, "PK"},
    {366, "SL Max"}, {368, "ML Max"}, {370, "LRA L"}, {372, "LRA H"}, {374, "TP Max"},
    {376, "PK Max"}, {378, "Al. LM"}, {380, "Al. RG"}, {382, "Al. TP"}, {384, "Al. PK"},
    {386, "Marked"}, {388, "Dial"},
    // Alerts: row captions.
    {184, "IL"}, {191, "IL"}, {192, "Dial"}, {199, "SL"}, {206, "ML"}, {213, "TP"}, {217, "Peak"},
    {226, "LRA"}, {230, "LRA"}, {231, "Dial"}, {235, "PLR"}, {239, "PSR"}, {243, "Dial"},
    {244, "Perc."},
    // GUI1: captions, row labels, units, and the pickers' captions.
    {249, "SL/ML Meter/Graph"}, {250, "Settings"}, {279, "Peak/TP Meter"}, {280, "Settings"},
    {257, "Over"}, {258, "Max"}, {260, "Split1"}, {262, "Split2"}, {264, "Split3"},
    {266, "Split4"}, {268, "Min"}, {270, "dBFS"}, {271, "Meter Scale"},
    {273, "Color"}, {274, "Color1"}, {275, "Color2"}, {276, "Color3"}, {277, "Color4"},
    {278, "Color5"},
    {281, "Over"}, {282, "Max"}, {284, "Split1"}, {286, "Split2"}, {288, "Split3"},
    {290, "Split4"}, {292, "Min"}, {294, "dBFS"}, {295, "Meter Scale"},
    {297, "Color"}, {298, "Color1"}, {299, "Color2"}, {300, "Color3"}, {301, "Color4"},
    {302, "Color5"},
    // GUI2: row labels and a picker of each row.
    {312, "IL"}, {317, "SL"}, {322, "ML"}, {327, "Time"}, {332, "Range"}, {337, "Peak"},
    {342, "Frame"}, {313, "Color"}, {341, "Color"}, {343, "Color"},
};

// The ranges join without a gap from 1 to 389, and each list must hold last - first + 1 items:
// gui1 has 302 - 248 + 1 = 55, made of 11 single rows and two blocks of 22. Nothing here checks
// this at compile time. A control inserted in the middle renumbers everything behind it, in the
// lists, in these ranges and in kPageTexts.
constexpr Section kSections[] = {
    {"header", 1, 36, kHeader},
    {"readouts", 37, 87, kReadouts},
    {"strip", 88, 97, kStrip},
    {"meterView", 98, 113, kMeterView},
    {"graphView", 114, 137, kGraphView},
    {"tabs", 138, 138, kTabs},
    {"main", 139, 174, kMain},
    {"alerts", 175, 247, kAlerts},
    {"gui1", 248, 302, kGUI1},
    {"gui2", 303, 343, kGUI2},
    {"misc", 344, 389, kMisc},
};

// clang-format on

}  // namespace

// The span refers to a constant array with static storage, as do the lists inside it, so it stays
// valid for the whole run and nothing is copied.
std::span<const Section> Sections() { return kSections; }
// The entries are grouped by page and not sorted: 345 comes before 176, and 352 before 184. Look a
// text up by its number, not by position or binary search, and allow for a miss: of the full GUI2
// rows only pickers 313 and 341 are listed.
std::span<const NumberedText> PageTexts() { return kPageTexts; }

}  // namespace inventory
