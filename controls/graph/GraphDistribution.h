#pragma once
// The loudness distribution of the history graph: one bin per dB of the scale, counted over the
// records the plot shows at every pass that draws the strip, and its outline and area drawn on
// the strip's two surfaces.
#include <cairo.h>

#include <memory>
#include <vector>

#include "controls/graph/GraphPass.h"

class GraphZoneSources;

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
  // Counts the bins over the window and draws the outline and the area on the strip's two
  // surfaces, cleared first. In the zone colours, whose gradient costs several times as much
  // to paint as the shapes, each shape is drawn as its coverage and put into its surface in the
  // colours of zoneSources (none: painted with the gradient) where they give the same pixels.
  // With keepIfSame (the surfaces hold the last strip drawn, in the same looks), counts that
  // equal those of the last strip drawn leave the surfaces as they are. Whether it drew.
  bool Draw(const GraphPass& p, const GraphViewWindow& w, cairo_surface_t* outline,
            cairo_surface_t* area, const GraphZoneSources* zoneSources, bool keepIfSame);

 private:
  void CountBins(const GraphPass& p, const GraphViewWindow& w);
  // The outline of the counts to both contexts.
  void AddOutline(const GraphPass& p, cairo_t* outline, cairo_t* area) const;

  int mMaxCount = 0;  // of the last count
  // The counts of the last strip drawn.
  std::vector<int> mDrawnBins;
  int mDrawnMax = 0;
  bool mDrawn = false;
  struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> mCoverage;  // A8, of the strip's size
  std::vector<int> mBins = std::vector<int>(1, 0);
  int mBinCount = 0;
};
