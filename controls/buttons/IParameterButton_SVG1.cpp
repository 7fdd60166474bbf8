/*
 * Converts drag distance and wheel notches straight into normalised value changes, with no step
 * grid, and ends each event in PushUserValue.
 */
#include "controls/buttons/IParameterButton_SVG1.h"

IParameterButton_SVG1::IParameterButton_SVG1(IPlugBase* plug, IRECT rect, int paramIdx,
                                             IStyleSet* styleSet, IChannelBlend blend)
    : IKnobControlSVG(plug, rect, paramIdx, styleSet, blend) {}

void IParameterButton_SVG1::HandleMouseDrag(int, int, int dX, int dY, IMouseMod* mod) {
  const double gear =
      mGearing * (mod && mod->shift ? 10.0 : (mod && mod->control ? 0.5 : 1.0));
  // A box without extent in the drag direction does not move (no division by zero).
  if (mHorizontalDrag) {
    const int w = mRECT.W();
    if (w != 0) mValue += (static_cast<double>(dX) / w) / gear;
  } else {
    // Negative for a rectangle whose bottom lies below its top, so moving up (negative dY) raises
    // the value: at height 100 and gear 4, a dY of -50 adds 0.5 / 4 = 0.125.
    const int h = mRECT.top - mRECT.bottom;
    if (h != 0) mValue += (static_cast<double>(dY) / h) / gear;
  }
  PushUserValue();
}

void IParameterButton_SVG1::HandleMouseWheel(int, int, IMouseMod* mod, int d) {
  const double notch = mod && mod->shift ? 0.001 : (mod && mod->control ? 0.05 : 0.01);
  mValue += d * notch;
  PushUserValue();
}
