#pragma once
// IDynaMeterControl: the dynamics bar beside the loudness bars. In mode 0 (LRA) it shows the
// loudness range as a band from mLow to mHigh; in modes 1 (PLR) and 2 (PSR) a band of mLow dB
// centred on mReference, judged against mAlertLevel. Without mShow only the background is
// drawn. The plug-in writes the fields, then calls MarkDirty(true); there is no parameter.
#include "framework/graphics/IControl.h"

class IDynaMeterControl : public IControl {
 public:
  enum { kModeRange = 0, kModePLR = 1, kModePSR = 2 };

  IDynaMeterControl(IPlugBase* plug, IRECT rect, int blendMethod);

  // For now: the outline and, while shown, the band on the -60 .. 0 dB scale and its width
  // (LRA) or ratio (PLR, PSR) as text. Any other mode draws the outline only.
  bool Draw(IGraphics* graphics) override;

  // Stores the six fields, then MarkDirty(true).
  void SetValues(double low, double high, double alertLevel, double reference, int mode, bool show);

  double mLow = 0.0;         // LRA: the range's low level; PLR/PSR: the ratio
  double mHigh = 0.0;        // LRA: the range's high level
  double mAlertLevel = 0.0;  // PLR/PSR: the level of the Min alert; LRA 0
  double mReference = 0.0;   // PLR/PSR: the level the band is centred on
  int mMode = kModeRange;
  bool mShow = false;
};
