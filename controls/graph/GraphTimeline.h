#pragma once
// The history graph's marks drawn straight into the editor along the time of the records: the
// time axis (its grid lines and labels), the alert ticks and markers, and the plot-wide level
// lines (target, integrated loudness, PLR and PSR limits).
#include "controls/graph/GraphPass.h"

class IGraphics;

namespace kvgraph {

// The time grid lines and labels of the window; false when a record in it is later than the
// newest shown one (the pass stops there).
bool DrawTimeAxis(IGraphics* g, const GraphPass& p, const GraphViewWindow& w);
// The alert ticks along the plot's top and the markers, of both lists; false as above.
bool DrawTicksAndMarkers(IGraphics* g, const GraphPass& p, const GraphViewWindow& w);
// A line across the plot at a position (nothing on or below the bottom, or at the top).
void DrawLevelLine(IGraphics* g, const GraphPass& p, const IColor& colour, double pos,
                   int thickness);
// The integrated-loudness line of the newest shown record (while stopped: of the newest record
// when scrolling stopped).
void DrawILLine(IGraphics* g, const GraphPass& p, const GraphViewWindow& w);

}  // namespace kvgraph
