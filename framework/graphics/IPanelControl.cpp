/*
 * Fills the panel's rectangle through its blend; without graphics it draws nothing.
 */
#include "framework/graphics/IPanelControl.h"

#include "framework/graphics/IGraphics.h"

bool IPanelControl::Draw(IGraphics* graphics) {
  if (graphics) graphics->FillRectArea(&mColor, &mRECT, &mBlend);
  return true;
}
