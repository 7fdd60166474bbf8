/*
 * Turns a control's value into a state index, picks one entry per visible layer for that state,
 * and hands each enabled entry to DrawStyledShape. The controls' own texts take their style from a
 * single entry of the last layer and are placed in a band computed from the size actually drawn.
 * Each drawing function has a paint-bounds twin that makes the same choices, and the look
 * functions record the inputs of the state and text drawing. A change to how an entry is chosen or
 * skipped has to reach all of these, or the bounds and looks no longer match the pixels.
 */
#include "controls/kit/StyleSetDrawing.h"

#include <cmath>

#include "controls/kit/StyleSet.h"
#include "controls/kit/StyledShape.h"
#include "controls/kit/TextPlacement.h"
#include "framework/graphics/ControlLook.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

int StateForValue(double value, int numStates) {
  if (numStates < 2) return 0;
  // Adding 0.5 makes the later truncation round to the nearest state: five states and value 0.6
  // give 4 x 0.6 + 0.5 = 2.9, so state 2.
  const double s = (numStates - 1) * value + 0.5;
  if (!(s >= 1.0)) return 0;  // also NaN
  // The upper clamp is applied while s is still a double, because converting a double beyond the
  // int range is undefined.
  if (s >= numStates - 1) return numStates - 1;
  return static_cast<int>(s);
}

IShapeStyle* LayerEntry(IStyleLayer& layer, int state) {
  const int k = static_cast<int>(layer.mEntries.size());
  if (k == 0 || state < 0) return nullptr;
  // A layer with fewer entries than the set has states keeps showing its last one: with three
  // entries, state 5 gives index 2. The pointer refers to the layer's own element, so writes
  // through it change the set.
  return &layer.mEntries[static_cast<std::size_t>(state < k ? state : k - 1)];
}

void DrawStyleLayers(IStyleSet* set, int state, IGraphics* graphics, const IRECT& rect,
                     IChannelBlend* blend, int textSize) {
  if (!set || !graphics) return;
  // List order is paint order, so later layers are composited over earlier ones.
  for (IStyleLayer& layer : set->mLayers) {
    if (!layer.mVisible) continue;
    IShapeStyle* e = LayerEntry(layer, state);
    if (e && e->mEnabled) DrawStyledShape(e, graphics, rect, blend, textSize);
  }
}

IRECT StyleLayersPaintBounds(IStyleSet* set, int state, IGraphics* graphics, const IRECT& rect,
                             int textSize) {
  IRECT bounds;
  if (!set) return bounds;
  for (IStyleLayer& layer : set->mLayers) {
    if (!layer.mVisible) continue;
    IShapeStyle* e = LayerEntry(layer, state);
    if (e && e->mEnabled)
      bounds = bounds.Union(StyledShapePaintBounds(e, graphics, rect, textSize));
  }
  return bounds;
}

bool DrawStyleSetState(const IControl& control, IStyleSet* set, IGraphics* graphics, int textSize) {
  if (!set) return true;
  // A local copy, because the control is const and the layers take a non-const blend pointer.
  IChannelBlend blend = control.mBlend;
  DrawStyleLayers(set, StateForValue(control.mValue, set->mNumStates), graphics, control.mRECT,
                  &blend, textSize);
  return true;
}

IRECT StyleSetStatePaintBounds(const IControl& control, IStyleSet* set, IGraphics* graphics,
                               int textSize) {
  if (!set) return IRECT();
  return StyleLayersPaintBounds(set, StateForValue(control.mValue, set->mNumStates), graphics,
                                control.mRECT, textSize);
}

void AddStyleSetStateLook(ControlLook* look, const IControl& control, IStyleSet* set,
                          int textSize) {
  look->Add(control.mRECT);
  look->Add(textSize);
  look->Add(set);
  if (!set) return;
  // The state is recorded, not the raw value, so values that select the same state look alike:
  // with two states, 0.6 and 0.9 both give 1.
  const int state = StateForValue(control.mValue, set->mNumStates);
  look->Add(state);
  for (IStyleLayer& layer : set->mLayers) {
    // Added before the skip, so that hiding or showing a layer changes the look.
    look->Add(layer.mVisible);
    if (!layer.mVisible) continue;
    const IShapeStyle* e = LayerEntry(layer, state);
    look->Add(e != nullptr);
    if (e) AddShapeLook(look, *e);
  }
}

IShapeStyle* StyleTextEntry(IStyleSet* set) {
  if (!set || set->mLayers.empty()) return nullptr;
  return LayerEntry(set->mLayers.back(), 0);
}

namespace {

// The entry's text style with its font looked up once, so that later copies carry it.
IText* PreparedTextStyle(IShapeStyle* e, IGraphics* graphics) {
  if (!e->mTextStyle.mCachedFont) graphics->CacheFont(&e->mTextStyle);
  return &e->mTextStyle;
}

// The entry's text style at baseSize (see SizedTextStyle), its own font looked up first.
IText* StyleAtSize(IShapeStyle* e, IGraphics* graphics, int baseSize, IText* resized) {
  // SizedTextStyle may return the entry's own style without looking up a font, so the lookup has
  // to come first.
  PreparedTextStyle(e, graphics);
  return SizedTextStyle(e, graphics, baseSize, resized);
}

}  // namespace

bool DrawStyleText(IStyleSet* set, IGraphics* graphics, const IRECT& rect, const char* text,
                   IText* controlText, int baseSize) {
  if (!text || !*text || !graphics) return true;
  IShapeStyle* e = StyleTextEntry(set);
  if (!e) return false;
  IText resized;
  IText* style = StyleAtSize(e, graphics, baseSize, &resized);
  IRECT band = TextBand(rect, style->mSize, e->mTextVAlign);
  IText* drawn = style;
  // The style may be the local resized one, so the control gets a full copy that outlives this
  // call, at the size drawn.
  if (controlText) {
    *controlText = *style;
    drawn = controlText;
  }
  return graphics->DrawTextBlock(drawn, text, &band, false);
}

void AddStyleTextLook(ControlLook* look, IStyleSet* set) {
  const IShapeStyle* e = StyleTextEntry(set);
  look->Add(e != nullptr);
  if (!e) return;
  look->Add(e->mTextStyle);
  look->Add(e->mScaleY);
  look->Add(e->mTextVAlign);
}

IRECT StyleTextPaintBounds(IStyleSet* set, IGraphics* graphics, const IRECT& rect,
                           const char* text, int baseSize) {
  IShapeStyle* e = StyleTextEntry(set);
  if (!e || !graphics || !text || !*text) return IRECT();
  IText resized;
  IText* style = StyleAtSize(e, graphics, baseSize, &resized);
  return TextInkBounds(graphics, style, text, TextBand(rect, style->mSize, e->mTextVAlign));
}

bool DrawStyleBoxWithText(IStyleSet* set, IGraphics* graphics, const IRECT& rect,
                          IChannelBlend* blend, const char* text, IText* controlText,
                          int baseSize) {
  // Texts inside the layers keep their own size here; baseSize applies only to the text drawn
  // after them.
  DrawStyleLayers(set, 0, graphics, rect, blend);
  return DrawStyleText(set, graphics, rect, text, controlText, baseSize);
}

IRECT StyleBoxWithTextPaintBounds(IStyleSet* set, IGraphics* graphics, const IRECT& rect,
                                  const char* text, int baseSize) {
  return rect.Union(StyleLayersPaintBounds(set, 0, graphics, rect))
      .Union(StyleTextPaintBounds(set, graphics, rect, text, baseSize));
}
