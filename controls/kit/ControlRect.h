#pragma once
// The resize rule of a control placed by an edge-form rectangle: the width form (left, top,
// right - left, bottom - top), every value scaled with the GUI.
#include "framework/graphics/IControl.h"

namespace kvctl {

inline IRECTResize ResizeRuleOf(const IRECT& r) { return IRECTResize(r.left, r.top, r.W(), r.H()); }

}  // namespace kvctl
