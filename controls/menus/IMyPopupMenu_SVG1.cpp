/*
 * Turns clicks and wheel notches on the box into a normalized parameter value. Item indices and
 * parameter values are the same numbers, so the current item is read from the parameter, while
 * mValue carries a new choice until MarkDirty or SetParameterFromGUI passes it on. Drawing and
 * measuring read the parameter again, not mValue.
 */
#include "controls/menus/IMyPopupMenu_SVG1.h"

#include <algorithm>
#include <cmath>

#include "controls/kit/ControlRect.h"
#include "controls/kit/StyleSet.h"
#include "controls/kit/StyleSetDrawing.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"
#include "framework/plug/IPlugBase.h"
#include "framework/plug/PlugText.h"

IMyPopupMenu_SVG1::IMyPopupMenu_SVG1(IPlugBase* plug, IRECT rect, int paramIdx, IStyleSet* styleSet,
                                     int textSize)
    : IControl(plug, kvctl::ResizeRuleOf(rect), paramIdx, IChannelBlend(0, 1.0f)),
      mStyleSet(styleSet),
      mTextSize(textSize) {
  mParam = plug ? plug->GetParam(paramIdx) : nullptr;
  mNumItems = mParam ? mParam->DisplayTextCount() : 0;
  for (int i = 0; i < mNumItems; ++i) {
    const char* text = mParam->GetDisplayTextForValue(i);
    mMenu.AddItem(text ? text : "");
  }
  mMenu.CheckOnlyItem(CurrentItem());
}

int IMyPopupMenu_SVG1::CurrentItem() const {
  if (!mParam || !std::isfinite(mParam->mValue)) return 0;
  // The clamp keeps the cast within the range of int. A fraction is cut, so 2.7 gives item 2, and
  // the result can still lie outside the menu.
  return static_cast<int>(std::clamp(mParam->mValue, -1.0e6, 1.0e6));
}

bool IMyPopupMenu_SVG1::ChooseFromMenu() {
  mMenu.CheckOnlyItem(CurrentItem());
  IGraphics* g = GetGraphics();
  if (!g) return false;
  IRECT at = mRECT;
  IPopupMenu* chosen = g->CreateIPopupMenu(&mMenu, &at);
  // The returned pointer tells which menu the choice came from; with any other result, null
  // included, mValue stays as it was.
  if (chosen != &mMenu) return false;
  const int i = mMenu.GetChosenItemIdx();
  if (i < 0 || i >= mNumItems) return false;
  mMenu.CheckOnlyItem(i);
  // A parameter of one text has only the value 0.
  mValue = mNumItems > 1 ? static_cast<double>(i) / (mNumItems - 1) : 0.0;
  return true;
}

void IMyPopupMenu_SVG1::HandleMouseDown(int, int, IMouseMod*) {
  ChooseFromMenu();
  mRedraw = true;
  MarkDirty(true);
}

void IMyPopupMenu_SVG1::HandleMouseWheel(int, int, IMouseMod*, int d) {
  // std::clamp needs an upper bound that is not below the lower one, so a box without items has to
  // leave here.
  if (mNumItems < 1) return;
  // With 5 items and the parameter at 2, d = 1 gives item 1 and the value 0.25; at either end the
  // index stays put.
  const int i = std::clamp(CurrentItem() - d, 0, mNumItems - 1);
  mValue = mNumItems > 1 ? static_cast<double>(i) / (mNumItems - 1) : 0.0;
  mRedraw = true;
  MarkDirty(true);
}

void IMyPopupMenuGUIScale_SVG1::HandleMouseDown(int, int, IMouseMod*) {
  ChooseFromMenu();
  mRedraw = true;
  // After a dismissed menu this passes on the mValue the control already had.
  if (mPlug && mParamIdx >= 0) mPlug->SetParameterFromGUI(mParamIdx, mValue);
}

std::string IMyPopupMenu_SVG1::ShownText() const {
  if (!mParam) return std::string();
  const char* text = mParam->GetDisplayTextForValue(CurrentItem());
  return kvplug::TruncateUtf8(text ? text : "", kMaxShownText);
}

bool IMyPopupMenu_SVG1::Draw(IGraphics* graphics) {
  return DrawStyleBoxWithText(mStyleSet, graphics, mRECT, &mBlend, ShownText().c_str(), &mText,
                              mTextSize);
}

IRECT IMyPopupMenu_SVG1::PaintBounds(IGraphics* graphics) {
  // Has to measure the same text at the same size as Draw paints.
  return StyleBoxWithTextPaintBounds(mStyleSet, graphics, mRECT, ShownText().c_str(), mTextSize);
}
