#pragma once
// The overview strip below the history graph's plot: the whole history's markers, ratio bands,
// alert ticks and curve, and the box of the records the plot shows. The strip but its window
// box changes only with the records and the settings: its pixels are kept with the pixels it
// was drawn over, and put back while both are the same.
#include <array>
#include <cstdint>
#include <vector>

#include "controls/graph/GraphKeptPixels.h"
#include "controls/graph/GraphPass.h"
#include "controls/graph/OverviewCurveRows.h"
#include "platform/imaging/Draw.h"

class IGraphics;

class GraphOverview {
 public:
  void Draw(IGraphics* g, const GraphPass& p, const GraphViewWindow& w);
  // The next Draw draws the strip anew.
  void Forget() { mDrawn.Forget(); }

 private:
  // The strip's frame, markers, bands, ticks and curve (without the window box), over the
  // first n records.
  void DrawStrip(IGraphics* g, const GraphPass& p, const GraphViewWindow& w, int n);

  // Everything the strip but its window box is drawn from.
  struct Inputs {
    int n = 0, step = 0, mark = 0, plotLeft = 0;
    unsigned historyRevision = 0, setups = 0;
    IRECT strip;
    std::array<int, 7> shown{};
    std::array<double, 6> levels{};  // NaN never equals, so it always draws anew
    GraphLineColours colors;
    IColor frame;
    int blendMethod = 0;
    float blendWeight = 0.0f;
    bool operator==(const Inputs&) const = default;
  };
  Inputs mInputs;
  // The back-buffer pixels the strip may touch (its rectangle, and the ticks and markers of
  // its last column, which reach a mark's width right of it) before it was drawn and after.
  GraphKeptPixels mUnder;
  GraphKeptPixels mDrawn;
  std::vector<uint16_t> mColumns;    // flags per strip column, one frame's
  OverviewCurveRows mCurveRows;      // the curve's row of every record
  std::vector<kvimg::LineF> mLines;  // the curve's lines, one frame's
};
