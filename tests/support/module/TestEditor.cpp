/*
 * Builds the editor and draws each bar from its control's normalised value. AttachEditor binds the
 * graphics to the plug-in, then adds the background before the bars so that they paint over it.
 */
#include "tests/support/module/TestEditor.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/mac/IGraphicsMac.h"
#include "framework/plug/IPlugBase.h"
#include "tests/support/module/TestPlug.h"

namespace testmodule {

BarControl::BarControl(IPlugBase* plug, const IRECTResize& rule, int paramIdx)
    : IControl(plug, rule, paramIdx) {
  if (const IParam* p = plug ? plug->GetParam(paramIdx) : nullptr) mValue = p->NormalizedValue();
}

bool BarControl::Draw(IGraphics* graphics) {
  if (!graphics) return false;
  graphics->FillRectArea(&kTrack, &mRECT, &mBlend);
  const double v = std::clamp(mValue, 0.0, 1.0);
  IRECT bar = mRECT;
  // Adding 0.5 before the cast rounds to the nearest pixel: 0.33 of a width of 160 is 52.8 and
  // fills 53. A value that rounds to no width draws the track alone.
  bar.right = mRECT.left + static_cast<int>(v * static_cast<double>(mRECT.right - mRECT.left) + 0.5);
  if (bar.right > bar.left) graphics->FillRectArea(&kBar, &bar, &mBlend);
  return true;
}

void AttachEditor(IPlugBase* plug) {
  auto* graphics = new IGraphicsMac(plug, kEditorWidth, kEditorHeight, 60);
  plug->BindEditor(graphics);
  graphics->AddBackgroundPanel(&kBackground);
  graphics->AppendControl(new BarControl(plug, IRECTResize(20, 20, 160, 20), TestModulePlug::kGain));
  graphics->AppendControl(new BarControl(plug, IRECTResize(20, 60, 160, 20), TestModulePlug::kTone));
}

}  // namespace testmodule
