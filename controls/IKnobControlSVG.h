#pragma once
// IKnobControlSVG: what the vector-drawn value boxes share: the drag direction and
// gearing, and what both boxes do alike (the mouse-down rule, text entry, drawing the value,
// and handing a changed value to the plug-in as a user gesture).
#include "framework/graphics/IControl.h"

class IParam;

class IKnobControlSVG : public IControl {
 public:
  IKnobControlSVG(IPlugBase* plug, IRECT rect, int paramIdx, IChannelBlend blend = IChannelBlend());

  int mHorizontalDrag = 0;  // 0: vertical drag
  double mGearing = 4.0;

 protected:
  // The parameter shown and stepped, or null.
  IParam* ValueParam(int valueParamIdx) const;
  // Raises the editor's mUserGesture, hands the value to the plug-in with MarkDirty(true), and
  // lowers the flag again, so the parameter-change handler sees a change by the user.
  void PushUserValue();
  // Option: back to the default value when one is known; right button (or command-click):
  // text entry; otherwise a drag without movement.
  void ValueBoxMouseDown(int x, int y, IMouseMod* mod);
  // Opens the text entry over the value, half a text size taller at the bottom.
  void BeginValueEntry();
  // An entered (or pushed back) value: when it differs, it becomes the value and goes to the
  // plug-in as a user gesture, and the box asks for one more paint.
  void ApplyUserValue(double normalized);
  // For now: the outline with the parameter's value text.
  void DrawValueBox(IGraphics* graphics, int valueParamIdx);
};
