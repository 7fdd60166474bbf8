#pragma once
// The meter's editor drawn whole with its texts logged, and a region of it compared with its
// reviewed picture in tests/plugin/editor/golden/, the texts within the region by their ink, as
// fonts differ a little between machines.
#include <string>
#include <vector>

#include "controls/kit/TextPlacement.h"
#include "framework/graphics/IGraphics.h"
#include "tests/support/ReferencePicture.h"

namespace metertest {

// The whole editor drawn, and the texts it drew.
inline std::vector<IGraphics::DrawnText> DrawLoggingTexts(IGraphics* g) {
  std::vector<IGraphics::DrawnText> texts;
  g->mTextLog = &texts;
  g->MarkAllControlsDirty(false);
  IRECT all(0, 0, g->Width(), g->Height());
  g->Draw(&all);
  g->mTextLog = nullptr;
  return texts;
}

inline void ExpectEditorRegionLikeReference(IGraphics* g, const IRECT& view, const std::string& name) {
  std::vector<IGraphics::DrawnText> texts = DrawLoggingTexts(g);
  reftest::Comparison c;
  for (auto& t : texts) {
    IRECT ink = TextInkBounds(g, &t.style, t.text.c_str(), t.rect).Intersect(view);
    if (ink.W() > 0 && ink.H() > 0)
      c.textBoxes.push_back(IRECT(ink.left - view.left, ink.top - view.top, ink.right - view.left,
                                  ink.bottom - view.top));
  }
  c.inkShare = 0.05;
  c.inkAllowance = 255.0;
  reftest::ExpectRegionLikeReference(*g->GetDrawBitmap(), view, name,
                                     std::string(KV_SOURCE_DIR) + "/tests/plugin/editor/golden/" + name, c);
}

}  // namespace metertest
