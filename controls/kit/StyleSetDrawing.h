#pragma once
// How the vector-drawn controls draw their style set: the state a value selects, the entry each
// visible layer shows in a state, the text entry whose style the controls' own texts take, and
// the pixels all of it may touch (the controls' paint bounds).
#include "framework/graphics/IGraphicsStructs.h"

class ControlLook;
class IControl;
class IGraphics;
struct IShapeStyle;
struct IStyleLayer;
struct IStyleSet;

// The state value selects among numStates: 0 for fewer than two states, else the nearest of
// 0 .. numStates - 1 to value x (numStates - 1); below 0 (and NaN) the first, above 1 the last.
int StateForValue(double value, int numStates);

// The entry a layer shows in state: the last one for a state beyond its list; null for an empty
// layer or a negative state.
IShapeStyle* LayerEntry(IStyleLayer& layer, int state);

// Draws, for each visible layer in order, its entry for state into rect when that entry is
// enabled; texts at textSize when that is above 0 (see DrawStyledShape). Nothing without a set.
void DrawStyleLayers(IStyleSet* set, int state, IGraphics* graphics, const IRECT& rect,
                     IChannelBlend* blend, int textSize = 0);
// The union of the paint bounds of what DrawStyleLayers draws.
IRECT StyleLayersPaintBounds(IStyleSet* set, int state, IGraphics* graphics, const IRECT& rect,
                             int textSize = 0);

// The shared rule of the state-driven controls: the state the control's value selects among the
// set's states, drawn over the control's rectangle with its blend, texts at textSize when that is
// above 0. Returns true.
bool DrawStyleSetState(const IControl& control, IStyleSet* set, IGraphics* graphics,
                       int textSize = 0);
// The pixels DrawStyleSetState may touch.
IRECT StyleSetStatePaintBounds(const IControl& control, IStyleSet* set, IGraphics* graphics,
                               int textSize = 0);

// Adds to *look what DrawStyleSetState draws from: the control's rectangle, its state and each
// visible layer's entry for that state, and textSize.
void AddStyleSetStateLook(ControlLook* look, const IControl& control, IStyleSet* set,
                          int textSize = 0);

// The entry whose text style the controls' own texts use: the first of the last layer; null when
// the set has no layers or its last layer no entries.
IShapeStyle* StyleTextEntry(IStyleSet* set);

// Draws text in the style of the set's text entry, in the band of its size placed in rect by the
// entry's vertical placement, without clipping: the ink may pass rect. The style is copied into
// *controlText first (the control's text style, which its text entry also uses) when that is
// given. A baseSize above 0 draws at that size (GUI scale 1.0) instead of the entry's, scaled
// as the entry's size is. False when nothing could be drawn for lack of a text entry or a font;
// true for an empty text and without an editor.
bool DrawStyleText(IStyleSet* set, IGraphics* graphics, const IRECT& rect, const char* text,
                   IText* controlText = nullptr, int baseSize = 0);
// Adds to *look what DrawStyleText reads of the set: its text entry's style, scale and vertical
// placement (the text, rectangle and size are the caller's).
void AddStyleTextLook(ControlLook* look, IStyleSet* set);
// The pixels DrawStyleText may touch.
IRECT StyleTextPaintBounds(IStyleSet* set, IGraphics* graphics, const IRECT& rect,
                           const char* text, int baseSize = 0);

// What the value boxes and menus draw: entry 0 of every visible layer (a box always shows its
// first state), then text (when not empty) as DrawStyleText draws it, at baseSize when that is
// above 0. Returns that text's drawing result, true when there is none.
bool DrawStyleBoxWithText(IStyleSet* set, IGraphics* graphics, const IRECT& rect,
                          IChannelBlend* blend, const char* text, IText* controlText,
                          int baseSize = 0);
// The pixels DrawStyleBoxWithText may touch, the rectangle included.
IRECT StyleBoxWithTextPaintBounds(IStyleSet* set, IGraphics* graphics, const IRECT& rect,
                                  const char* text, int baseSize = 0);
