#pragma once
// IBitmapControl_SVG1: a vector-drawn panel (readout panels and frames) whose value chooses
// the state of its style set it shows. No parameter; the plug-in sets the value through
// ApplyValueFromPlug and shows or hides some panels.
#include "framework/graphics/IControl.h"

struct IStyleSet;

class IBitmapControl_SVG1 : public IControl {
 public:
  IBitmapControl_SVG1(IPlugBase* plug, IRECT rect, IStyleSet* styleSet,
                      IChannelBlend blend = IChannelBlend());

  void Rescale(double scaleX, double scaleY) override { IControl::Rescale(scaleX, scaleY); }
  // For now: the outline, filled in a translucent grey in every state above 0.
  bool Draw(IGraphics* graphics) override;

  // The state a value selects among stateCount states: 0 for fewer than two, else the nearest
  // of 0 .. stateCount - 1 to value x (stateCount - 1), values outside [0, 1] at the ends.
  static int StateForValue(double value, int stateCount);
  // The state of the current value; a panel without style set counts two states.
  int CurrentState() const;

  IStyleSet* mStyleSet = nullptr;  // owned by the plug-in
};
