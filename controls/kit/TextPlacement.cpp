#include "controls/kit/TextPlacement.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "framework/graphics/IGraphics.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Font.h"
#include "platform/imaging/PixelWord.h"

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

// The rows text drawn with style into a band of bandHeight rows inks, relative to the band's
// top: the line box says where the lines go, but a glyph's rendered pixels may reach a row past
// it (descenders at small sizes). Found by drawing the text once on a scratch bitmap; kept per
// font, band height, placement and text, since labels are drawn again and again.
class InkRows {
 public:
  struct Rows {
    int top = 0;
    int bottom = 0;  // one past the last inked row; top == bottom: no ink
  };

  Rows Of(IGraphics* graphics, IText* style, const char* text, int bandHeight) {
    std::string key(style->mFontName, strnlen(style->mFontName, IText::kFontNameBytes));
    key += '\0';
    key += std::to_string(style->mSize) + ',' + std::to_string(style->mStyle) + ',' +
           std::to_string(style->mQuality) + ',' + std::to_string(style->mVAlign) + ',' +
           std::to_string(bandHeight) + ',';
    key += text;
    if (auto found = mKnown.find(key); found != mKnown.end()) return found->second;
    const Rows rows = Draw(graphics, style, text, bandHeight);
    if (mKnown.size() >= kMaxKept) mKnown.clear();
    mKnown.emplace(std::move(key), rows);
    return rows;
  }

  static InkRows& ForThisThread() {
    thread_local InkRows rows;
    return rows;
  }

 private:
  // Coverage from which a pixel counts as ink: the faintest anti-aliased fringe does not.
  static constexpr int kInkCoverage = 40;
  static constexpr std::size_t kMaxKept = 4096;

  Rows Draw(IGraphics* graphics, IText* style, const char* text, int bandHeight) {
    kvimg::Font* font = style->mCachedFont ? style->mCachedFont : graphics->CacheFont(style);
    Rows rows;
    IRECT block;
    if (!font || !graphics->MeasureTextBlock(style, text, &block)) return rows;
    // Room for glyphs that reach past the line box on either side.
    const int pad = std::max(4, style->mSize);
    if (!mScratch.Resize(block.W() + 2 * pad, std::max(bandHeight, block.H()) + 2 * pad))
      return rows;
    int flags = kvimg::kTextNoClip;
    if (style->mVAlign == IText::kVAlignMiddle)
      flags |= kvimg::kTextVCenter;
    else if (style->mVAlign == IText::kVAlignBottom)
      flags |= kvimg::kTextBottom;
    const kvimg::Pixel colour = font->TextColour();
    font->SetTextColour(kvimg::MakeWord(255, 255, 255, 255));
    kvimg::TextRect r{pad, pad, pad + block.W(), pad + bandHeight};
    font->DrawString(&mScratch, text, -1, &r, flags);
    font->SetTextColour(colour);
    int top = -1, bottom = -1;
    for (int y = 0; y < mScratch.Height(); ++y) {
      const kvimg::Pixel* row = mScratch.Row(y);
      for (int x = 0; x < mScratch.Width(); ++x) {
        if (kvimg::WordA(row[x]) >= kInkCoverage) {
          if (top < 0) top = y;
          bottom = y + 1;
          break;
        }
      }
    }
    if (top >= 0) rows = Rows{top - pad, bottom - pad};
    return rows;
  }

  kvimg::MemBitmap mScratch;
  std::unordered_map<std::string, Rows> mKnown;
};

// Whether text drawn with style fits: its width in the width available, its line height in the
// room's, and its ink rows, placed in band, inside the room.
bool Fits(IGraphics* graphics, IText* style, const char* text, const IRECT& band,
          const IRECT& room, int width) {
  const IRECT b = Measured(graphics, style, text);
  if (b.W() > width || b.H() > room.H()) return false;
  const InkRows::Rows ink = InkRows::ForThisThread().Of(graphics, style, text, band.H());
  return ink.top == ink.bottom ||
         (band.top + ink.top >= room.top && band.top + ink.bottom <= room.bottom);
}

}  // namespace

IText* FittedTextStyle(IGraphics* graphics, IText* style, const char* text, const IRECT& band,
                       const IRECT& room, IText* fitted) {
  if (!graphics || !style || !fitted || !text || !*text) return style;
  const int width = WidthAvailable(band, room, style->mAlign);
  const int height = room.H();
  const IRECT block = Measured(graphics, style, text);
  if (width <= 0 || height <= 0 || block.W() <= 0 || block.H() <= 0) return style;
  if (Fits(graphics, style, text, band, room, width)) return style;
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
    if (Fits(graphics, fitted, text, band, room, width)) break;
  }
  fitted->mSize = size;
  fitted->mCachedFont = nullptr;
  return fitted;
}
