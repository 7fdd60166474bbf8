#pragma once
// IBitmapControlClickNew_SVG1: a vector-drawn push button (the loudness match buttons, the graph's
// marker and memory buttons, the colour "Default" buttons). A mouse-down hands its command to the
// plug-in's parameter-change handler and shows the pushed state (state 1 of its style set) until
// the mouse button is released, wherever the release happens. No parameter.
#include "framework/graphics/IControl.h"

struct IStyleSet;

class IBitmapControlClickNew_SVG1 : public IControl {
 public:
  // A negative command still shows the pushed look but sends nothing. textSize: the caption's
  // size at GUI scale 1.0 (scaled as its style's size is), 0 for its style's.
  IBitmapControlClickNew_SVG1(IPlugBase* plug, IRECT rect, IStyleSet* styleSet, int commandId,
                              IChannelBlend blend = IChannelBlend(), int textSize = 0);

  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  void HandleMouseUp(int x, int y, IMouseMod* mod) override;
  bool Draw(IGraphics* graphics) override;
  IRECT PaintBounds(IGraphics* graphics) override;

  IStyleSet* mStyleSet = nullptr;  // owned by the plug-in
  int mCommandId = -1;
  int mTextSize = 0;  // at GUI scale 1.0; 0: the style's size
};
