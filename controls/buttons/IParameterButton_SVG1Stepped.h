#pragma once
// IParameterButton_SVG1Stepped: a value box that moves its parameter in whole steps given in
// parameter units: mStep, mFineStep with shift, mCoarseStep with control. Drag movement is
// collected in mDragAccum until it crosses a step, so slow drags add up.
#include "controls/buttons/IKnobControlSVG.h"

struct IStyleSet;

class IParameterButton_SVG1Stepped : public IKnobControlSVG {
 public:
  IParameterButton_SVG1Stepped(IPlugBase* plug, IRECT rect, int paramIdx, IStyleSet* styleSet,
                               IChannelBlend blend = IChannelBlend());

  void HandleMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) override;
  // The value snapped to the step grid, then d steps on.
  void HandleMouseWheel(int x, int y, IMouseMod* mod, int d) override;

  double mDragAccum = 0.0;  // drag since the last step, in drag lengths
  double mStep = 1.0;
  double mFineStep = 0.1;
  double mCoarseStep = 3.0;
  int mDragLength = -1;  // pixels per drag length; -1: the larger of width and height
};
