#pragma once
// IControlClick: an invisible click area that hands its command id to the plug-in's
// parameter-change handler on a mouse-down (the readouts' alert resets lie over their values).
// A double click sends nothing more; it draws nothing.
#include "framework/graphics/IControl.h"

class IControlClick : public IControl {
 public:
  IControlClick(IPlugBase* plug, IRECT rect, int commandId);

  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  void HandleDoubleClick(int /*x*/, int /*y*/, IMouseMod* /*mod*/) override {}
  bool Draw(IGraphics* /*graphics*/) override { return true; }

  int mCommandId = -1;
};
