#pragma once
// IPanelControl: a rectangle filled with one colour (the editor's background panel).
#include "framework/graphics/IControl.h"

class IPanelControl : public IControl {
 public:
  IPanelControl(IPlugBase* plug, const IRECTResize& rule, const IColor& color,
                IChannelBlend blend = IChannelBlend())
      : IControl(plug, rule, -1, blend), mColor(color) {}
  bool Draw(IGraphics* graphics) override;

  IColor mColor;
};
