/*
 * Sends a command when pressed and keeps a pushed look until release. The press sends first and
 * then sets the look; the release only clears the look and sends nothing. Draw and PaintBounds
 * give the kit the same style set and text size, so the reported area is worked out from the same
 * inputs as the drawing.
 */
#include "controls/buttons/IBitmapControlClickNew_SVG1.h"

#include "controls/buttons/ClickCommand.h"
#include "controls/kit/ControlRect.h"
#include "controls/kit/StyleSet.h"
#include "controls/kit/StyleSetDrawing.h"

IBitmapControlClickNew_SVG1::IBitmapControlClickNew_SVG1(IPlugBase* plug, IRECT rect,
                                                         IStyleSet* styleSet, int commandId,
                                                         IChannelBlend blend, int textSize)
    : IControl(plug, kvctl::ResizeRuleOf(rect), -1, blend),
      mStyleSet(styleSet),
      mCommandId(commandId),
      mTextSize(textSize) {}

void IBitmapControlClickNew_SVG1::HandleMouseDown(int, int, IMouseMod*) {
  SendCommand(mPlug, mCommandId);
  ShowPushed(*this, true);
}

void IBitmapControlClickNew_SVG1::HandleMouseUp(int, int, IMouseMod*) { ShowPushed(*this, false); }

bool IBitmapControlClickNew_SVG1::Draw(IGraphics* graphics) {
  return DrawStyleSetState(*this, mStyleSet, graphics, mTextSize);
}

IRECT IBitmapControlClickNew_SVG1::PaintBounds(IGraphics* graphics) {
  return StyleSetStatePaintBounds(*this, mStyleSet, graphics, mTextSize);
}
