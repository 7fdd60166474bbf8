#pragma once
// ISwitchControl_SVG1: an on/off or multi-position switch bound to a parameter and drawn from a
// style set, one state per position (the graph's curve toggles, the export column check boxes,
// the limiter switch). Every click steps to the next position and wraps after the last; the
// value goes to the plug-in through MarkDirty(true). The hidden trigger switch, which the audio
// thread fires with MarkDirty(true), is one of these without a style set and with an empty rect:
// it is never drawn and never hit.
#include "framework/graphics/IControl.h"

struct IStyleSet;

class ISwitchControl_SVG1 : public IControl {
 public:
  // textSize: the caption's size at GUI scale 1.0 (scaled as its style's size is), 0 for its
  // style's.
  ISwitchControl_SVG1(IPlugBase* plug, IRECT rect, int paramIdx, IStyleSet* styleSet,
                      IChannelBlend blend = IChannelBlend(), int textSize = 0);

  // Steps the value, then MarkDirty(true).
  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  bool Draw(IGraphics* graphics) override;
  IRECT PaintBounds(IGraphics* graphics) override;

  // The number of positions: the style set's number of states (0 without a set).
  int NumPositions() const;

  IStyleSet* mStyleSet = nullptr;  // owned by the plug-in; may be null
  int mTextSize = 0;               // at GUI scale 1.0; 0: the style's size
};
