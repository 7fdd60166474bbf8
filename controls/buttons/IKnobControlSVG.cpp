#include "controls/buttons/IKnobControlSVG.h"

#include "controls/kit/PlaceholderDrawing.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"

IKnobControlSVG::IKnobControlSVG(IPlugBase* plug, IRECT rect, int paramIdx, IStyleSet* styleSet,
                                 IChannelBlend blend)
    : IControl(plug, kvctl::ResizeRuleOf(rect), paramIdx, blend),
      mStyleSet(styleSet),
      mValueParamIdx(paramIdx) {}

IParam* IKnobControlSVG::ValueParam(int valueParamIdx) const {
  return mPlug ? mPlug->GetParam(valueParamIdx) : nullptr;
}

void IKnobControlSVG::PushUserValue() {
  IGraphics* g = GetGraphics();
  if (g) g->mUserGesture = true;
  MarkDirty(true);
  if (g) g->mUserGesture = false;
}

void IKnobControlSVG::ValueBoxMouseDown(int x, int y, IMouseMod* mod) {
  if (mod && mod->option) {
    if (mDefaultValue >= 0.0) {
      mValue = mDefaultValue;
      MarkDirty(true);
    }
    return;
  }
  if (mod && mod->right) {
    BeginValueEntry();
    return;
  }
  HandleMouseDrag(x, y, 0, 0, mod);
}

void IKnobControlSVG::BeginValueEntry() {
  IRECT band = mRECT;
  band.bottom += mText.mSize / 2;
  BeginTextEntryAt(&band);
}

void IKnobControlSVG::ApplyUserValue(double normalized) {
  if (normalized == mValue) return;
  mValue = normalized;
  PushUserValue();
  mRedraw = true;
}

void IKnobControlSVG::DrawValueBox(IGraphics* graphics, int valueParamIdx) {
  if (!graphics || kvctl::NothingToDraw(*this)) return;
  kvctl::DrawOutline(graphics, mRECT, &mBlend);
  const IParam* p = ValueParam(valueParamIdx);
  if (!p) return;
  char text[IParam::kValueTextSize] = {};
  p->FormatValueText(p->mValue, false, text, true);
  kvctl::DrawCentredText(graphics, mText, text, mRECT);
}
