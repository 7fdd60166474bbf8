#pragma once
// IStyleSet: the look of one vector-drawn control, as layers of drawable shapes, one per
// control state. The plug-in owns one per style id; the editor construction fills them.
#include <vector>

struct IStyleLayer;

struct IStyleSet {
  std::vector<IStyleLayer*> mLayers;  // filled by the editor construction
  bool mFlag = true;
  bool mScalable = true;
  int mStateCount = 0;
};
