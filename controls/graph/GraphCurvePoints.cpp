/*
 * Turns a window's records into an array of points, with one yOf mapping for all four curves, so
 * that readers only index it by position.
 */
#include "controls/graph/GraphCurvePoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/graph/GraphColours.h"

void GraphCurvePoints::Prepare(const GraphPass& p, const GraphViewWindow& w) {
  const GraphRecords& rec = p.records;
  const GraphScale& scale = p.settings.Scale();
  const IRECT& plot = p.layout.Plot();
  const int H = plot.H();
  // The plot y of a stored loudness.
  auto yOf = [&](double v) {
    // Plot y grows downward: with H 200, position 0.25 gives 200 - 50 = 150.
    return H - static_cast<int>(H * kvgraph::Clamp01(scale.PositionOf(v - scale.RefOffset())));
  };
  mStep = std::max(w.step, 1);
  // A segment's neighbours reach one step before the first it draws and up to its last step.
  mFirst = w.start >= mStep ? w.start - mStep : w.start;
  const int last = w.end - mStep;
  // Start 10, end 20, step 2: mFirst 8, last 18, so (18 - 8) / 2 + 1 = 6 points.
  const int n = last >= mFirst ? (last - mFirst) / mStep + 1 : 0;
  // Old points survive the resize, so the loop must set every field.
  mPoints.resize(static_cast<std::size_t>(n));
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k < n; ++k) {
    const int i = mFirst + k * mStep;
    Point& pt = mPoints[static_cast<std::size_t>(k)];
    const HistoryRecord* r = rec.Rec(i);
    const HistoryRecord* m = rec.Mem(i);
    pt.has = r != nullptr;
    pt.hasMemory = m != nullptr;
    pt.x = r ? PlotX(plot, w, rec.Sum(i).time) : 0;
    pt.value[kMomentary] = r ? r->momentary : kNone;
    pt.value[kShortTerm] = r ? r->shortTerm : kNone;
    pt.value[kMemoryMomentary] = m ? m->momentary : kNone;
    pt.value[kMemoryShortTerm] = m ? m->shortTerm : kNone;
    // Converting NaN to int is undefined; the 0 stored instead looks like the plot's top, so test
    // Value before using Y.
    for (int c = 0; c < kNumCurves; ++c)
      pt.y[c] = std::isfinite(pt.value[c]) ? yOf(pt.value[c]) : 0;
  }
}
