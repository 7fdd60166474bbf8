#pragma once
// IBitmapControl_SVG1: a vector-drawn panel (readout panels and frames) showing the state of its
// style set that its value selects. No parameter; the plug-in sets the value through
// ApplyValueFromPlug and shows or hides some panels.
#include "framework/graphics/IControl.h"

struct IStyleSet;

class IBitmapControl_SVG1 : public IControl {
 public:
  IBitmapControl_SVG1(IPlugBase* plug, IRECT rect, IStyleSet* styleSet,
                      IChannelBlend blend = IChannelBlend());

  bool Draw(IGraphics* graphics) override;
  IRECT PaintBounds(IGraphics* graphics) override;
  // The rectangle and the entries its state shows.
  bool DescribeLook(ControlLook* look) override;

  // The state of the current value among the set's states (0 without a set).
  int CurrentState() const;

  IStyleSet* mStyleSet = nullptr;  // owned by the plug-in
};
