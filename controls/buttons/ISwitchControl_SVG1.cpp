#include "controls/buttons/ISwitchControl_SVG1.h"

#include "controls/kit/PlaceholderDrawing.h"
#include "framework/graphics/IGraphics.h"
#include "controls/kit/StyleSet.h"

ISwitchControl_SVG1::ISwitchControl_SVG1(IPlugBase* plug, IRECT rect, int paramIdx,
                                         IStyleSet* styleSet, IChannelBlend blend)
    : IControl(plug, kvctl::ResizeRuleOf(rect), paramIdx, blend), mStyleSet(styleSet) {}

int ISwitchControl_SVG1::NumPositions() const {
  const int n = mStyleSet ? mStyleSet->mNumStates : 0;
  return n >= 2 ? n : 2;
}

void ISwitchControl_SVG1::Step() {
  mValue += 1.0 / (NumPositions() - 1);
  // A little over 1 still counts as the last position (sums of thirds do not add up exactly).
  if (mValue > 1.001) mValue = 0.0;
}

void ISwitchControl_SVG1::HandleMouseDown(int, int, IMouseMod*) {
  Step();
  MarkDirty(true);
}

bool ISwitchControl_SVG1::Draw(IGraphics* graphics) {
  if (!graphics || kvctl::NothingToDraw(*this)) return true;
  char text[40];
  kvctl::FormatControlValue(*this, text, sizeof text);
  kvctl::DrawPlaceholder(graphics, *this, text);
  return true;
}
