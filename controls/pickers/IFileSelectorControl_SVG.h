#pragma once
// IFileSelectorControl_SVG: a vector-drawn button that chooses a file through the editor's file
// dialog (the colour-scheme load and save buttons of the set-up pages). Drawn from a style set:
// entry 0 of each visible layer, the second entry (the pressed look) while the dialog is open.
// No parameter; the commands go straight to the plug-in's parameter-change handler.
#include "controls/pickers/FileSelection.h"
#include "framework/graphics/IControl.h"

struct IStyleSet;

class IFileSelectorControl_SVG : public IControl, public FileSelection {
 public:
  // action: FileSelection::kSaveDialog for a save dialog, any other value an open dialog;
  // beforeCommand -1: none. The style set is not owned and may be null (nothing drawn).
  IFileSelectorControl_SVG(IPlugBase* plug, IRECT rect, int afterCommand, int beforeCommand,
                           IStyleSet* style, int action, const char* directory,
                           const char* extension);

  // The click protocol (FileSelection::RunClick); modifiers are not looked at.
  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  bool Draw(IGraphics* graphics) override;
  IRECT PaintBounds(IGraphics* graphics) override;

  IStyleSet* mStyleSet = nullptr;

 private:
  int DrawnState() const { return mSelectorState == kDialogOpen ? 1 : 0; }
};
