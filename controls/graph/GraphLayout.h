#pragma once
// Where the history graph draws, from its control rectangle, the GUI scale, the label size and
// whether the distribution strip takes room: the plot, the overview strip below it, the label
// column left of the control, the distribution strip left of the plot and its drawing area,
// the scaled text sizes and the two text styles. A value made whole by its constructor.
#include "controls/graph/GraphSettings.h"
#include "framework/graphics/IGraphicsStructs.h"

class GraphLayout {
 public:
  GraphLayout() = default;
  GraphLayout(const IRECT& rect, double guiScale, const GraphLabelStyle& labels,
              int distributionMode);

  const IRECT& Plot() const { return mPlot; }
  const IRECT& Overview() const { return mOverview; }
  const IRECT& Labels() const { return mLabels; }  // dB labels, left of the control's rectangle
  // The distribution strip left of the plot (negative width when off) and its drawing area.
  const IRECT& Strip() const { return mStrip; }
  const IRECT& StripInner() const { return mStripInner; }
  double GuiScale() const { return mGuiScale; }
  int LabelSize() const { return mLabelSize; }      // scaled
  int ReadoutSize() const { return mReadoutSize; }  // scaled
  // The label text (right-aligned) and the readout text (left-aligned); the editor caches its
  // font in a text style as it draws it.
  IText* LabelText() const { return &mLabelText; }
  IText* ReadoutText() const { return &mReadoutText; }
  // The graph draws outside its rectangle: the label column and unit text to its left, the
  // time labels above it.
  IRECT PaintBounds(const IRECT& rect) const;

 private:
  IRECT mPlot;
  IRECT mOverview;
  IRECT mLabels;
  IRECT mStrip;
  IRECT mStripInner;
  double mGuiScale = 1.0;
  int mLabelSize = 10;
  int mReadoutSize = 12;
  mutable IText mLabelText;
  mutable IText mReadoutText;
};
