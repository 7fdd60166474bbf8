#include "editor/EditorLayout.h"

#include "editor/LayoutBuilder.h"
#include "editor/views/Views.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"

namespace kveditor {

namespace {

// The images are stored at three times their base size.
constexpr double kImageResolution = 3.0;
const IColor kWhite(255, 255, 255, 255);

void SetEditorScale(const Korvanelle* plug, IGraphics* graphics) {
  const IPlugGUIScale& scale = plug->GUIScale();
  graphics->mScaleX = scale.mScaleX;
  graphics->mScaleY = scale.mScaleY;
  graphics->mBitmapScaleX = kImageResolution;
  graphics->mBitmapScaleY = kImageResolution;
}

void Rescale(const Korvanelle* plug, IGraphics* graphics) {
  SetEditorScale(plug, graphics);
  const IPlugGUIScale& scale = plug->GUIScale();
  graphics->RescaleControls(static_cast<int>(scale.mBaseWidth), static_cast<int>(scale.mBaseHeight),
                            scale.mScaleX, scale.mScaleY);
}

// What precedes the first control: the export folder's default, empty page lists and
// indices, the white background panel, mouse-over events and the editor's scale.
void PrepareFullBuild(Korvanelle* plug, IGraphics* graphics) {
  if (plug->mLogExportPath.empty()) plug->mLogExportPath = plug->mProductFolder;
  for (auto& list : plug->mSetupPageLists) list.clear();
  plug->mControlIdx = ControlIndices{};
  plug->mGraphControlIdx = -1;
  plug->mTriggerControlIdx = -1;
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
  Rescale(plug, graphics);
}

}  // namespace kveditor
