#include "controls/buttons/IBitmapControl_SVG1.h"

#include <algorithm>
#include <cmath>

#include "controls/kit/PlaceholderDrawing.h"
#include "framework/graphics/IGraphics.h"
#include "controls/kit/StyleSet.h"

IBitmapControl_SVG1::IBitmapControl_SVG1(IPlugBase* plug, IRECT rect, IStyleSet* styleSet,
                                         IChannelBlend blend)
    : IControl(plug, kvctl::ResizeRuleOf(rect), -1, blend), mStyleSet(styleSet) {}

int IBitmapControl_SVG1::StateForValue(double value, int stateCount) {
  if (stateCount < 2) return 0;
  const double v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
  return std::min(static_cast<int>((stateCount - 1) * v + 0.5), stateCount - 1);
}

int IBitmapControl_SVG1::CurrentState() const {
  // Until the style sets carry their states, a panel shows two: plain and highlighted.
  const int n = mStyleSet && mStyleSet->mNumStates >= 2 ? mStyleSet->mNumStates : 2;
  return StateForValue(mValue, n);
}

bool IBitmapControl_SVG1::Draw(IGraphics* graphics) {
  if (!graphics || kvctl::NothingToDraw(*this)) return true;
  if (CurrentState() > 0) {
    const IRECT inner(mRECT.left + 1, mRECT.top + 1, mRECT.right - 1, mRECT.bottom - 1);
    if (inner.W() > 0 && inner.H() > 0) graphics->FillRectArea(&kvctl::kFillGrey, &inner, &mBlend);
  }
  kvctl::DrawOutline(graphics, mRECT, &mBlend);
  return true;
}
