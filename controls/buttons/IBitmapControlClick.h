#pragma once
// IBitmapControlClick: a push button drawn from a two-frame image (the tool bar's reset button).
// A mouse-down hands its command to the plug-in's parameter-change handler and shows frame 2
// until the mouse button is released; a double click sends nothing more. No parameter.
#include "controls/buttons/IBitmapControlExt.h"

class IBitmapControlClick : public IBitmapControlExt {
 public:
  IBitmapControlClick(IPlugBase* plug, int x, int y, const IImage* image, int commandId,
                      int blendMethod = 0);

  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  void HandleMouseUp(int x, int y, IMouseMod* mod) override;
  void HandleDoubleClick(int /*x*/, int /*y*/, IMouseMod* /*mod*/) override {}
  void HandleFileDrop(const char* /*path*/) override {}

  int mCommandId = -1;
};
