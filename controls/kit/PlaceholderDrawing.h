#pragma once
// The plain look the custom controls draw with for now: a mid-grey outline and a short text.
// Everything goes through the editor's primitives, so it is clipped to the paint area and
// harmless when the editor has no font, no back buffer or no image.
#include <cstddef>

#include "controls/kit/ControlRect.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphicsStructs.h"

class IGraphics;

namespace kvctl {

inline const IColor kOutlineGrey(255, 128, 128, 128);
inline const IColor kFillGrey(96, 128, 128, 128);
inline const IColor kLineLight(255, 220, 220, 220);

// True when the control has nothing to draw: hidden, or a rectangle without area.
bool NothingToDraw(const IControl& c);

// The outline of rect in the outline grey.
void DrawOutline(IGraphics* g, const IRECT& rect, const IChannelBlend* blend);

// text in the outline grey, centred in rect and clipped to it, in the face of style at a size
// that fits rect.
// Nothing for a null or empty text; nothing (and no error) when no font can be made.
void DrawCentredText(IGraphics* g, const IText& style, const char* text, const IRECT& rect);

// Outline and text together.
void DrawPlaceholder(IGraphics* g, const IControl& c, const char* text);

// The text a value control shows: its parameter's display text or value text, or its
// normalised value with two decimals when it has no parameter.
void FormatControlValue(const IControl& c, char* out, std::size_t size);

}  // namespace kvctl
