#pragma once
// ISwitchControl_Ext: an on/off or multi-position switch drawn from an image strip, one frame per
// position (the tool bar's metering, sync, automation, view and set-up switches, the graph's
// run/stop button). Each click, the second of a double click included, steps to the next frame's
// value and hands it to the parameter.
#include "controls/buttons/IBitmapControlExt.h"

class ISwitchControl_Ext : public IBitmapControlExt {
 public:
  // At (x, y) with the size of one frame of the image, bound to the parameter.
  ISwitchControl_Ext(IPlugBase* plug, int x, int y, int paramIdx, const IImage* image,
                     int blendMethod = 0);

  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  void HandleDoubleClick(int x, int y, IMouseMod* mod) override { HandleMouseDown(x, y, mod); }

 protected:
  // One frame on, wrapping after the last.
  void Step();
};

// ISwitchControl_Layout: the image switch of the editor's layout (full or compact). A click steps
// it and sets the parameter directly; the parameter's change resizes the editor, so the switch
// does not mark itself dirty, and a double click does nothing more.
class ISwitchControl_Layout : public ISwitchControl_Ext {
 public:
  using ISwitchControl_Ext::ISwitchControl_Ext;

  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  void HandleDoubleClick(int /*x*/, int /*y*/, IMouseMod* /*mod*/) override {}
};
