/*
 * Advances the value by one image frame per click and hands it on by two routes: the plain switch
 * through MarkDirty(true), the layout switch through its own redraw request and a direct
 * SetParameterFromGUI call.
 */
#include "controls/buttons/ISwitchControl_Ext.h"

#include "controls/buttons/SwitchStep.h"
#include "framework/plug/IPlugBase.h"

ISwitchControl_Ext::ISwitchControl_Ext(IPlugBase* plug, int x, int y, int paramIdx,
                                       const IImage* image, int blendMethod)
    : IBitmapControlExt(plug, x, y, image, blendMethod, paramIdx) {}

void ISwitchControl_Ext::Step() { mValue = NextSwitchValue(mValue, mImage.N); }

void ISwitchControl_Ext::HandleMouseDown(int, int, IMouseMod*) {
  Step();
  MarkDirty(true);
}

void ISwitchControl_Layout::HandleMouseDown(int, int, IMouseMod*) {
  Step();
  mRedraw = true;
  if (mPlug && mParamIdx >= 0) mPlug->SetParameterFromGUI(mParamIdx, mValue);
}
