// The editor hooks of the plug-in object: the editor build's target, first opening, the idle
// refresh on the editor's timer and the host's idle, and rebuilds after a resize.
#include <mutex>

#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"

EditorBuildTarget Korvanelle::EditorTarget() {
  EditorBuildTarget t;
  t.owner = this;
  t.scale = {mScaleX, mScaleY, mBaseWidth, mBaseHeight};
  t.productFolder = mProductFolder.c_str();
  t.settingsFolder = mSettingsFolder.c_str();
  t.factoryDefaultPreset = &mFactoryDefaultPreset;
  mController.FillEditorTarget(t);
  return t;
}

void Korvanelle::RunEditorBuild(IGraphics* editor, int mode) {
  if (!mEditorBuild || !editor) return;
  // A full build starts with no automatic export pending.
  if (mode == 0) mMeter.CancelAutoExport();
  EditorBuildTarget target = EditorTarget();
  mEditorBuild->BuildEditorLayout(target, editor, mode);
  mController.FinishBuild(mode);
}

void Korvanelle::EditorSizeForScale(int* width, int* height) const {
  const double s = mScaleX;
  const double f = mController.SettingInt(kGUILayout) != 0 ? 1.0 : mCompactWidthFactor;
  if (width) *width = static_cast<int>(f * static_cast<int>(mBaseWidth * s));
  if (height) *height = static_cast<int>(mBaseHeight * s);
}

void Korvanelle::OnEditorOpened() {
  if (mEditorOpen) return;
  IGraphics* editor = Editor();
  if (!editor) return;
  int w = 0, h = 0;
  EditorSizeForScale(&w, &h);
  editor->Resize(w, h, 1);
  mResizePending = false;
  mResizeMode = 0;
  mEditorOpen = true;
}

void Korvanelle::OnEditorIdle() {
  IGraphics* editor = Editor();
  // The resize calls into the host, which must not wait on the audio thread: it runs before
  // the plug-in mutex is taken. It rescales the controls in place, creating none.
  if (editor && mEditorOpen && mResizePending) {
    int w = 0, h = 0;
    EditorSizeForScale(&w, &h);
    if (mResizeMode == 4) {
      editor->Resize(w, h, 2);
    } else if (mResizeMode == 0) {
      editor->Resize(w, h, 1);
    }
    mResizePending = false;
    mResizeMode = 0;
  }
  // Exports that failed since the last refresh, shown outside the plug-in mutex so that the
  // audio thread never waits for the alert.
  if (editor) {
    for (const std::string& failure : mMeter.TakeExportFailures()) {
      editor->ShowAlertBox(failure.c_str(), "Export", 0);
    }
  }
  ApplyEditorRequests();
  bool writeOutputs = false;
  // The time-code timer needs the host's position: asked for before the mutex is taken, so
  // that the host is never called while the audio thread may wait on it.
  const ITransportInfo transport = mMeter.HostTransport();
  {
    std::lock_guard<std::recursive_mutex> lock(mPlugLock);
    const bool gesture = mGestureRefresh;
    mGestureRefresh = false;
    // The audio stopped (no block came since the last tick) after blocks the readouts do not
    // show yet: they show where the measurement ended, as an editor opened now would, and not
    // where it stood at the last refresh tick of the audio.
    const long long blocks = mMeter.ProcessedBlocks();
    const bool audioStopped = blocks == mBlocksAtLastTick && blocks != mBlocksAtLastRefresh;
    mBlocksAtLastTick = blocks;
    if (mMeter.TakeEditorRequest(EditorRequest::kRefreshReadouts) || gesture || audioStopped) {
      // One snapshot of the meter for every readout, bar and indicator of this refresh.
      const MeterSnapshot snapshot = mMeter.TakeSnapshot();
      mController.UpdateReadouts(snapshot, snapshot.measuring, transport);
      mController.UpdateMeterControls(snapshot);
      mBlocksAtLastRefresh = blocks;
    }
    // A request left while the outputs are off waits until they are on again.
    if (mMeter.SettingInt(kWriteAutomationData) != 0 &&
        mMeter.TakeEditorRequest(EditorRequest::kWriteOutputs)) {
      writeOutputs = true;
    }
  }
  // Takes the mutex itself for reading the measurement, and releases it before the host hears
  // of the new values.
  if (writeOutputs) mController.WriteOutputParams();
}

void Korvanelle::OnHostIdle() {
  // The editor's timer runs only while its window is open: what a start left for the editor
  // (the graph's scrolling on among it) is applied here too.
  ApplyEditorRequests();
}

void Korvanelle::RebuildGUI(int mode) {
  IGraphics* editor = Editor();
  if (!editor) return;
  // A full build deletes and re-creates the controls the audio block reaches.
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  RunEditorBuild(editor, mode);
}
