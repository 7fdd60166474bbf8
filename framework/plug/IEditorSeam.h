#pragma once
// The editor seam of the plug-in base (BindEditor, RefreshParamControls).
// The base makes exactly these calls on its editor object; the editor core (IGraphics)
// implements this interface, and tests use a fake. The base owns the bound editor and deletes
// it through the virtual destructor.
class IEditorSeam {
 public:
  virtual ~IEditorSeam() = default;
  // The editor makes its drawing bitmaps (IGraphics::CreateDrawBitmaps).
  virtual void CreateDrawBitmaps() = 0;
  // Shows a parameter's value on every control bound to it, as a value from the plug-in
  // (IGraphics::SetParamControlsFromPlug).
  virtual void SetParamControlsFromPlug(int paramIdx, double value, bool isNormalized) = 0;
};
