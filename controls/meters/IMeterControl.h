#pragma once
// IMeterControl: a vertical bar meter (the short-term and momentary loudness bars and the ten
// channel peak bars). The plug-in writes the level fields and then calls MarkDirty(true); the
// control draws only from them. It has no parameter, so MarkDirty(true) only marks it dirty.
// A click sends mCommandId (when not negative) to the plug-in's HandleParamChange.
#include "framework/graphics/IControl.h"

class IMeterControl : public IControl {
 public:
  // The level the fields start at: below every level the plug-in shows.
  static constexpr double kNoLevelDb = -144.1;

  IMeterControl(IPlugBase* plug, IRECT rect, int commandId, int blendMethod);

  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  // For now: the outline, a filled bar for mLevelDb on the -60 .. 0 dB scale, a line at mMaxDb,
  // the marker line when shown, the over lamp at the top, and the value text at the bottom.
  bool Draw(IGraphics* graphics) override;

  // Stores the five fields (showMarker as 1 or 0, over as 1.0 or 0.0), then MarkDirty(true).
  void SetLevels(double level, double maxLevel, double markerLevel, bool showMarker, bool over);

  double mLevelDb = kNoLevelDb;   // bar level
  double mMaxDb = kNoLevelDb;     // maximum line
  double mMarkerDb = kNoLevelDb;  // peak-hold marker; its value is printed while shown
  int mShowMarker = 0;            // the marker is drawn only when not 0
  double mOver = 0.0;             // above 0.5: the over lamp is lit
  int mCommandId = -1;
  IColor mLedColor = ColorRed;
};
