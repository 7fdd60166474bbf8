#pragma once
// The loudness distribution of the history graph: one bin per dB of the scale, counted over the
// records the plot shows at every pass that draws the strip, and its outline and area drawn on
// the strip's two surfaces.
#include <cairo.h>

#include <vector>

#include "controls/graph/GraphPass.h"

class GraphDistribution {
 public:
  // bins bins (one held even when there are none), all 0.
  void Resize(int bins);
  int BinCount() const { return mBinCount; }
  int Bin(int b) const { return mBins[static_cast<std::size_t>(b)]; }
  const std::vector<int>& Bins() const { return mBins; }

  // Counts the bins over the window (every step-th record), then adds the outline to the two
  // strip contexts (none: the counting only).
  void Count(const GraphPass& p, const GraphViewWindow& w, cairo_t* outline, cairo_t* area);
  // Fills the area and strokes the outline.
  void Finish(const GraphPass& p, cairo_t* outline, cairo_t* area) const;

 private:
  std::vector<int> mBins = std::vector<int>(1, 0);
  int mBinCount = 0;
};
