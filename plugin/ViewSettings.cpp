// The handler's actions for the settings that shape the editor: GUI scale and layout,
// tooltips, the view and set-up page, the history graph's view (time scale, scrolling, curves,
// distribution).
#include <algorithm>

#include <mutex>

#include "plugin/Korvanelle.h"

namespace {

// The scale factor of each "GUI Scale" value ("50%" to "300%"); any other value gives 100 %.
constexpr double kGUIScaleFactors[] = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0};
constexpr int kNumGUIScales = static_cast<int>(std::size(kGUIScaleFactors));


}  // namespace

void Korvanelle::ApplyGUIScale() {
  const int scaleIdx = mController.SettingInt(kGUIScale);
  const double factor =
      scaleIdx >= 0 && scaleIdx < kNumGUIScales ? kGUIScaleFactors[scaleIdx] : mNormalScale;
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
  mController.ShowTooltips(mController.SettingInt(index) != 0);
}

void Korvanelle::OnSetupPage(int index) {
  StoreParam(index);
  mController.ShowSetupPageControls();
}

void Korvanelle::OnGraphTimescale(int index) {
  StoreParam(index);
  mController.ShowGraphTimeScale();
}

void Korvanelle::OnGraphScroll(int index) {
  StoreParam(index);
  mController.ShowGraphScroll();
}

void Korvanelle::OnGraphCurveFlag(int index) {
  StoreParam(index);
  mController.ShowGraphCurveFlag(index);
}

void Korvanelle::OnDistributionMode(int index) {
  StoreParam(index);
  mController.ShowGraphDistribution();
}

void Korvanelle::SetGraphScroll(double on) {
  // Stopped, the view freezes at the newest record.
  StoreSetting(kGraph_Scroll, SetParamFromPlug(kGraph_Scroll, on));
  mController.ShowGraphScroll();
}

void Korvanelle::ApplyEditorRequests(int changingParam) {
  bool scrollOn = false;
  {
    std::lock_guard<std::recursive_mutex> lock(mPlugLock);
    if (mMeter.TakeEditorRequest(EditorRequest::kResetGraphView)) mController.ResetGraphView();
    // A value of the scrolling that the handler is about to apply was set after the start that
    // asked for the newest record: it wins.
    if (mMeter.TakeEditorRequest(EditorRequest::kFollowNewest) && changingParam != kGraph_Scroll) {
      SetGraphScroll(1.0);
      scrollOn = true;
    }
    if (mMeter.TakeEditorRequest(EditorRequest::kZeroTimeReadout)) mController.ShowZeroTime();
    if (mMeter.TakeEditorRequest(EditorRequest::kRefreshDisplay)) mController.ApplyDisplaySettings();
  }
  // Outside the mutex, unless the caller holds it (the handler): the host may take its own
  // locks and must never wait on the audio thread through ours.
  if (scrollOn) TellHostParamValue(kGraph_Scroll);
}
