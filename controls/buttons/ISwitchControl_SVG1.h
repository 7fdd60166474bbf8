#pragma once
// ISwitchControl_SVG1: an on/off or multi-position switch bound to a parameter and drawn from a
// style set. Every click steps to the next position and wraps after the last; the value goes
// to the plug-in through MarkDirty(true). The hidden trigger switch, which the audio thread
// fires with MarkDirty(true), is one of these without a style set and with an empty rect.
#include "framework/graphics/IControl.h"

struct IStyleSet;

class ISwitchControl_SVG1 : public IControl {
 public:
  ISwitchControl_SVG1(IPlugBase* plug, IRECT rect, int paramIdx, IStyleSet* styleSet,
                      IChannelBlend blend = IChannelBlend());

  void Rescale(double scaleX, double scaleY) override { IControl::Rescale(scaleX, scaleY); }
  // Steps the value, then MarkDirty(true).
  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  // For now: the outline with the parameter's value text.
  bool Draw(IGraphics* graphics) override;

  // The number of positions: the style set's state count (fewer than two: two positions).
  int NumPositions() const;
  // One position on: + 1 / (n - 1), back to 0 past the last position.
  void Step();

  IStyleSet* mStyleSet = nullptr;  // owned by the plug-in; may be null
};
