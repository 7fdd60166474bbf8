#pragma once
// The readout box at the pointer over the history graph's plot: a cursor line and eight lines
// of the record under the pointer (and of the memory's record at the same place).
#include "controls/graph/GraphPass.h"

class IGraphics;

namespace kvgraph {

void DrawReadoutBox(IGraphics* g, const GraphPass& p, const GraphViewWindow& w);

}  // namespace kvgraph
