#pragma once
// IFileSelectorControl_New: an image button that chooses a file through the editor's file
// dialog (the tool bar's CSV and log export buttons). The strip has two frames: frame 1 the
// normal look, frame 2 while the dialog is open. The control takes the size of one frame at GUI
// scale 1 at the rectangle's left and top; Rescale makes the strip for the GUI scale.
// No parameter; the commands go straight to the plug-in's parameter-change handler.
#include "controls/buttons/IBitmapControlExt.h"
#include "controls/pickers/FileSelection.h"

class IFileSelectorControl_New : public IBitmapControlExt, public FileSelection {
 public:
  // Only rect.left and rect.top are used. action: FileSelection::kSaveDialog for a save dialog, any
  // other value an open dialog; beforeCommand -1: none.
  IFileSelectorControl_New(IPlugBase* plug, IRECT rect, int afterCommand, int beforeCommand,
                           const IImage* image, int action, const char* directory,
                           const char* extension);

  // The click protocol (FileSelection::RunClick); modifiers are not looked at.
  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  // Frame 2 while the dialog is open, frame 1 otherwise.
  bool Draw(IGraphics* graphics) override;
};
