#pragma once
// The editor build frame: the layout that creates every control of the editor, section by
// section, and records in the build target the indices through which the plug-in addresses
// them later.
struct EditorBuildTarget;
class IGraphics;

namespace kveditor {

// mode 0: builds every control anew (the page lists and indices are recorded again); mode 1:
// rescales the style sets, images and controls to the target's scale; any other mode: nothing.
void BuildEditorLayout(EditorBuildTarget& target, IGraphics* graphics, int mode);

}  // namespace kveditor
