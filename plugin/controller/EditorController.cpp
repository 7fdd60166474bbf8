// The editor's controls as the controller reaches them: by index, in the editor's list.
#include "plugin/controller/EditorController.h"

#include "controls/pickers/FileSelection.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"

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
