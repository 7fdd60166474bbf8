#pragma once
// The test module's editor: an IGraphicsMac of kWidth x kHeight points with a background
// panel and one bar per shown parameter, whose filled length is the parameter's normalised
// value, so that a snapshot shows the parameters' values.
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphicsStructs.h"

class IPlugBase;

namespace testmodule {

constexpr int kEditorWidth = 200;
constexpr int kEditorHeight = 100;
// The background and the bars' colours (alpha, red, green, blue).
inline const IColor kBackground(255, 20, 30, 60);
inline const IColor kTrack(255, 60, 60, 60);
inline const IColor kBar(255, 240, 180, 40);

// A horizontal bar: the track over the whole rectangle, the bar over the value's share of it.
class BarControl : public IControl {
 public:
  BarControl(IPlugBase* plug, const IRECTResize& rule, int paramIdx);
  bool Draw(IGraphics* graphics) override;
};

// Makes the editor with its controls and binds it to the plug-in.
void AttachEditor(IPlugBase* plug);

}  // namespace testmodule
