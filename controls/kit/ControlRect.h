#pragma once
// The rectangle of a control: the resize rule of a control placed by an edge-form rectangle (the
// width form (left, top, right - left, bottom - top), every value scaled with the GUI), and
// whether the control shows anything at all.
#include "framework/graphics/IControl.h"

namespace kvctl {

inline IRECTResize ResizeRuleOf(const IRECT& r) { return IRECTResize(r.left, r.top, r.W(), r.H()); }

// True when the control shows nothing: hidden, or a rectangle without area.
inline bool HiddenOrWithoutArea(const IControl& c) {
  return c.mHide || c.mRECT.W() <= 0 || c.mRECT.H() <= 0;
}

}  // namespace kvctl
