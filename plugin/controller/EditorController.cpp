// The editor's controls as the controller reaches them: by index, in the editor's list; the
// colour records beside their settings, the redraws that colour and text changes ask for, and
// the controller's part of the editor build's target.
#include "plugin/controller/EditorController.h"

#include <cstdio>

#include "controls/pickers/FileSelection.h"
#include "editor/styles/StyleIds.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"
#include "meter/ParameterTable.h"
#include "plugin/controller/ReadoutUnitTexts.h"

static_assert(kNumStyleIds == EditorController::kNumStyleSets, "one style id per style set");

const char* const EditorController::UnitStringTable[19] = {
    "dB", "LU", "LK", "FS", "", "TP", "dB", "LU", "LK", "FS",
    "", "Peak Max", "TruePeak Max", "LRA", "PLR", "PSR", "LRA DIAL", "PLR DIAL", "PSR DIAL"};

IGraphics* EditorController::Editor() const { return dynamic_cast<IGraphics*>(mPlug.GetGUI()); }

IControl* EditorController::EditorControl(int controlIdx) const {
  IGraphics* editor = Editor();
  if (!editor || controlIdx < 0 || controlIdx >= editor->NControls()) return nullptr;
  return editor->GetControl(controlIdx);
}

void EditorController::RequestRedraw(int controlIdx) {
  if (IControl* c = EditorControl(controlIdx)) {
    c->mRedraw = true;
    c->MarkDirty(false);
  }
}

bool EditorController::UserGesture() const {
  const IGraphics* editor = Editor();
  return editor && editor->mUserGesture;
}

FileSelection* EditorController::ExportSelector(int slot) const {
  if (slot < 0 || slot >= ControlIndices::kNumExportSelectors) return nullptr;
  return dynamic_cast<FileSelection*>(EditorControl(mControlIdx.mExportSelectorIdx[slot]));
}

void EditorController::OnSettingStored(int paramIdx, double value) {
  const ParamSpec* entry = ParamSpecAt(paramIdx);
  if (entry && entry->IsColor()) {
    mColorRecords[static_cast<std::size_t>(paramIdx)] =
        ColorRecord::FromPacked(static_cast<int>(value));
  }
}

void EditorController::ShowZeroTime() {
  char zero[20];
  std::snprintf(zero, sizeof zero, " %02d:%02d:%02d.%01d", 0, 0, 0, 0);
  SetControlText(mControlIdx.mTimeValueControlIdx, zero);
  RequestRedraw(mControlIdx.mReadoutPanelControlIdx);
}

void EditorController::RedrawColorPanels(ColorPanels which) {
  if (which == ColorPanels::kReadoutColors) {
    RequestRedraw(mControlIdx.mGUI2PanelIdx);
    RequestRedraw(mControlIdx.mReadoutPanelControlIdx);
  } else {
    RequestRedraw(mControlIdx.mGUI1PanelIdx);
  }
}

void EditorController::RedrawControlsOf(int paramIdx) {
  IGraphics* editor = Editor();
  if (!editor) return;
  for (int i = 0; i < editor->NControls(); ++i) {
    IControl* c = editor->GetControl(i);
    if (c && c->mParamIdx == paramIdx) RequestRedraw(i);
  }
}

void EditorController::ShowTooltips(bool on) {
  IGraphics* editor = Editor();
  if (!editor) return;
  // Tooltips need mouse-over events; turning them off leaves those alone.
  editor->mEnableTooltips = on;
  if (on) editor->mHandleMouseOver = true;
}

void EditorController::FillEditorTarget(EditorBuildTarget& t) {
  t.indices = &mControlIdx;
  t.graphControlIdx = &mGraphControlIdx;
  t.triggerControlIdx = &mTriggerControlIdx;
  t.pageLists = mSetupPageLists;
  t.styleSets = &mStyleSets;
  t.textTemplates = mTextTemplates;
  t.noValueText = mNoValueText;
  t.unitTexts = ReadoutUnitTextsOf(*this);
  t.meterViewBuilt = [this] { SetUpMeterView(); };
}
