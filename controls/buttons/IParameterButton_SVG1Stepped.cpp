/*
 * Moves the value over a grid in parameter units: the normalised value is converted to units,
 * snapped and converted back. Drags gather movement until the snapped result changes, while the
 * wheel steps at once. Both end in PushUserValue even when the value stayed put.
 */
#include "controls/buttons/IParameterButton_SVG1Stepped.h"

#include <algorithm>
#include <cmath>

#include "framework/plug/IParam.h"

namespace {
double Snap(double v, double step) { return std::floor(v / step + 0.5) * step; }
}  // namespace

IParameterButton_SVG1Stepped::IParameterButton_SVG1Stepped(IPlugBase* plug, IRECT rect,
                                                           int paramIdx, IStyleSet* styleSet,
                                                           IChannelBlend blend)
    : IKnobControlSVG(plug, rect, paramIdx, styleSet, blend) {}

void IParameterButton_SVG1Stepped::HandleMouseDrag(int, int, int dX, int dY, IMouseMod* mod) {
  const IParam* p = ValueParam(mValueParamIdx);
  const int len = mDragLength == -1 ? std::max(mRECT.W(), mRECT.H()) : mDragLength;
  double gear, step;
  if (mod && mod->shift) {
    gear = mGearing * 100.0;
    step = mFineStep;
  } else if (mod && mod->control) {
    gear = mGearing * 0.5;
    step = mCoarseStep;
  } else {
    gear = mGearing * 20.0;
    step = mStep;
  }
  // Without a parameter, a drag length or a step there is nothing to move; the value is
  // still handed on as below.
  if (p && len > 0 && step > 0.0 && gear > 0.0) {
    const double d = mHorizontalDrag ? dX : -dY;
    // Kept between events because mValue does not move before a step is crossed. On a linear range
    // of 0 to 100 at value 50, with step 1, gearing 4 (gear 80) and a drag length of 100 pixels,
    // it takes about 40 pixels to reach 50.5 and snap to 51.
    mDragAccum += d / len;
    const double candidate = std::clamp(mDragAccum / gear + mValue, 0.0, 1.0);
    const double cur = p->FromNormalizedRaw(mValue);
    const double next = p->FromNormalizedRaw(candidate);
    if (Snap(cur, step) != Snap(next, step)) {
      mValue = p->ToNormalized(Snap(next, step));
      mDragAccum = 0.0;
    }
  }
  PushUserValue();
}

void IParameterButton_SVG1Stepped::HandleMouseWheel(int, int, IMouseMod* mod, int d) {
  const double step =
      mod && mod->shift ? mFineStep : (mod && mod->control ? mCoarseStep : mStep);
  const IParam* p = ValueParam(mValueParamIdx);
  if (p && step > 0.0) {
    const double q = Snap(p->FromNormalizedRaw(mValue), step);
    mValue = p->ToNormalized(d * step + q);
  }
  PushUserValue();
}
