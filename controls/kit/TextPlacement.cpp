#include "controls/kit/TextPlacement.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"

IRECT TextBand(const IRECT& rect, int size, int vAlign) {
  const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
  switch (vAlign) {
    case 0: return IRECT(L, T, R, T + size);
    case 2: return IRECT(L, B - size, R, B);
    case 1: {
      const int mid = T + (B - T) / 2;
      return IRECT(L, mid - size / 2, R, mid + size / 2);
    }
    default: return rect;
  }
}

IRECT TextInkBounds(IGraphics* graphics, IText* style, const char* text, const IRECT& rect) {
  if (!graphics || !style || !text || !*text) return IRECT();
  // The measured block: its width is the sum of the advances, its height the lines' height.
  IRECT block = rect;
  if (!graphics->MeasureTextBlock(style, text, &block)) return IRECT();
  const int w = block.W(), h = block.H();
  int left = rect.left;
  if (style->mAlign == IText::kAlignCenter)
    left = rect.left + (rect.W() - w) / 2;
  else if (style->mAlign != IText::kAlignNear)
    left = rect.right - w;
  int top = rect.top;
  if (style->mVAlign == IText::kVAlignMiddle)
    top = rect.top + (rect.H() - h) / 2;
  else if (style->mVAlign == IText::kVAlignBottom)
    top = rect.bottom - h;
  // Glyphs may start left of their pen position, end past their advance (bold, italic) and rise
  // or fall past the line box (accents, descenders): a quarter of the size on every side, and
  // one pixel for the rounding of centred placements.
  const int pad = std::max(2, style->mSize / 4 + 1);
  return IRECT(left - pad, top - pad, left + w + pad, top + h + pad);
}
