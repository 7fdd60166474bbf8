#pragma once
// What the plug-in object asks of its editor build: the looks of the vector-drawn controls
// (filled once, into the style sets the plug-in owns) and the layout that creates every control
// of the editor and records their indices in the plug-in. The plug-in knows only this face; the
// module hands it the build (editor/) when it creates the plug-in object.
class Korvanelle;
class IGraphics;

class EditorBuild {
 public:
  // Fills the plug-in's style sets (they must exist).
  virtual void BuildControlStyles(Korvanelle* plug) const = 0;
  // mode 0: builds every control anew (the page lists and indices are recorded again); mode 1:
  // rescales the images and controls to the plug-in's GUI scale; any other mode: nothing.
  virtual void BuildEditorLayout(Korvanelle* plug, IGraphics* graphics, int mode) const = 0;

 protected:
  ~EditorBuild() = default;
};
