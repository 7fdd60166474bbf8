#include "controls/kit/PlaceholderDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"

namespace kvctl {

namespace {
// Text sizes are kept between these so a tiny or huge rectangle still gets a usable font.
constexpr int kMinTextSize = 6;
constexpr int kMaxTextSize = 14;
}  // namespace

bool NothingToDraw(const IControl& c) { return c.mHide || c.mRECT.W() <= 0 || c.mRECT.H() <= 0; }

void DrawOutline(IGraphics* g, const IRECT& rect, const IChannelBlend* blend) {
  if (!g || rect.W() <= 0 || rect.H() <= 0) return;
  g->DrawRect(&kOutlineGrey, &rect, blend);
}

void DrawCentredText(IGraphics* g, const IText& style, const char* text, const IRECT& rect) {
  if (!g || !text || !*text || rect.W() <= 0 || rect.H() <= 0) return;
  IText t = style;
  t.mColor = kOutlineGrey;
  t.mAlign = IText::kAlignCenter;
  t.mVAlign = IText::kVAlignMiddle;
  t.mSize = std::clamp(std::min(style.mSize, rect.H() - 2), kMinTextSize, kMaxTextSize);
  t.mCachedFont = nullptr;  // the size may differ from the style's: let the cache pick the font
  // Text is not clipped by the primitive itself: narrow the paint area to the rectangle for the
  // call, so a long text never paints over a neighbour that the editor will not repaint.
  const IRECT saved = g->mDrawRECT;
  const IRECT clip = saved.Intersect(rect);
  if (clip.W() > 0 && clip.H() > 0) {
    g->mDrawRECT = clip;
    IRECT r = rect;
    g->DrawTextBlock(&t, text, &r);
    g->mDrawRECT = saved;
  }
}

void DrawPlaceholder(IGraphics* g, const IControl& c, const char* text) {
  DrawOutline(g, c.mRECT, &c.mBlend);
  DrawCentredText(g, c.mText, text, c.mRECT);
}

void FormatControlValue(const IControl& c, char* out, std::size_t size) {
  if (!out || size == 0) return;
  const IParam* p = c.mPlug ? c.mPlug->GetParam(c.mParamIdx) : nullptr;
  if (!p) {
    std::snprintf(out, size, "%.2f", c.mValue);
    return;
  }
  char text[IParam::kValueTextSize] = {};
  p->FormatValueText(p->mValue, false, text, true);
  std::snprintf(out, size, "%s", text);
}

}  // namespace kvctl
