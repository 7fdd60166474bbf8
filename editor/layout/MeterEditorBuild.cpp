#include "editor/layout/MeterEditorBuild.h"

#include "editor/layout/EditorLayout.h"
#include "editor/styles/ControlStyles.h"

namespace kveditor {

namespace {

class MeterEditor final : public EditorBuild {
 public:
  void BuildControlStyles(Korvanelle* plug) const override { kveditor::BuildControlStyles(plug); }
  void BuildEditorLayout(Korvanelle* plug, IGraphics* graphics, int mode) const override {
    kveditor::BuildEditorLayout(plug, graphics, mode);
  }
};

}  // namespace

const EditorBuild& MeterEditorBuild() {
  static const MeterEditor build;
  return build;
}

}  // namespace kveditor
