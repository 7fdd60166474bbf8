#pragma once
// The history graph's curve layers: the bands, the second curve, the memory curve, the main
// curve's area and its stroke, and the distribution strip, each drawn into its own kept surface
// by one job. The jobs run on the graph's workers while the editor's thread draws the time axis
// and ticks; then the layers are composited into the bands' surface (and the strip's outline
// into its area), in the order bands, second curve, memory curve, area, stroke, so that a frame
// composites one surface into the editor for each. A frame whose window and records did not
// change reuses the composited surfaces.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/graph/GraphCurvePoints.h"
#include "controls/graph/GraphDistribution.h"
#include "controls/graph/GraphInk.h"
#include "controls/graph/GraphPass.h"
#include "controls/graph/GraphSurfaces.h"
#include "controls/graph/GraphZoneSources.h"

class GraphWorkers;
class IGraphics;

class GraphCurveLayers {
 public:
  GraphCurveLayers();
  ~GraphCurveLayers();
  GraphCurveLayers(const GraphCurveLayers&) = delete;
  GraphCurveLayers& operator=(const GraphCurveLayers&) = delete;

  // Starts drawing the layers of the window into their surfaces on the workers, unless the
  // surfaces kept show them already. The pass and what it refers to must stay as they are
  // until Finish.
  void Start(const GraphPass& p, const GraphViewWindow& w, GraphSurfaces& surfaces,
             GraphDistribution& distribution);
  // Waits for the layers started and composites each group into its bottom surface (the bands,
  // the strip's area), in the editor's byte order; given an editor, the composited curves are
  // put into it at plot as well. No layer job reads the records afterwards. Whether layers
  // started were composited into an editor.
  bool Finish(IGraphics* g = nullptr, const IRECT* plot = nullptr);
  // The layers into the editor (started first when they were not): the limit lines of the
  // ratio bands, the strip's frame and the composited surfaces.
  void Draw(IGraphics* g, const GraphPass& p, const GraphViewWindow& w, GraphSurfaces& surfaces,
            GraphDistribution& distribution);
  // The next Start draws the layers anew.
  void Forget() { mKept = mStripKept = false; }
  // The zone colours are worked out for every pixel (for the checks that both agree).
  void PaintZonesPixelByPixel(bool on) {
    mZoneSourcesUsed = !on;
    Forget();
  }
  // A stroke drawn in half the plot takes every segment, also those beyond its rows (for the
  // checks that both agree).
  void StrokeEverySegment(bool on) {
    mLeaveOutBeyond = !on;
    Forget();
  }

 private:
  // Everything the curve surfaces are drawn from: a frame whose inputs equal those of the
  // surfaces kept composites them again instead of drawing them.
  struct Inputs {
    int start = 0, end = 0, step = 0, span = 0;
    int64_t tNewest = 0;
    unsigned historyRevision = 0, memoryRevision = 0;
    int memoryCount = 0;
    int w = 0, h = 0, distW = 0, distH = 0;
    IRECT dist;  // the distribution's drawing area within the strip
    unsigned setups = 0;
    std::array<int, 9> shown{};
    std::array<double, 12> levels{};  // NaN never equals, so it always draws anew
    GraphLineColours colors;
    IColor zones[kvgraph::kNumZones];
    bool operator==(const Inputs&) const = default;
  };
  static Inputs InputsOf(const GraphPass& p, const GraphViewWindow& w);
  // The inputs without the window and the records: the looks the strip is drawn in.
  static Inputs LooksOf(Inputs in);
  // One job of a frame's layers (the job table of the layers' file).
  void DrawLayer(int job, const GraphPass& p, const GraphViewWindow& w);

  std::unique_ptr<GraphWorkers> mWorkers;  // made at the first frame that draws curves
  GraphZoneSources mZoneSources;           // the area's and the stroke's zone colours
  GraphCurvePoints mPoints;                // of the layers started: the points they go through
  bool mZoneSourcesUsed = true;
  bool mLeaveOutBeyond = true;  // a stroke in half the plot leaves out the segments beyond it
  Inputs mInputs;
  std::vector<GraphInk> mJobInk;  // where each job's layer may ink, one per job
  GraphInk mCompositeInk;         // where the composite may hold ink
  // Per compositing job, what inks each strip of the row it composites.
  std::vector<unsigned> mStripLayers;
  bool mKept = false;
  bool mAnySegment = false;  // the kept curves drew a segment
  bool mStrip = false;       // the kept curves include the distribution strip
  // The strip's surfaces hold the strip drawn last, in these looks, composited, when no surface
  // was made since (the count of surfaces made then).
  bool mStripKept = false;
  Inputs mStripLooks;
  int mStripMade = 0;
  bool mStripMayStay = false;  // of the layers started: the strip stays if its outline does
  // Of the layers started: whether the strip stayed, was drawn or was drawn and composited.
  GraphDistribution::Drawn mStripDrawn = GraphDistribution::kStayed;
  bool mPending = false;  // layers started and not yet composited
  // Of the layers started: the bands were not drawn, and their surface still holds the last
  // composite, to be cleared where the next one does not write.
  bool mBandsLeft = false;
  // Of the layers started: where they are drawn and their sizes.
  GraphSurfaces* mSurfaces = nullptr;
  GraphDistribution* mDistribution = nullptr;
  int mW = 0, mH = 0, mStripW = 0, mStripH = 0;
};
