#pragma once
// The sections of the editor, one file each, built in this order by the full build.
namespace kveditor {

class LayoutBuilder;

// Background image, hidden "OUT:" value boxes, logo, info and GUI-scale menus, tool bar.
void BuildHeaderView(LayoutBuilder& b);
// The six readout cells: IL, SL, ML on the left; time, range and peak on the right.
void BuildReadoutPanelView(LayoutBuilder& b);
// The loudness match and limiter strip under the readouts.
void BuildLimiterStripView(LayoutBuilder& b);
// The two meter scales, the loudness bars, the dynamics bar and the ten channel peak bars.
void BuildMeterView(LayoutBuilder& b);
// The history graph with its panel.
void BuildGraphView(LayoutBuilder& b);
// The row of set-up page tabs.
void BuildSetupTabsView(LayoutBuilder& b);
// The set-up pages, in build order: Main 1 and Main 2, Alerts 1 and Alerts 2, GUI1, GUI2, Misc.
void BuildSetupMainPages(LayoutBuilder& b);
void BuildSetupAlertPages(LayoutBuilder& b);
void BuildSetupGUI1Page(LayoutBuilder& b);
void BuildSetupGUI2Page(LayoutBuilder& b);
void BuildSetupMiscPage(LayoutBuilder& b);

}  // namespace kveditor
