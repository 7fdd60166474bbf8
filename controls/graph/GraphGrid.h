#pragma once
// The history graph's level grid: the grid lines with their dB labels and the unit text, and
// the zone background of the plot (and of the distribution strip), whose surfaces are kept in
// the editor's byte order while what they show stays the same.
#include "controls/graph/GraphPass.h"
#include "controls/graph/GraphSurfaces.h"

class IGraphics;

namespace kvgraph {

// Grid lines, labels and unit text.
void DrawScaleLabels(IGraphics* g, const GraphPass& p, bool withDistribution);

}  // namespace kvgraph

class GraphZoneLayer {
 public:
  // The zone background of the plot, and of the strip when withDistribution and it has room,
  // from the surfaces kept when they show the same zones at the same size.
  void Draw(IGraphics* g, const GraphPass& p, GraphSurfaces& surfaces, bool withDistribution);
  // The next Draw draws the surfaces anew.
  void Forget() { mKept = false; }

 private:
  // Everything the zone surfaces are drawn from.
  struct Inputs {
    int w = 0, h = 0, stripW = 0, stripH = 0;
    unsigned setups = 0;
    IColor zones[kvgraph::kNumZones];
    double splits[kvgraph::kNumSplits] = {};
    bool operator==(const Inputs&) const = default;
  };
  Inputs mInputs;
  bool mKept = false;
};
