#pragma once
// What one drawing pass of the history graph draws from, all of it read-only for the pass: the
// layout, the settings, the records kept for it, the view as it was when they were kept, the
// control's blend, and the count of set-up calls so far (the kept pictures compare it, since a
// set-up may change what they show). The drawing files take it, or the parts of it they need,
// as their arguments.
#include <cstdint>

#include "controls/graph/GraphLayout.h"
#include "controls/graph/GraphRecords.h"
#include "controls/graph/GraphSettings.h"
#include "controls/graph/GraphViewState.h"
#include "controls/graph/GraphViewWindow.h"
#include "framework/graphics/IGraphicsStructs.h"

struct GraphPass {
  const GraphLayout& layout;
  const GraphSettings& settings;
  const GraphRecords& records;
  const GraphViewState& view;
  const IChannelBlend& blend;
  unsigned setups;
};

// The plot pixel x of a record time: the newest shown time at the plot's right edge, the span
// across its width.
inline int PlotX(const IRECT& plot, const GraphViewWindow& w, int64_t t) {
  const int width = plot.W();
  const double q = w.span > 0 ? static_cast<double>(w.tNewest - t) / w.span : 0.0;
  const double dx = width * q;
  // Far outside the plot (a time from another day): a pixel well left of it.
  if (!(dx < 1e8)) return plot.left - 100000;
  if (dx < -1e8) return plot.right + 100000;
  return plot.right - static_cast<int>(dx);
}
