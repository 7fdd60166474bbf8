/*
 * Holds a control's normalized value and turns changes to it into repaints and parameter updates.
 * Changes from the plug-in and from the user both end in MarkDirty, which clamps the value, flags
 * the control and, for user changes only, sends the value to the plug-in. Setting mRedraw as well
 * makes the next ClearDirty leave the control dirty, so it stays due for one more paint.
 * GetResizedRECT works apart from this, deriving a rectangle from the resize rule, offsets and
 * scales.
 */
#include "framework/graphics/IControl.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"

IControl::IControl(IPlugBase* plug, const IRECTResize& rule, int paramIdx, IChannelBlend blend)
    : IResize(rule), mPlug(plug), mParamIdx(paramIdx), mBlend(blend) {
  // The plain values of the width form, whatever their kinds: the first rescale applies them.
  const IRECTp* w = rule.mByWidth;
  mRECT = mHitRect = IRECT(w[0].value, w[1].value, w[0].value + w[2].value, w[1].value + w[3].value);
  if (paramIdx >= 0 && plug) {
    // Without a parameter the default stays at -1, which the double click and ApplyValueFromPlug
    // read as no default set.
    if (const IParam* p = plug->GetParam(paramIdx)) mDefaultValue = p->ToNormalized(p->mDefault);
  }
}

IGraphics* IControl::GetGraphics() const { return GraphicsOf(mPlug); }

void IControl::HandleMouseDown(int, int, IMouseMod* mod) {
  if (mod && mod->right) BeginTextEntry();
}

void IControl::HandleDoubleClick(int, int, IMouseMod*) {
  if (mDefaultValue >= 0.0) {
    mValue = mDefaultValue;
    MarkDirty(true);
  }
}

void IControl::ApplyValueFromPlug(double normalized) {
  if (mDefaultValue < 0.0) {
    // A control without a parameter takes its first value as its default too.
    mValue = mDefaultValue = normalized;
    return;
  }
  if (mValue == normalized) return;
  mValue = normalized;
  // Not pushed, because the value came from the plug-in and would only be echoed back to it.
  MarkDirty(false);
  mRedraw = true;
}

void IControl::ApplyValueFromUser(double normalized) {
  if (mValue == normalized) return;
  mValue = normalized;
  MarkDirty(true);
  mRedraw = true;
}

void IControl::SetHidden(bool hide) {
  mHide = hide;
  mRedraw = true;
  MarkDirty(false);
}

void IControl::SuppressDraw(bool suppress) {
  mDrawSuppressed = suppress;
  mRedraw = true;
  MarkDirty(false);
}

void IControl::SetGrayed(bool grayed) {
  mGrayed = grayed;
  mBlend.mWeight = grayed ? 0.25f : 1.0f;
  MarkDirty(false);
}

// Changes the blend weight but not mGrayed, so the control looks greyed while its state stays as
// it was.
void IControl::SetGrayedLook(bool grayed) {
  mBlend.mWeight = grayed ? 0.25f : 1.0f;
  MarkDirty(false);
}

bool IControl::HitTest(int x, int y) {
  if (mHitRect.Empty()) return false;
  // Right and bottom edges are excluded, so neighbours sharing an edge never both claim a point:
  // 10 to 20 takes in 10 and 19 but not 20.
  return x >= mHitRect.left && x < mHitRect.right && y >= mHitRect.top && y < mHitRect.bottom;
}

void IControl::MarkDirty(bool pushParamToPlug) {
  // Clamped before the push, so the plug-in gets the same value the control keeps: with limits 0.2
  // and 0.8, a value of 0.9 is stored and sent as 0.8.
  mValue = mValue < mClampLo ? mClampLo : std::min(mValue, mClampHi);
  mDirty = true;
  if (pushParamToPlug && mPlug && mParamIdx >= 0) mPlug->SetParameterFromGUI(mParamIdx, mValue);
}

void IControl::ApplyAuxValueFromPlug(int auxIdx, double value) {
  // Callers pass a position from AuxParamIdx; any other position is ignored.
  if (auxIdx < 0 || auxIdx >= static_cast<int>(mAuxParams.size())) return;
  AuxParam& aux = mAuxParams[static_cast<std::size_t>(auxIdx)];
  if (aux.mValue == value) return;
  // Stored as given: MarkDirty clamps mValue only.
  aux.mValue = value;
  MarkDirty(false);
  mRedraw = true;
}

void IControl::BeginTextEntry() {
  if (mParamIdx < 0 || mPromptDisabled || !mPlug) return;
  const IParam* param = mPlug->GetParam(mParamIdx);
  if (!param) return;
  if (param->DisplayTextCount() > 0) {
    OpenTextEntry(mRECT);
    return;
  }
  const int cx = static_cast<int>((mRECT.left + mRECT.right) * 0.5);
  const int cy = static_cast<int>((mRECT.top + mRECT.bottom) * 0.5);
  // A parameter without display texts gets a 40 by 16 box on the control's centre, whatever the
  // control's size: 100, 50, 200, 90 gives 130, 62, 170, 78.
  OpenTextEntry(IRECT(cx - 20, cy - 8, cx + 20, cy + 8));
}

void IControl::BeginTextEntryAt(const IRECT* rect) {
  if (mParamIdx < 0 || mPromptDisabled || !mPlug || !rect) return;
  OpenTextEntry(*rect);
}

void IControl::OpenTextEntry(const IRECT& rect) {
  IGraphics* graphics = GetGraphics();
  if (!graphics) return;
  // A copy, because the editor takes a pointer it may write through and the caller's rectangle is
  // const.
  IRECT r = rect;
  graphics->BeginTextEntry(this, mPlug->GetParam(mParamIdx), &r);
  mRedraw = true;
}

int IControl::AuxParamIdx(int paramIdx) const {
  for (std::size_t i = 0; i < mAuxParams.size(); ++i)
    if (mAuxParams[i].mParamIdx == paramIdx) return static_cast<int>(i);
  return -1;
}

IRECT GetResizedRECT(const IControl* c) {
  if (!c) return IRECT();
  auto xr = [c](const IRECTp& p) {
    if (p.kind == IRECTp::kScaled) return static_cast<int>(p.value * c->mScaleX);
    // The offset is added before scaling: value 20 with offset 100 at scale 1.5 gives 180. An
    // entry of the other axis' offset kind falls through and is returned unscaled.
    if (p.kind == IRECTp::kOffsetX) return static_cast<int>((p.value + c->mOffsetX) * c->mScaleX);
    return p.value;
  };
  auto yr = [c](const IRECTp& p) {
    if (p.kind == IRECTp::kScaled) return static_cast<int>(p.value * c->mScaleY);
    if (p.kind == IRECTp::kOffsetY) return static_cast<int>((p.value + c->mOffsetY) * c->mScaleY);
    return p.value;
  };
  const IRECTResize& rule = c->mRECTResize;
  if (rule.mMode == 1) {
    const IRECTp1* e = rule.mByEdge;
    // Each edge is scaled and truncated by itself, so controls that share an edge value still meet
    // at any scale.
    return IRECT(xr(e[0]), yr(e[1]), xr(e[2]), yr(e[3]));
  }
  if (rule.mMode == 0) {
    const IRECTp* w = rule.mByWidth;
    const int left = xr(w[0]);
    const int top = yr(w[1]);
    // A width of kind 1 and a height of kind 2 are computed from the left and top values.
    int width, height;
    if (w[2].kind == IRECTp::kOffsetX)
      width = static_cast<int>((w[0].value + c->mOffsetX) * c->mScaleX);
    else
      width = xr(w[2]);
    if (w[3].kind == IRECTp::kOffsetY)
      height = static_cast<int>((w[1].value + c->mOffsetY) * c->mScaleY);
    else
      height = yr(w[3]);
    // Position and size are truncated separately, so the far edge can land a pixel short of the
    // edge form: left 33 and width 33 at scale 1.5 give 49 + 49 = 98, where an edge at 66 gives
    // 99.
    return IRECT(left, top, left + width, top + height);
  }
  return IRECT();
}
