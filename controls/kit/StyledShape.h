#pragma once
// Draws one style entry for a control: shapes through cairo into a fresh surface that covers
// the control rectangle with room for the outline and the drop shadow, handed to the back
// buffer as premultiplied "over"; texts straight into the back buffer through the editor's text
// drawing. Radius and horizontal shadow offset scale with the entry's x scale, outline width and
// vertical shadow offset with its y scale; products are truncated toward zero.
#include "framework/graphics/IGraphicsStructs.h"

class ControlLook;
class IGraphics;
struct IShapeStyle;

// The editor rectangle of the entry's drawing surface for control rectangle rect: rect widened by
// half the outline on every side and by six shadow offsets to the right and below; rect itself
// with mNoMargin.
IRECT ShapeSurfaceRect(const IShapeStyle& style, const IRECT& rect);

// Renders the entry for a control whose drawing rectangle is rect. blend is accepted and not
// applied (a greyed look does not dim vector shapes). A surface without area, an empty or unknown
// kind and an empty text draw nothing. Only the part inside the area being painted is rendered;
// the pixels are those a full rendering gives there. A text is drawn without clipping, at
// textSize (GUI scale 1.0, scaled as the entry's own size is) when that is above 0, else at the
// entry's size. Returns true.
bool DrawStyledShape(IShapeStyle* style, IGraphics* graphics, IRECT rect,
                     IChannelBlend* blend = nullptr, int textSize = 0);

// The pixels DrawStyledShape may touch: the surface rectangle of a shape, the ink of a text;
// empty for an entry that draws nothing.
IRECT StyledShapePaintBounds(IShapeStyle* style, IGraphics* graphics, const IRECT& rect,
                             int textSize = 0);

// The entry's text style at baseSize (GUI scale 1.0), scaled by the entry's y scale and
// truncated as its own size is, written to *resized with its font looked up in the editor's
// cache (none without an editor); the entry's own style for baseSize 0 or the size it already has.
IText* SizedTextStyle(IShapeStyle* style, IGraphics* graphics, int baseSize, IText* resized);

// Adds to *look every field of the entry that DrawStyledShape reads.
void AddShapeLook(ControlLook* look, const IShapeStyle& style);
