#include "controls/buttons/ClickCommand.h"

#include "framework/graphics/IControl.h"
#include "framework/plug/IPlugBase.h"

void SendCommand(IPlugBase* plug, int commandId) {
  if (plug && commandId >= 0) plug->HandleParamChange(commandId);
}

void ShowPushed(IControl& control, bool pushed) {
  control.mValue = pushed ? 1.0 : 0.0;
  // Dirty now, so the look changes at the next tick even when nothing else is painted, and
  // once more after that.
  control.MarkDirty(false);
  control.mRedraw = true;
}
