/*
 * Lends a style-set button the shared click protocol: RunClick moves mSelectorState and requests
 * redraws, and the drawing code derives the entry to show from that state.
 */
#include "controls/pickers/IFileSelectorControl_SVG.h"

#include "controls/kit/ControlRect.h"
#include "controls/kit/StyleSetDrawing.h"

IFileSelectorControl_SVG::IFileSelectorControl_SVG(IPlugBase* plug, IRECT rect, int afterCommand,
                                                   int beforeCommand, IStyleSet* style,
                                                   int action, const char* directory,
                                                   const char* extension)
    : IControl(plug, kvctl::ResizeRuleOf(rect)),
      FileSelection(afterCommand, beforeCommand, action, directory, extension),
      mStyleSet(style) {}

void IFileSelectorControl_SVG::HandleMouseDown(int, int, IMouseMod*) { RunClick(*this); }

bool IFileSelectorControl_SVG::Draw(IGraphics* graphics) {
  DrawStyleLayers(mStyleSet, DrawnState(), graphics, mRECT, &mBlend);
  return true;
}

// Asks for the same DrawnState as Draw, so the bounds belong to the look being painted and can
// change when the dialog opens or closes.
IRECT IFileSelectorControl_SVG::PaintBounds(IGraphics* graphics) {
  return StyleLayersPaintBounds(mStyleSet, DrawnState(), graphics, mRECT);
}
