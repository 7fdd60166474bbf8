#pragma once
// The editor build frame: the layout that creates every control of the editor, section by
// section, and records in the plug-in the indices through which it addresses them later.
class Korvanelle;
class IGraphics;

namespace kveditor {

// mode 0: builds every control anew (the page lists and indices are recorded again); mode 1:
// rescales the images and controls to the plug-in's GUI scale; any other mode: nothing.
void BuildEditorLayout(Korvanelle* plug, IGraphics* graphics, int mode);

}  // namespace kveditor
