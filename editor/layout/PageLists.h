#pragma once
// The page lists: the controls of each view and set-up page, in build order. The build fills
// them; the plug-in shows one list at a time and hides the others.
enum PageListId {
  kMeterViewList = 0,
  kGraphViewList,
  kMain1List,
  kMain2List,
  kAlerts1List,
  kAlerts2List,
  kGUI1List,
  kGUI2List,
  kMiscList,
  kNumPageLists
};
