/*
 * Shows the style set state that the control's value selects and handles no mouse input of its
 * own. Drawing, paint bounds and look description each pass this control and its style set to the
 * kit.
 */
#include "controls/buttons/IBitmapControl_SVG1.h"

#include "controls/kit/ControlRect.h"
#include "controls/kit/StyleSet.h"
#include "controls/kit/StyleSetDrawing.h"

IBitmapControl_SVG1::IBitmapControl_SVG1(IPlugBase* plug, IRECT rect, IStyleSet* styleSet,
                                         IChannelBlend blend)
    : IControl(plug, kvctl::ResizeRuleOf(rect), -1, blend), mStyleSet(styleSet) {}

int IBitmapControl_SVG1::CurrentState() const {
  // The state count is read through the set, so a null set must be caught first.
  return mStyleSet ? StateForValue(mValue, mStyleSet->mNumStates) : 0;
}

bool IBitmapControl_SVG1::Draw(IGraphics* graphics) {
  return DrawStyleSetState(*this, mStyleSet, graphics);
}

IRECT IBitmapControl_SVG1::PaintBounds(IGraphics* graphics) {
  return StyleSetStatePaintBounds(*this, mStyleSet, graphics);
}

bool IBitmapControl_SVG1::DescribeLook(ControlLook* look) {
  AddStyleSetStateLook(look, *this, mStyleSet);
  return true;
}
