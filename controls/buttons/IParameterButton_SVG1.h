#pragma once
// IParameterButton_SVG1: a value box that shows its parameter's value text and moves the
// normalised value continuously by a drag or the wheel. Hidden, it also carries the "OUT:"
// automation values, which reach it through SetControlValueFromPlug and are not drawn.
#include "controls/buttons/IKnobControlSVG.h"

struct IStyleSet;

class IParameterButton_SVG1 : public IKnobControlSVG {
 public:
  IParameterButton_SVG1(IPlugBase* plug, IRECT rect, int paramIdx, IStyleSet* styleSet,
                        IChannelBlend blend = IChannelBlend());

  // Vertical: a drag over the full height moves the value by 1 / gear of the range (upwards
  // increases it); gear = mGearing x 10 with shift, x 0.5 with control, x 1 otherwise.
  void HandleMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) override;
  // d notches of 0.01 (0.001 with shift, 0.05 with control).
  void HandleMouseWheel(int x, int y, IMouseMod* mod, int d) override;
};
