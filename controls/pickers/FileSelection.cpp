/*
 * Brackets the editor's file dialog between two parameter-change calls to the plug-in, while
 * mSelectorState marks the open phase for the owner's drawing.
 */
#include "controls/pickers/FileSelection.h"

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"

FileSelection::FileSelection(int afterCommand, int beforeCommand, int action,
                             const char* directory, const char* extension)
    : mDirectory(directory ? directory : ""),
      mExtension(extension ? extension : ""),
      mAction(action),
      mAfterCommand(afterCommand),
      mBeforeCommand(beforeCommand) {}

void FileSelection::RunClick(IControl& control) {
  IPlugBase* plug = control.mPlug;
  if (!plug || !control.GetGraphics()) return;
  mSelectorState = kDialogOpen;
  control.mRedraw = true;
  if (mBeforeCommand != -1) plug->HandleParamChange(mBeforeCommand);
  // The before-dialog command may have closed the editor; the dialog then counts as cancelled.
  if (IGraphics* graphics = control.GetGraphics()) {
    graphics->PickFile(&mFileName, mAction, &mDirectory, mExtension.c_str());
  } else {
    mFileName.clear();
  }
  // The state changes before the after-dialog command goes out, so its handler already finds the
  // dialog closed; plug was fetched at the start and serves even when the editor has gone.
  mSelectorState = kDialogClosed;
  control.mRedraw = true;
  plug->HandleParamChange(mAfterCommand);
}
