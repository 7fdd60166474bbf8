#pragma once
// ITextControl_SVG1: a text (caption, label, or a readout the plug-in rewrites at idle time)
// drawn in the font of its style set. The plug-in replaces the text only through SetText, which
// marks the control dirty only when the text really changed. No parameter.
//
// A control may be given a text size of its own (at GUI scale 1.0, scaled as its style's size
// is): where a view has no room for a style's size, the layout gives every text of that style
// in the view the one size that fits.
#include <string>

#include "framework/graphics/IControl.h"

struct IStyleSet;

class ITextControl_SVG1 : public IControl {
 public:
  // text null gives an empty text; textSize 0 draws at the style's size.
  ITextControl_SVG1(IPlugBase* plug, IRECT rect, IStyleSet* styleSet, const char* text,
                    int textSize = 0);

  // The text in the text style of its style set (the set's shapes are not drawn), at mTextSize
  // when that is given, placed in the rectangle by that style's vertical placement; an empty text
  // draws nothing.
  bool Draw(IGraphics* graphics) override;
  // The rectangle and the text's ink, which may reach well beyond it.
  IRECT PaintBounds(IGraphics* graphics) override;
  // The rectangle, the text, its size and the set's text style.
  bool DescribeLook(ControlLook* look) override;

  // When text (null: empty) differs from mStr byte for byte: MarkDirty(true) and mStr := text,
  // and true. An equal text changes nothing: false.
  bool SetText(const char* text);

  IStyleSet* mStyleSet = nullptr;  // owned by the plug-in
  std::string mStr;
  int mTextSize = 0;  // at GUI scale 1.0; 0: the style's size
};
