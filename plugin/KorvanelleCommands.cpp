// The editor commands the plug-in object performs itself: measurement reset, alert resets,
// default readout colours, history markers and the history memory.
#include <initializer_list>
#include <mutex>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"
#include "plugin/ParameterTable.h"

namespace {

void ClearAlerts(AlertTrigger alerts[], std::initializer_list<int> which) {
  for (int a : which) alerts[a].ClearState();
}

}  // namespace

IControl* Korvanelle::EditorControl(int controlIdx) const {
  IGraphics* editor = Editor();
  if (!editor || controlIdx < 0 || controlIdx >= editor->NControls()) return nullptr;
  return editor->GetControl(controlIdx);
}

bool Korvanelle::UserGesture() const {
  const IGraphics* editor = Editor();
  return editor && editor->mUserGesture;
}

bool Korvanelle::RunEditorCommand(int id) {
  switch (id) {
    case kCmdResetMeasurement:
      ResetMeasurement();
      return true;
    case kCmdResetAlertsIL:
    case kCmdResetAlertsSL:
    case kCmdResetAlertsML:
    case kCmdResetAlertsRange:
    case kCmdResetAlertsPeak:
    case kCmdResetAlertsPeakMeter:
      // These come from clicks only; from anywhere else they do nothing.
      if (!UserGesture()) return true;
      if (id == kCmdResetAlertsIL) {
        ClearAlerts(mAlerts, {kAlertILMin, kAlertILMax, kAlertILDialMin, kAlertILDialMax});
      } else if (id == kCmdResetAlertsSL) {
        ClearAlerts(mAlerts, {kAlertSLMin, kAlertSLMax});
      } else if (id == kCmdResetAlertsML) {
        ClearAlerts(mAlerts, {kAlertMLMin, kAlertMLMax, kAlertDialogMin});
      } else if (id == kCmdResetAlertsRange) {
        ClearAlerts(mAlerts, {kAlertLRAMin, kAlertLRADialMin, kAlertPLRMin, kAlertPSRMin});
      } else {
        ClearAlerts(mAlerts, {kAlertPeakMax, kAlertTPMax});
        if (mLoudnessEngine) {
          for (auto& m : mLoudnessEngine->mPeakMeters) m.mPeakMax = 0.0;
        }
      }
      return true;
    case kCmdDefaultReadoutColors: {
      InitDefaultColors();
      IGraphics* editor = Editor();
      for (int p = kColor_RVC11; p <= kColor_Text_Peakc; ++p) {
        const int packed = PackColor(mColorRecords[static_cast<std::size_t>(p)].color);
        IParam* param = GetParam(p);
        param->SetPlainClamped(packed);
        StoreSetting(p, param->mValue);
        // The handler is running, so the editor's push only moves the controls and the host.
        if (editor) editor->SetParameterFromPlugAndNotify(p, param->NormalizedValue(), true);
      }
      return true;
    }
    case kCmdSetMarker:
      if (HistoryRecord* newest = mHistory.Newest()) {
        newest->marked = 1;
        MarkGraphDirty();
      }
      return true;
    case kCmdClearMarkers:
      for (int i = 0; i < mHistory.Count(); ++i) mHistory.At(i)->marked = 0;
      MarkGraphDirty();
      return true;
    case kCmdStoreMemory:
      mStoredHistory.Assign(mHistory);
      return true;
    case kCmdClearMemory:
      mStoredHistory.Clear();
      return true;
    default:
      return false;
  }
}
