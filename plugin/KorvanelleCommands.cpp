// The editor commands the plug-in object performs itself: measurement reset, the default
// preset's save, alert resets, history markers and the history memory. The export commands are
// in KorvanelleExport.cpp, the colour-scheme commands in ColorSchemeCommands.cpp.
#include <initializer_list>
#include <string>

#include "plugin/Korvanelle.h"

namespace {

// The alerts each alert-reset command clears; the peak commands also clear the ten channels'
// peak maxima.
struct AlertReset {
  int id;
  std::initializer_list<int> alerts;
  bool peakMaxima;
};

// clang-format off
const AlertReset kAlertResets[] = {
    {kCmdResetAlertsIL,        {kAlertILMin, kAlertILMax, kAlertILDialMin, kAlertILDialMax}, false},
    {kCmdResetAlertsSL,        {kAlertSLMin, kAlertSLMax},                                   false},
    {kCmdResetAlertsML,        {kAlertMLMin, kAlertMLMax, kAlertDialogMin},                  false},
    {kCmdResetAlertsRange,     {kAlertLRAMin, kAlertLRADialMin, kAlertPLRMin, kAlertPSRMin}, false},
    {kCmdResetAlertsPeak,      {kAlertPeakMax, kAlertTPMax},                                 true},
    {kCmdResetAlertsPeakMeter, {kAlertPeakMax, kAlertTPMax},                                 true},
};
// clang-format on

}  // namespace

void Korvanelle::OnResetCommand(int) { mMeter.ResetMeasurement(false); }

void Korvanelle::OnSaveDefaultPreset(int) {
  // "Save as Default": every new instance starts from this file.
  const std::string folder = mRtasFolder;
  SaveDefaultPreset(&folder);
}

void Korvanelle::OnAlertReset(int id) {
  // Only a click resets alerts; the same id arriving any other way does nothing.
  if (!mController.UserGesture()) return;
  for (const AlertReset& r : kAlertResets) {
    if (r.id != id) continue;
    for (int a : r.alerts) mMeter.ResetAlert(a);
    if (r.peakMaxima) mMeter.ClearChannelPeakMaxima();
  }
}

void Korvanelle::OnMarkerOrMemory(int id) {
  switch (id) {
    case kCmdSetMarker:
      if (mMeter.History().Count() > 0) {
        mMeter.MarkNewestRecord();
        mController.MarkGraphDirty();
      }
      break;
    case kCmdClearMarkers:
      mMeter.ClearMarkers();
      mController.MarkGraphDirty();
      break;
    case kCmdStoreMemory:
      mMeter.StoreMemory();
      break;
    case kCmdClearMemory:
      mMeter.ClearMemory();
      break;
    default:
      break;
  }
}
