#include "controls/buttons/IControlClick.h"

#include "controls/kit/PlaceholderDrawing.h"
#include "framework/plug/IPlugBase.h"

IControlClick::IControlClick(IPlugBase* plug, IRECT rect, int commandId)
    : IControl(plug, kvctl::ResizeRuleOf(rect)),
      mCommandId(commandId) {}

void IControlClick::HandleMouseDown(int /*x*/, int /*y*/, IMouseMod* /*mod*/) {
  if (mPlug && mCommandId >= 0) mPlug->HandleParamChange(mCommandId);
}
