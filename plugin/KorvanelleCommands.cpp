// The editor commands the plug-in object performs itself: measurement reset, the default
// preset's save, alert resets, history markers and the history memory. The export commands are
// in KorvanelleExport.cpp, the colour-scheme commands in ColorSchemeCommands.cpp.
#include <initializer_list>
#include <mutex>
#include <string>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"
#include "meter/ParameterTable.h"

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

void Korvanelle::OnResetCommand(int) { ResetMeasurement(false); }

void Korvanelle::OnSaveDefaultPreset(int) {
  // "Save as Default": every new instance starts from this file.
  const std::string folder = mRtasFolder;
  SaveDefaultPreset(&folder);
}

void Korvanelle::OnAlertReset(int id) {
  // Only a click resets alerts; the same id arriving any other way does nothing.
  if (!UserGesture()) return;
  for (const AlertReset& r : kAlertResets) {
    if (r.id != id) continue;
    for (int a : r.alerts) mAlerts[a].Reset();
    if (r.peakMaxima && mLoudnessEngine) {
      mLoudnessEngine->ClearChannelPeakMaxima();
    }
  }
}

void Korvanelle::OnMarkerOrMemory(int id) {
  // The list the graph shows; the running history without a graph.
  HistoryList& shown = ShownHistory();
  switch (id) {
    case kCmdSetMarker:
      if (HistoryRecord* newest = shown.Newest()) {
        newest->marked = 1;
        MarkGraphDirty();
      }
      break;
    case kCmdClearMarkers:
      for (int i = 0; i < shown.Count(); ++i) shown.At(i)->marked = 0;
      MarkGraphDirty();
      break;
    case kCmdStoreMemory:
      mStoredHistory.Assign(mHistory);
      break;
    case kCmdClearMemory:
      mStoredHistory.Clear();
      break;
    default:
      break;
  }
}
