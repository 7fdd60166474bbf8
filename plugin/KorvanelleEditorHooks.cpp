// The editor hooks of the plug-in object: first opening, the idle refresh on the editor's
// timer, rebuilds after a resize, and the choice of view or set-up page.
#include <mutex>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"

void Korvanelle::EditorSizeForScale(int* width, int* height) const {
  const double s = mScaleX;
  const double f = mGUILayout != 0 ? 1.0 : mCompactWidthFactor;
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
    for (const std::string& failure : TakeExportFailures()) {
      editor->ShowAlertBox(failure.c_str(), "Export", 0);
    }
  }
  bool writeOutputs = false;
  // The time-code timer needs the host's position: asked for before the mutex is taken, so
  // that the host is never called while the audio thread may wait on it.
  ITransportInfo transport;
  ReadTimerTransport(&transport);
  {
    std::lock_guard<std::recursive_mutex> lock(mPlugLock);
    if (mGUIUpdatePending) {
      mGUIUpdatePending = false;
      mIdleTransport = &transport;
      UpdateReadouts(mMeasuring);
      mIdleTransport = nullptr;
      UpdateMeterControls();
    }
    if (mAutomationPending && mWriteAutomationData != 0) {
      mAutomationPending = false;
      writeOutputs = true;
    }
  }
  // Takes the mutex itself for reading the measurement, and releases it before the host hears
  // of the new values.
  if (writeOutputs) WriteOutputParams();
}

void Korvanelle::RebuildGUI(int mode) {
  IGraphics* editor = Editor();
  if (!editor) return;
  {
    // A full build deletes and re-creates the controls the audio block reaches.
    std::lock_guard<std::recursive_mutex> lock(mPlugLock);
    if (mEditorBuild) mEditorBuild->BuildEditorLayout(this, editor, mode);
    if (mode == 0) {
      // New meters and a new graph start with the controls' own defaults: they take the
      // settings' look and scale as at construction.
      ApplyDisplaySettings();
      ApplyGraphViewSettings();
    }
    UpdateUnitLabels();
    ShowSetupPageControls();
  }
  RefreshParamControls();
}

void Korvanelle::ShowSetupPageControls() {
  if (IControl* background = EditorControl(mControlIdx.mBackgroundControlIdx)) background->MarkDirty(true);
  auto hideList = [this](const std::vector<int>& list, bool hidden) {
    for (int idx : list) SetControlHidden(idx, hidden);
  };
  hideList(mSetupPageLists[kMeterViewList], true);
  hideList(mSetupPageLists[kGraphViewList], true);
  SetControlHidden(mControlIdx.mSetupTabsControlIdx, true);
  for (int page = 0; page < kNumSetupPages; ++page) hideList(mSetupPageLists[kMain1List + page], true);
  if (static_cast<int>(mSettingValues[kSetup]) != 0) {
    SetControlHidden(mControlIdx.mSetupTabsControlIdx, false);
    if (mSetupPage >= 0 && mSetupPage < kNumSetupPages) {
      hideList(mSetupPageLists[kMain1List + mSetupPage], false);
    }
  } else if (mDisplayMode != 0) {
    hideList(mSetupPageLists[kGraphViewList], false);
  } else {
    hideList(mSetupPageLists[kMeterViewList], false);
  }
}
