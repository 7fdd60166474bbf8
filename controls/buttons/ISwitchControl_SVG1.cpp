/*
 * Steps through positions counted by the style set's states, so adding a state to the set also
 * adds a stop to the click cycle.
 */
#include "controls/buttons/ISwitchControl_SVG1.h"

#include "controls/buttons/SwitchStep.h"
#include "controls/kit/ControlRect.h"
#include "controls/kit/StyleSet.h"
#include "controls/kit/StyleSetDrawing.h"

ISwitchControl_SVG1::ISwitchControl_SVG1(IPlugBase* plug, IRECT rect, int paramIdx,
                                         IStyleSet* styleSet, IChannelBlend blend, int textSize)
    : IControl(plug, kvctl::ResizeRuleOf(rect), paramIdx, blend),
      mStyleSet(styleSet),
      mTextSize(textSize) {}

int ISwitchControl_SVG1::NumPositions() const { return mStyleSet ? mStyleSet->mNumStates : 0; }

void ISwitchControl_SVG1::HandleMouseDown(int, int, IMouseMod*) {
  // The step comes before MarkDirty(true), which hands mValue to the plug-in; the other way round,
  // the plug-in would get the position from before the click.
  mValue = NextSwitchValue(mValue, NumPositions());
  MarkDirty(true);
}

bool ISwitchControl_SVG1::Draw(IGraphics* graphics) {
  return DrawStyleSetState(*this, mStyleSet, graphics, mTextSize);
}

IRECT ISwitchControl_SVG1::PaintBounds(IGraphics* graphics) {
  return StyleSetStatePaintBounds(*this, mStyleSet, graphics, mTextSize);
}
