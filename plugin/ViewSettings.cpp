// The handler's actions for the settings that shape the editor: GUI scale and layout,
// tooltips, the view and set-up page, the history graph's view (time scale, scrolling, curves,
// distribution), and the automatic export trigger. The export settings are only stored.
#include <algorithm>

#include <mutex>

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
  ShowTooltips(SettingInt(index) != 0);
}

void Korvanelle::OnSetupPage(int index) {
  StoreParam(index);
  ShowSetupPageControls();
}

void Korvanelle::OnGraphTimescale(int index) {
  StoreParam(index);
  ShowGraphTimeScale();
}

void Korvanelle::OnGraphScroll(int index) {
  StoreParam(index);
  ShowGraphScroll();
}

void Korvanelle::OnGraphCurveFlag(int index) {
  StoreParam(index);
  ShowGraphCurveFlag(index);
}

void Korvanelle::OnDistributionMode(int index) {
  StoreParam(index);
  ShowGraphDistribution();
}

void Korvanelle::OnTrigger(int index) {
  StoreParam(index);
  RunAutoExport();
}

void Korvanelle::ApplyEditorRequests() {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  if (EditorRequests::Take(mEditorRequests.resetGraphView)) ResetGraphView();
  if (EditorRequests::Take(mEditorRequests.followNewest)) ShowGraphScroll();
  if (EditorRequests::Take(mEditorRequests.zeroTimeReadout)) ShowZeroTime();
  if (EditorRequests::Take(mEditorRequests.refreshDisplay)) ApplyDisplaySettings();
}
