/*
 * Holds the shared behaviour of the value boxes: a press resets, opens text entry or starts a
 * drag, and changed values leave through PushUserValue. The derived classes supply the drag and
 * wheel arithmetic. The displayed text is formatted afresh from the parameter, not from mValue, so
 * drawing and paint bounds follow what the plug-in holds.
 */
#include "controls/buttons/IKnobControlSVG.h"

#include "controls/kit/ControlRect.h"
#include "controls/kit/StyleSet.h"
#include "controls/kit/StyleSetDrawing.h"
#include "controls/kit/TextPlacement.h"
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
  // The flag is restored, not cleared: a value the plug-in pushes back while the mouse is still
  // held must leave the gesture standing for the changes after it.
  IGraphics* g = GetGraphics();
  const bool held = g && g->mUserGesture;
  if (g) g->mUserGesture = true;
  MarkDirty(true);
  if (g) g->mUserGesture = held;
}

void IKnobControlSVG::ValueBoxMouseDown(int x, int y, IMouseMod* mod) {
  if (mod && mod->option) {
    // A negative default means none is known; the click is then used up without changing the
    // value.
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
  // Zero movement still runs the derived class's drag handler, which ends in PushUserValue, so a
  // plain press hands over the current value once.
  HandleMouseDrag(x, y, 0, 0, mod);
}

void IKnobControlSVG::BeginValueEntry() {
  IRECT band = mRECT;
  if (IShapeStyle* e = StyleTextEntry(mStyleSet)) {
    mText = e->mTextStyle;
    band = TextBand(mRECT, e->mTextStyle.mSize, e->mTextVAlign);
  }
  // mText must already hold the style's text here, because the extra height comes from its size: a
  // size of 14 lowers the bottom by 7.
  band.bottom += mText.mSize / 2;
  BeginTextEntryAt(&band);
}

void IKnobControlSVG::ApplyUserValue(double normalized) {
  // Stops an unchanged value from being sent to the plug-in again as a user gesture.
  if (normalized == mValue) return;
  mValue = normalized;
  PushUserValue();
  mRedraw = true;
}

std::string IKnobControlSVG::ValueText() const {
  const IParam* p = ValueParam(mValueParamIdx);
  if (!p) return std::string();
  char text[IParam::kValueTextSize] = {};
  p->FormatValueText(p->mValue, false, text, true);
  return text;
}

bool IKnobControlSVG::Draw(IGraphics* graphics) {
  return DrawStyleBoxWithText(mStyleSet, graphics, mRECT, &mBlend, ValueText().c_str(), &mText);
}

IRECT IKnobControlSVG::PaintBounds(IGraphics* graphics) {
  return StyleBoxWithTextPaintBounds(mStyleSet, graphics, mRECT, ValueText().c_str());
}
