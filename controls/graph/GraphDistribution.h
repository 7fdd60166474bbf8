#pragma once
// The loudness distribution of the history graph: one bin per dB of the scale, counted over the
// records the plot shows at every pass that draws the strip, and its outline and area: drawn as
// their coverage and composited into the area's surface, or painted on the strip's two surfaces.
#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/graph/GraphPass.h"

class GraphDistribution {
 public:
  // bins bins (one held even when there are none), all 0.
  void Resize(int bins);
  int BinCount() const { return mBinCount; }
  int Bin(int b) const { return mBins[static_cast<std::size_t>(b)]; }
  const std::vector<int>& Bins() const { return mBins; }

  // Counts the bins over the window and draws the strip's outline and area. byCoverage: each
  // shape is drawn as its coverage and coloured from a column of its pattern's colours, which
  // gives the pixels of painting it with the pattern at a fraction of the cost (a gradient is
  // worked out for every pixel), and the outline is composited over the area into the area's
  // surface in the editor's byte order as it is, in the same pass (kComposited). Else, or where
  // that cannot be done, the shapes are painted with their patterns on the two surfaces, cleared
  // first, for the caller to composite (kDrawn). With keepIfSame (the area's surface holds the
  // last strip drawn, composited, in the same looks), an outline through the points of the last
  // strip drawn leaves the surfaces as they are (kStayed).
  enum Drawn { kStayed, kDrawn, kComposited };
  Drawn Draw(const GraphPass& p, const GraphViewWindow& w, cairo_surface_t* outline,
             cairo_surface_t* area, bool byCoverage, bool keepIfSame);

  struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };

 private:
  // The pattern of the strip's outline or area (the caller destroys it).
  static cairo_pattern_t* Pattern(const GraphPass& p, bool outline);
  // Counts the bins over the window (every step-th record).
  void CountBins(const GraphPass& p, const GraphViewWindow& w);
  // The x of the outline's point of each bin from the last count (mOutlineX).
  void PlaceOutline(const GraphPass& p);
  // The outline through the points placed to both contexts.
  void AddOutline(const GraphPass& p, cairo_t* outline, cairo_t* area) const;
  // Fills the area and strokes the outline with their patterns.
  void Finish(const GraphPass& p, cairo_t* outline, cairo_t* area) const;

  int mMaxCount = 0;  // of the last count
  // The x of the outline's point of each bin, relative to the strip's corner: of the last count,
  // and of the last strip drawn.
  std::vector<double> mOutlineX;
  std::vector<double> mDrawnX;
  bool mDrawn = false;
  // The area's and the outline's coverage (A8, of the strip's size) and a row of the outline.
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> mCoverage[2];
  std::vector<std::uint32_t> mOutlineRow;
  // The colours of the area's and the outline's rows (a pixel a row of the strip), painted
  // for the patterns' inputs kept with them; valid tells whether each may serve.
  struct ColumnInputs {
    int mode = 0, h = 0, rows = 0;  // mode: 0 the zones, 4 the range colour
    std::array<IColor, kvgraph::kNumZones> zones{};
    std::array<double, kvgraph::kNumSplits> splits{};  // NaN never equals: painted anew
    IColor range;
    bool operator==(const ColumnInputs&) const = default;
  };
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> mColumns[2];
  ColumnInputs mColumnInputs;
  bool mColumnsValid[2] = {false, false};
  std::vector<int> mBins = std::vector<int>(1, 0);
  int mBinCount = 0;
};
