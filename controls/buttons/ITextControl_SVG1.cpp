/*
 * Keeps its own copy of a string and draws it in the style set's font. SetText replaces the string
 * and reports whether it differed.
 */
#include "controls/buttons/ITextControl_SVG1.h"

#include "controls/kit/ControlRect.h"
#include "controls/kit/StyleSetDrawing.h"

ITextControl_SVG1::ITextControl_SVG1(IPlugBase* plug, IRECT rect, IStyleSet* styleSet,
                                     const char* text, int textSize)
    : IControl(plug, kvctl::ResizeRuleOf(rect)),
      mStyleSet(styleSet),
      mStr(text ? text : ""),
      mTextSize(textSize) {}

bool ITextControl_SVG1::SetText(const char* text) {
  // Null becomes an empty string first, because comparing or assigning a std::string from null is
  // undefined.
  const char* t = text ? text : "";
  if (mStr == t) return false;
  MarkDirty(true);
  mStr = t;
  return true;
}

bool ITextControl_SVG1::Draw(IGraphics* graphics) {
  if (mStr.empty()) return true;
  return DrawStyleText(mStyleSet, graphics, mRECT, mStr.c_str(), &mText, mTextSize);
}

IRECT ITextControl_SVG1::PaintBounds(IGraphics* graphics) {
  return mRECT.Union(StyleTextPaintBounds(mStyleSet, graphics, mRECT, mStr.c_str(), mTextSize));
}

bool ITextControl_SVG1::DescribeLook(ControlLook* look) {
  // The entries mirror what Draw passes to DrawStyleText: rectangle, string, size and style set.
  // An input added there belongs here as well.
  look->Add(mRECT);
  look->AddText(mStr);
  look->Add(mTextSize);
  AddStyleTextLook(look, mStyleSet);
  return true;
}
