#pragma once
// What the plug-in object asks of its editor build: the editor back end, the looks of the
// vector-drawn controls (filled once, into the style sets the plug-in owns) and the layout that
// creates every control of the editor and records their indices in the plug-in's build target.
// The plug-in knows only this face; the module hands it the build (editor/) when it creates
// the plug-in object.
#include "editor/layout/EditorBuildTarget.h"

class IGraphics;
class IPlugBase;

class EditorBuild {
 public:
  // A new editor of width x height at fps frames a second for plug, which finds its images in
  // the bundle bundleId; the caller binds it to plug, which owns it from then on.
  virtual IGraphics* CreateEditor(IPlugBase* plug, int width, int height, int fps,
                                  const char* bundleId) const = 0;
  // Fills the style sets (they must exist), the readout colours from colorOf.
  virtual void BuildControlStyles(IStyleSetList& sets, const ColorSettingLookup& colorOf) const = 0;
  // Sets the readouts' colours in the style sets (filled before) from colorOf again, after a
  // colour setting changed.
  virtual void ApplyReadoutColors(IStyleSetList& sets, const ColorSettingLookup& colorOf) const = 0;
  // mode 0: builds every control anew (the page lists and indices are recorded again); mode 1:
  // rescales the style sets, images and controls to the target's scale; any other mode: nothing.
  virtual void BuildEditorLayout(EditorBuildTarget& target, IGraphics* graphics,
                                 int mode) const = 0;

 protected:
  ~EditorBuild() = default;
};
