#include "editor/layout/EditorLayout.h"

#include "editor/layout/EditorBuildTarget.h"
#include "editor/layout/LayoutBuilder.h"
#include "editor/views/Views.h"
#include "controls/kit/StyleSet.h"
#include "framework/graphics/IGraphics.h"

namespace kveditor {

namespace {

// The images are stored at three times their base size.
constexpr double kImageResolution = 3.0;
const IColor kWhite(255, 255, 255, 255);

void SetEditorScale(const EditorScale& scale, IGraphics* graphics) {
  // The images loaded from here on carry the resolution of the stored images.
  graphics->mScaleX = scale.scaleX;
  graphics->mScaleY = scale.scaleY;
  graphics->mBitmapScaleX = kImageResolution;
  graphics->mBitmapScaleY = kImageResolution;
}

// The style sets, the editor's scale and every control brought to the target's scale; the
// sets first, since the controls' rescale may read them.
void Rescale(EditorBuildTarget& target, IGraphics* graphics) {
  const EditorScale& scale = target.scale;
  if (target.styleSets)
    for (auto& set : *target.styleSets) ScaleStyleSet(set.get(), scale.scaleX, scale.scaleY);
  SetEditorScale(scale, graphics);
  graphics->RescaleControls(static_cast<int>(scale.baseWidth), static_cast<int>(scale.baseHeight),
                            scale.scaleX, scale.scaleY);
}

// The text styles of the colour pickers: white 12 for the entries (0 and 2), black bold 16 for
// the captions (1, 3 and 5); template 4 keeps its default.
void WriteTextTemplates(std::span<IText> t) {
  const IText entry(12, ColorWhite, "Verdana", IText::kStyleNormal, IText::kAlignCenter,
                    IText::kVAlignMiddle, IText::kQualityClearType);
  const IText caption(16, ColorBlack, "Verdana", IText::kStyleBold, IText::kAlignCenter,
                      IText::kVAlignMiddle, IText::kQualityClearType);
  for (std::size_t i : {0, 2})
    if (i < t.size()) t[i] = entry;
  for (std::size_t i : {1, 3, 5})
    if (i < t.size()) t[i] = caption;
}

// What precedes the first control: empty page lists and indices, the text templates, the
// white background panel, mouse-over events and the editor's scale.
void PrepareFullBuild(EditorBuildTarget& target, IGraphics* graphics) {
  for (auto& list : target.pageLists) list.clear();
  if (target.indices) *target.indices = ControlIndices{};
  if (target.graphControlIdx) *target.graphControlIdx = -1;
  if (target.triggerControlIdx) *target.triggerControlIdx = -1;
  WriteTextTemplates(target.textTemplates);
  graphics->AddBackgroundPanel(&kWhite);
  graphics->mHandleMouseOver = true;
  graphics->PurgeScaledBitmaps();
  SetEditorScale(target.scale, graphics);
}

}  // namespace

void BuildEditorLayout(EditorBuildTarget& target, IGraphics* graphics, int mode) {
  if (!target.owner || !graphics) return;
  if (mode == 1) {
    graphics->PurgeScaledBitmaps();
    Rescale(target, graphics);
    return;
  }
  if (mode != 0) return;

  PrepareFullBuild(target, graphics);
  LayoutBuilder b(target, graphics);
  BuildHeaderView(b);
  BuildReadoutPanelView(b);
  BuildLimiterStripView(b);
  BuildMeterView(b);
  BuildGraphView(b);
  BuildSetupTabsView(b);
  BuildSetupMainPages(b);
  BuildSetupAlertPages(b);
  BuildSetupGUI1Page(b);
  BuildSetupGUI2Page(b);
  BuildSetupMiscPage(b);
  Rescale(target, graphics);
}

}  // namespace kveditor
