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

namespace {

// Pixels kept clear inside the room: its frame, and one for glyphs that reach a little past
// their advance.
constexpr int kRoomMargin = 1;

// The width text may take in band when drawn with align, so that it stays inside room.
int WidthAvailable(const IRECT& band, const IRECT& room, int align) {
  const int left = room.left + kRoomMargin, right = room.right - kRoomMargin;
  if (align == IText::kAlignNear) return std::min(right, band.right + kRoomMargin) - band.left;
  if (align == IText::kAlignCenter) {
    const int c = static_cast<int>((band.left + band.right) * 0.5);
    return 2 * std::min(c - left, right - c);
  }
  return band.right - std::max(left, band.left - kRoomMargin);
}

// The width and line height of text drawn with style.
IRECT Measured(IGraphics* graphics, IText* style, const char* text) {
  IRECT block;
  if (!graphics->MeasureTextBlock(style, text, &block)) return IRECT();
  return block;
}

}  // namespace

IText* FittedTextStyle(IGraphics* graphics, IText* style, const char* text, const IRECT& band,
                       const IRECT& room, IText* fitted) {
  if (!graphics || !style || !fitted || !text || !*text) return style;
  const int width = WidthAvailable(band, room, style->mAlign);
  const int height = room.H();
  const IRECT block = Measured(graphics, style, text);
  if (width <= 0 || height <= 0 || block.W() <= 0 || block.H() <= 0) return style;
  if (block.W() <= width && block.H() <= height) return style;
  *fitted = *style;
  // Widths and line heights grow with the size: start from the proportional size and step down
  // to one that fits.
  const int smallest = std::max(1, style->mSize / 2);
  const int proportional = std::min(style->mSize * width / block.W(),
                                    style->mSize * height / block.H());
  int size = std::clamp(proportional, smallest, style->mSize - 1);
  for (; size > smallest; --size) {
    fitted->mSize = size;
    fitted->mCachedFont = nullptr;
    const IRECT b = Measured(graphics, fitted, text);
    if (b.W() <= width && b.H() <= height) break;
  }
  fitted->mSize = size;
  fitted->mCachedFont = nullptr;
  return fitted;
}
