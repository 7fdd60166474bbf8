/*
 * Builds and maintains the style records the controls are drawn from. The Add functions append
 * entries to a layer's list and hand back their index; ScaleStyleSet then derives scaled sizes and
 * rectangles from the base values, and must run again for entries added or base values changed
 * later. Destroying empties a set in place, while DeleteStyleSets also ends the sets themselves,
 * so pointers got from StyleSetAt must be dropped first.
 */
#include "controls/kit/StyleSet.h"

namespace {

// An entry as every primitive starts it, before its own arguments.
IShapeStyle& AppendEntry(std::vector<IShapeStyle>& entries, int kind) {
  // Growing the vector can move its entries, so the returned reference holds only until the next
  // append.
  entries.emplace_back();
  entries.back().mKind = kind;
  return entries.back();
}

int LastIndex(const std::vector<IShapeStyle>& entries) {
  return static_cast<int>(entries.size()) - 1;
}

int Trunc(double v) { return static_cast<int>(v); }

IRECT ScaleRect(const IRECT& r, double sx, double sy) {
  // Edges are scaled, not widths, so rectangles that share an edge still share it: 3..10 at 1.5
  // becomes 4..15.
  return IRECT(Trunc(r.left * sx), Trunc(r.top * sy), Trunc(r.right * sx), Trunc(r.bottom * sy));
}

}  // namespace

IStyleSet* StyleSetAt(const IStyleSetList& sets, int k) {
  if (k < 0 || static_cast<std::size_t>(k) >= sets.size()) return nullptr;
  return sets[static_cast<std::size_t>(k)].get();
}

int AddRectStyle(std::vector<IShapeStyle>& entries, const IColor& fill, bool frameOn,
                 const IColor& frame, int frameWidth, bool shadowOn, const IColor& shadow,
                 int shadowDx, int shadowDy) {
  IShapeStyle& e = AppendEntry(entries, kShapeRect);
  e.mFillColor = fill;
  e.mFrameOn = frameOn;
  e.mFrameColor = frame;
  e.mFrameWidth = frameWidth;
  e.mShadowOn = shadowOn;
  e.mShadowColor = shadow;
  e.mShadowDx = shadowDx;
  e.mShadowDy = shadowDy;
  return LastIndex(entries);
}

int AddRoundRectStyle(std::vector<IShapeStyle>& entries, const IColor& fill, int cornerRadius,
                      bool frameOn, const IColor& frame, int frameWidth, bool shadowOn,
                      const IColor& shadow, int shadowDx, int shadowDy) {
  // A rectangle's record, but what is off keeps no width and no offset.
  const int i = AddRectStyle(entries, fill, frameOn, frame, frameOn ? frameWidth : 0, shadowOn,
                             shadow, shadowOn ? shadowDx : 0, shadowOn ? shadowDy : 0);
  IShapeStyle& e = entries[static_cast<std::size_t>(i)];
  e.mKind = kShapeRoundRect;
  e.mCornerRadius = cornerRadius;
  return i;
}

int AddTextStyle(std::vector<IShapeStyle>& entries, const char* text, const char* face,
                 const IColor& colour, int size, int fontStyle, int align, int vAlign,
                 int quality) {
  IShapeStyle& e = AppendEntry(entries, kShapeText);
  e.mText = text ? text : "";
  e.mFontFace = face;
  e.mFillColor = colour;
  e.mBaseTextSize = size;
  e.mFontStyle = fontStyle;
  e.mTextAlign = align;
  e.mTextVAlign = vAlign;
  e.mTextQuality = quality;
  IText& t = e.mTextStyle;
  t.mColor = colour;
  t.mSize = size;
  t.mStyle = fontStyle;
  t.mQuality = quality;
  // Any other value leaves the text style's default alignment, while mTextAlign keeps it as given.
  if (align >= IText::kAlignNear && align <= IText::kAlignFar) t.mAlign = align;
  if (face) t.SetFontName(face);
  return LastIndex(entries);
}

int AddEmptyStyle(std::vector<IShapeStyle>& entries) {
  AppendEntry(entries, kShapeEmpty);
  return LastIndex(entries);
}

void ScaleStyleSet(IStyleSet* set, double sx, double sy) {
  if (!set || !set->mScalable) return;
  for (IStyleLayer& layer : set->mLayers) {
    for (IShapeStyle& e : layer.mEntries) {
      e.mScaleX = sx;
      e.mScaleY = sy;
      // Taken from the base size, so truncation never builds up: 11 at 1.5 gives 16, and a return
      // to 1.0 gives 11 again.
      e.mTextStyle.mSize = Trunc(e.mBaseTextSize * sy);
      // The next text drawing fetches a font of the new size; the old one stays in the cache.
      e.mTextStyle.mCachedFont = nullptr;
      e.mRect = ScaleRect(e.mBaseRect, sx, sy);
      e.mTextRect = ScaleRect(e.mBaseTextRect, sx, sy);
    }
  }
}

void DestroyStyleSet(IStyleSet* set) {
  if (!set) return;
  set->mLayers.clear();
  // clear() keeps the vector's storage; this asks for it to be released.
  set->mLayers.shrink_to_fit();
}

void DeleteStyleSets(IStyleSetList& sets) {
  // Null slots are passed over, as DestroyStyleSet returns at once for them.
  for (auto& set : sets) DestroyStyleSet(set.get());
  sets.clear();
  sets.shrink_to_fit();
}
