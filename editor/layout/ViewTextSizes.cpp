#include "editor/layout/ViewTextSizes.h"

#include "editor/layout/LayoutRow.h"
#include "editor/layout/PageLists.h"

namespace kveditor {

namespace {

// Each with the texts that would collide at the style's size.
constexpr ViewTextSize kViewTextSizes[] = {
    // "Momentary (ML)" and "hh:mm:ss.s" reach the outline of their readout cell.
    {kNoPage, kStyleMLCaption, 15},
    {kNoPage, kStyleTimeFormat, 15},
    // "Alerts 1" and "Alerts 2" reach the outlines of the tabs beside them.
    {kNoPage, kStyleTabAlerts1, 17},
    {kNoPage, kStyleTabAlerts2, 17},
    // "ML" (at 50 %) and "LIM" (at 50 and 75 %) reach the outlines of their own buttons.
    {kNoPage, kStyleMatchMLButton, 13},
    {kNoPage, kStyleLimiterButton, 11},
    // "Dist", "Marker" and "Memory" reach the menu and the buttons beside them.
    {kGraphViewList, kStyleStripCaption, 11},
    // At 50 % the menus' texts, "Clear" and "Mem" reach the outlines of their own boxes and
    // buttons.
    {kGraphViewList, kStyleGraphMenu, 17},
    {kGraphViewList, kStyleMarkerClearButton, 13},
    {kGraphViewList, kStyleMemoryClearButton, 13},
    {kGraphViewList, kStyleGraphMemToggle, 13},
    // "Settings" reaches the "Load" button of its block.
    {kGUI1List, kStylePageSectionCaption, 17},
    // The meter colours' "Default" reaches the outline of its own button.
    {kGUI1List, kStyleMeterColorsDefault, 11},
    // The readout colours' "Default" reaches the outline of its own button at 50 %.
    {kGUI2List, kStyleReadoutColorsDefault, 17},
    // "S-Window (ms)" and "M-Window (ms)" meet.
    {kMain1List, kStylePageLabelSmall, 10},
    // "Perc." reaches the menu of its row.
    {kAlerts2List, kStylePageLabelLeft, 11},
    // Neighbouring labels meet: "Dec. Format", "CSV Data Sep." and "Auto Export"; "SL Max" and
    // "ML Max".
    {kMiscList, kStylePageLabelCentred, 11},
};

}  // namespace

int ViewTextSizeOf(int view, int set) {
  for (const ViewTextSize& row : kViewTextSizes)
    if (row.view == view && row.set == set) return row.size;
  return 0;
}

}  // namespace kveditor
