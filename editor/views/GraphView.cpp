// The graph view: its outline panel, the history graph, the tool row above it (distribution
// and time-scale menus, marker and memory buttons), the column of twelve curve switches at its
// right and the run/stop button.
#include "controls/buttons/ISwitchControl_Ext.h"
#include "controls/graph/IGraphControl.h"
#include "controls/menus/IMyPopupMenu_SVG1.h"
#include "editor/layout/LayoutBuilder.h"
#include "editor/layout/ViewTextSizes.h"
#include "editor/views/Views.h"
#include "framework/graphics/IGraphics.h"

namespace kveditor {

namespace {

constexpr int kList = kGraphViewList;

// Curve switch k of the column: 32 x 22 pixels every 24 pixels from y = 80.
constexpr LayoutRow CurveSwitch(int k, int param, StyleId style, const char* tooltip) {
  return {Role::kSwitch, style, {796, 80 + 24 * k, 32, 22}, param, {}, tooltip, kList};
}

// clang-format off
constexpr LayoutRow kPanelAndGraphRows[] = {
    {Role::kPanel, kStyleViewOutline, {324, 80, 468, 344}, -1, {}, nullptr, kList},
    {Role::kHistoryGraph, kStyleNone, {360, 94, 432, 328}, kCmdGraphMouseAction, {}, nullptr,
     kList, GraphIdx},
};

// The tool row; the two menus (between "Dist" and "Marker", and at the right) are made in code.
constexpr LayoutRow kDistCaptionRow =
    {Role::kText, kStyleStripCaption, {332, 56, 36, 20}, -1, "Dist", nullptr, kList};
constexpr LayoutRect kDistMenuRect = {356, 56, 44, 20};
constexpr LayoutRect kTimeMenuRect = {700, 56, 64, 20};

constexpr LayoutRow kButtonRows[] = {
    {Role::kText, kStyleStripCaption, {410, 56, 36, 20}, -1, "Marker", nullptr, kList},
    {Role::kPushButton, kStyleMarkerSetButton, {452, 56, 40, 20}, kCmdSetMarker, {},
     "Set marker", kList},
    {Role::kPushButton, kStyleMarkerClearButton, {496, 56, 40, 20}, kCmdClearMarkers, {},
     "Clear marker", kList},
    {Role::kText, kStyleStripCaption, {560, 56, 36, 20}, -1, "Memory", nullptr, kList},
    {Role::kPushButton, kStyleMemoryStoreButton, {608, 56, 40, 20}, kCmdStoreMemory, {},
     "Store IL/SL to memory", kList},
    {Role::kPushButton, kStyleMemoryClearButton, {652, 56, 40, 20}, kCmdClearMemory, {},
     "Clear IL/SL memory", kList},
};

constexpr LayoutRow kSwitchRows[] = {
    CurveSwitch(0, kGraph_IL, kStyleGraphILToggle, "Show IL"),
    CurveSwitch(1, kGraph_SL, kStyleGraphSLToggle, "Show SL"),
    CurveSwitch(2, kGraph_ML, kStyleGraphMLToggle, "Show ML"),
    CurveSwitch(3, kGraph_LRA, kStyleGraphLRAToggle, "Show LRA"),
    CurveSwitch(4, kGraph_PLR, kStyleGraphPLRToggle, "Show PLR"),
    CurveSwitch(5, kGraph_PSR, kStyleGraphPSRToggle, "Show PSR"),
    CurveSwitch(6, kGraph_AlertLM, kStyleGraphAlertLMToggle, "Show LM alerts"),
    CurveSwitch(7, kGraph_AlertPeak, kStyleGraphAlertPKToggle, "Show peak alerts"),
    CurveSwitch(8, kGraph_AlertRange, kStyleGraphAlertLRToggle, "Show dynamic alerts"),
    CurveSwitch(9, kGraph_LoudnessTarget, kStyleGraphTargetToggle, "Show loudness target"),
    CurveSwitch(10, kGraph_DialogPresence, kStyleGraphDialogToggle,
                "Show dialog percentage (Dialog gate mode)"),
    CurveSwitch(11, kGraph_Store, kStyleGraphMemToggle, "Show IL/SL memory"),
};
// clang-format on

// The run/stop button's place; its size is one frame of its image.
constexpr int kRunStopLeft = 796;
constexpr int kRunStopTop = 400;

}  // namespace

void BuildGraphView(LayoutBuilder& b) {
  IPlugBase* plug = b.Owner();
  b.Build(kPanelAndGraphRows);
  // The graph gets its scale, colours, span, curves, distribution and scrolling from the
  // plug-in's settings with the rest of the display (ApplyDisplaySettings and
  // ApplyGraphViewSettings run after the build).
  b.Build(kDistCaptionRow);
  const int menuTextSize = ViewTextSizeOf(kList, kStyleGraphMenu);
  b.Add(new IMyPopupMenu_SVG1(plug, EdgeRect(kDistMenuRect), kDistribution_mode,
                              b.Style(kStyleGraphMenu), menuTextSize),
        "Show loudness distribution", kList);
  b.Add(new IMyPopupMenu_SVG1(plug, EdgeRect(kTimeMenuRect), kGraph_Timescale,
                              b.Style(kStyleGraphMenu), menuTextSize),
        "Time scale", kList);
  b.Build(kButtonRows);
  b.Build(kSwitchRows);
  const IImage image = b.Image(kImageGraphScroll);
  b.Add(new ISwitchControl_Ext(plug, kRunStopLeft, kRunStopTop, kGraph_Scroll, &image),
        "Run/stop graph", kList);
}

}  // namespace kveditor
