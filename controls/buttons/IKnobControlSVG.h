#pragma once
// IKnobControlSVG: what the vector-drawn value boxes share: the style set, the parameter
// shown, the drag direction and gearing, and what both boxes do alike (the mouse-down rule,
// text entry, drawing the value, and handing a changed value to the plug-in as a user
// gesture). The boxes differ only in how a drag and the wheel move the value.
#include <string>

#include "framework/graphics/IControl.h"

class IParam;
struct IStyleSet;

class IKnobControlSVG : public IControl {
 public:
  IKnobControlSVG(IPlugBase* plug, IRECT rect, int paramIdx, IStyleSet* styleSet = nullptr,
                  IChannelBlend blend = IChannelBlend());

  void HandleMouseDown(int x, int y, IMouseMod* mod) override { ValueBoxMouseDown(x, y, mod); }
  void HandleDoubleClick(int /*x*/, int /*y*/, IMouseMod* /*mod*/) override { BeginValueEntry(); }
  // Entry 0 of every visible layer of the style set (a box always shows its first state), then
  // the parameter's value text, display texts included, in the set's text style.
  bool Draw(IGraphics* graphics) override;
  IRECT PaintBounds(IGraphics* graphics) override;
  void ApplyValueFromUser(double normalized) override { ApplyUserValue(normalized); }

  // The text the box shows: the bound parameter's own value, with its display text where it
  // has one ("Instant"); empty without a parameter.
  std::string ValueText() const;

  IStyleSet* mStyleSet = nullptr;  // owned by the plug-in
  int mValueParamIdx = -1;
  int mHorizontalDrag = 0;  // 0: vertical drag
  double mGearing = 4.0;

 protected:
  // The parameter shown and stepped, or null.
  IParam* ValueParam(int valueParamIdx) const;
  // Raises the editor's mUserGesture, hands the value to the plug-in with MarkDirty(true), and
  // puts the flag back as it was, so the parameter-change handler sees a change by the user.
  void PushUserValue();
  // Option: back to the default value when one is known; right button (or command-click):
  // text entry; otherwise a drag without movement.
  void ValueBoxMouseDown(int x, int y, IMouseMod* mod);
  // Opens the text entry over the value's text band, half a text size taller at the bottom, in
  // the box's text style.
  void BeginValueEntry();
  // An entered (or pushed back) value: when it differs, it becomes the value and goes to the
  // plug-in as a user gesture, and the box asks for one more paint.
  void ApplyUserValue(double normalized);
};
