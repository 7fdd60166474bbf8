// The handler's actions for the settings that shape the editor: GUI scale and layout,
// tooltips, the view and set-up page, the history graph's view (time scale, scrolling, curves,
// distribution), and the automatic export trigger. The export settings are only stored.
#include <algorithm>

#include <cstdio>
#include <mutex>

#include "controls/graph/IGraphControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"

namespace {

// The scale factor of each "GUI Scale" value ("50%" to "300%"); any other value gives 100 %.
constexpr double kGUIScaleFactors[] = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0};
constexpr int kNumGUIScales = static_cast<int>(std::size(kGUIScaleFactors));


}  // namespace

void Korvanelle::ApplyGUIScale() {
  const double factor = mGUIScaleIdx >= 0 && mGUIScaleIdx < kNumGUIScales
                            ? kGUIScaleFactors[mGUIScaleIdx]
                            : mNormalScale;
  mScaleX = mScaleY = mMinScale > factor ? mMinScale : std::min(mMaxScale, factor);
}

void Korvanelle::OnGUIScale(int index) {
  // The editor is rebuilt at the new scale by the idle refresh, not here.
  if (!StoreParam(index)) return;
  ApplyGUIScale();
  mResizePending = true;
  mResizeMode = 0;
}

void Korvanelle::OnGUILayout(int index) {
  if (!StoreParam(index)) return;
  ApplyGUIScale();
  mResizePending = true;
  mResizeMode = 4;
}

void Korvanelle::OnTooltips(int index) {
  StoreParam(index);
  IGraphics* editor = Editor();
  if (!editor) return;
  // Tooltips need mouse-over events; turning them off leaves those alone.
  editor->mEnableTooltips = SettingInt(index) != 0;
  if (editor->mEnableTooltips) editor->mHandleMouseOver = true;
}

void Korvanelle::OnSetupPage(int index) {
  StoreParam(index);
  ShowSetupPageControls();
}

void Korvanelle::OnGraphTimescale(int index) {
  StoreParam(index);
  if (IGraphControl* graph = Graph()) graph->SetTimeScale(SettingInt(index));
}

void Korvanelle::OnGraphScroll(int index) {
  StoreParam(index);
  // Stopping freezes the view at the newest record.
  if (IGraphControl* graph = Graph()) graph->SetScroll(mGraphScroll);
}

void Korvanelle::OnGraphCurveFlag(int index) {
  StoreParam(index);
  ShowGraphCurveFlag(index);
}

void Korvanelle::OnDistributionMode(int index) {
  StoreParam(index);
  if (IGraphControl* graph = Graph()) graph->SetDistributionMode(SettingInt(index));
}

void Korvanelle::OnTrigger(int index) {
  StoreParam(index);
  RunAutoExport();
}

void Korvanelle::ApplyEditorRequests() {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  IGraphControl* graph = Graph();
  if (EditorRequests::Take(mEditorRequests.resetGraphView) && graph) graph->ResetView();
  if (EditorRequests::Take(mEditorRequests.followNewest) && graph) graph->SetScroll(mGraphScroll);
  if (EditorRequests::Take(mEditorRequests.zeroTimeReadout)) {
    char zero[20];
    std::snprintf(zero, sizeof zero, " %02d:%02d:%02d.%01d", 0, 0, 0, 0);
    SetControlText(mControlIdx.mTimeValueControlIdx, zero);
    RequestRedraw(mControlIdx.mReadoutPanelControlIdx);
  }
  if (EditorRequests::Take(mEditorRequests.refreshDisplay)) ApplyDisplaySettings();
}
