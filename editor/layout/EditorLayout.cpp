#include "editor/layout/EditorLayout.h"

#include "editor/layout/LayoutBuilder.h"
#include "editor/views/Views.h"
#include "controls/kit/StyleSet.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"

namespace kveditor {

namespace {

// The images are stored at three times their base size.
constexpr double kImageResolution = 3.0;
const IColor kWhite(255, 255, 255, 255);

void SetEditorScale(const Korvanelle* plug, IGraphics* graphics) {
  // The images loaded from here on carry the resolution of the stored images.
  const IPlugGUIScale& scale = plug->GUIScale();
  graphics->mScaleX = scale.mScaleX;
  graphics->mScaleY = scale.mScaleY;
  graphics->mBitmapScaleX = kImageResolution;
  graphics->mBitmapScaleY = kImageResolution;
}

// The style sets, the editor's scale and every control brought to the plug-in's GUI scale; the
// sets first, since the controls' rescale may read them.
void Rescale(Korvanelle* plug, IGraphics* graphics) {
  const IPlugGUIScale& scale = plug->GUIScale();
  for (auto& set : plug->mStyleSets) ScaleStyleSet(set.get(), scale.mScaleX, scale.mScaleY);
  SetEditorScale(plug, graphics);
  graphics->RescaleControls(static_cast<int>(scale.mBaseWidth), static_cast<int>(scale.mBaseHeight),
                            scale.mScaleX, scale.mScaleY);
}

// The text styles of the colour pickers: white 12 for the entries (0 and 2), black bold 16 for
// the captions (1, 3 and 5); template 4 keeps its default.
void WriteTextTemplates(Korvanelle* plug) {
  const IText entry(12, ColorWhite, "Verdana", IText::kStyleNormal, IText::kAlignCenter,
                    IText::kVAlignMiddle, IText::kQualityClearType);
  const IText caption(16, ColorBlack, "Verdana", IText::kStyleBold, IText::kAlignCenter,
                      IText::kVAlignMiddle, IText::kQualityClearType);
  auto& t = plug->mTextTemplates;
  t[0] = t[2] = entry;
  t[1] = t[3] = t[5] = caption;
}

// What precedes the first control: the export folder's default, empty page lists and
// indices, the white background panel, mouse-over events and the editor's scale.
void PrepareFullBuild(Korvanelle* plug, IGraphics* graphics) {
  if (plug->mLogExportPath.empty()) plug->mLogExportPath = plug->mProductFolder;
  for (auto& list : plug->mSetupPageLists) list.clear();
  plug->mControlIdx = ControlIndices{};
  plug->mGraphControlIdx = -1;
  plug->mTriggerControlIdx = -1;
  WriteTextTemplates(plug);
  graphics->AddBackgroundPanel(&kWhite);
  graphics->mHandleMouseOver = true;
  graphics->PurgeScaledBitmaps();
  SetEditorScale(plug, graphics);
}

}  // namespace

void BuildEditorLayout(Korvanelle* plug, IGraphics* graphics, int mode) {
  if (!plug || !graphics) return;
  if (mode == 1) {
    graphics->PurgeScaledBitmaps();
    Rescale(plug, graphics);
    return;
  }
  if (mode != 0) return;

  PrepareFullBuild(plug, graphics);
  LayoutBuilder b(plug, graphics);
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
  Rescale(plug, graphics);
}

}  // namespace kveditor
