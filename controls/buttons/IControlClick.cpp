/*
 * Turns a mouse-down in its rectangle into one SendCommand call; the position and the modifier
 * keys play no part.
 */
#include "controls/buttons/IControlClick.h"

#include "controls/buttons/ClickCommand.h"
#include "controls/kit/ControlRect.h"

IControlClick::IControlClick(IPlugBase* plug, IRECT rect, int commandId)
    : IControl(plug, kvctl::ResizeRuleOf(rect)), mCommandId(commandId) {}

void IControlClick::HandleMouseDown(int /*x*/, int /*y*/, IMouseMod* /*mod*/) {
  SendCommand(mPlug, mCommandId);
}
