#pragma once
// Where the vector-drawn controls put a text: the band of one text size inside a rectangle,
// placed by a style entry's vertical placement, and the pixels a text drawn there can touch
// (texts are drawn without clipping to their rectangle, so they may reach beyond it).
#include "framework/graphics/IGraphicsStructs.h"

class IGraphics;

// The band of height size in rect: top (0), bottom (2), centred (1, halvings truncated toward
// zero); any other placement gives rect itself.
IRECT TextBand(const IRECT& rect, int size, int vAlign);

// The pixels text drawn by IGraphics::DrawTextBlock with style into rect may touch, with room
// for glyphs that reach past their advance or line box. Empty for a null or empty text or when
// no font can be made.
IRECT TextInkBounds(IGraphics* graphics, IText* style, const char* text, const IRECT& rect);
