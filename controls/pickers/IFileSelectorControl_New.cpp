/*
 * Joins an image button to the shared click protocol: RunClick changes mSelectorState and requests
 * a redraw, and Draw turns that state into the value by which the base class picks the frame, so a
 * value set elsewhere is overwritten at the next draw.
 */
#include "controls/pickers/IFileSelectorControl_New.h"

IFileSelectorControl_New::IFileSelectorControl_New(IPlugBase* plug, IRECT rect, int afterCommand,
                                                   int beforeCommand, const IImage* image,
                                                   int action, const char* directory,
                                                   const char* extension)
    : IBitmapControlExt(plug, rect.left, rect.top, image, 0),
      FileSelection(afterCommand, beforeCommand, action, directory, extension) {
  mValue = 0.0;
}

void IFileSelectorControl_New::HandleMouseDown(int, int, IMouseMod*) { RunClick(*this); }

bool IFileSelectorControl_New::Draw(IGraphics* graphics) {
  // The value is the look only (the control has no parameter): 1 shows the second frame.
  mValue = mSelectorState == kDialogOpen ? 1.0 : 0.0;
  return IBitmapControlExt::Draw(graphics);
}
