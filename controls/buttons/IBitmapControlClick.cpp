/*
 * A bitmap button that sends its command on the press, not the release, and looks pushed while
 * held.
 */
#include "controls/buttons/IBitmapControlClick.h"

#include "controls/buttons/ClickCommand.h"

IBitmapControlClick::IBitmapControlClick(IPlugBase* plug, int x, int y, const IImage* image,
                                         int commandId, int blendMethod)
    : IBitmapControlExt(plug, x, y, image, blendMethod), mCommandId(commandId) {
  mValue = 0.0;
}

void IBitmapControlClick::HandleMouseDown(int, int, IMouseMod*) {
  SendCommand(mPlug, mCommandId);
  // Set only after the command's handler has returned, so during the handler mValue is still 0.
  ShowPushed(*this, true);
}

void IBitmapControlClick::HandleMouseUp(int, int, IMouseMod*) { ShowPushed(*this, false); }
