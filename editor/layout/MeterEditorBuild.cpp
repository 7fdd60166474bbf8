/*
 * Implements the plug-in's editor interface by forwarding each call to the free functions of the
 * editor namespace, with the macOS graphics class as back end. The object holds no state, so one
 * shared instance serves every plug-in object.
 */
#include "editor/layout/MeterEditorBuild.h"

#include <memory>

#include "editor/layout/EditorLayout.h"
#include "editor/styles/ControlStyles.h"
#include "editor/styles/ReadoutColorTargets.h"
#include "framework/graphics/mac/IGraphicsMac.h"

namespace kveditor {

namespace {

class MeterEditor final : public EditorBuild {
 public:
  IGraphics* CreateEditor(IPlugBase* plug, int width, int height, int fps,
                          const char* bundleId) const override {
    auto editor = std::make_unique<IGraphicsMac>(plug, width, height, fps);
    editor->mBundleID = bundleId;
    // Ownership leaves the smart pointer only here, so an exception while the bundle id is set
    // still frees the editor.
    return editor.release();
  }
  void BuildControlStyles(IStyleSetList& sets, const ColorSettingLookup& colorOf) const override {
    // The namespace must be spelled out: the plain name would find this member and call itself
    // without end.
    kveditor::BuildControlStyles(sets, colorOf);
  }
  void ApplyReadoutColors(IStyleSetList& sets, const ColorSettingLookup& colorOf) const override {
    kveditor::ApplyReadoutColors(sets, colorOf);
  }
  void BuildEditorLayout(EditorBuildTarget& target, IGraphics* graphics, int mode) const override {
    kveditor::BuildEditorLayout(target, graphics, mode);
  }
};

}  // namespace

const EditorBuild& MeterEditorBuild() {
  // Created at the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const MeterEditor build;
  return build;
}

}  // namespace kveditor
