/*
 * Draws the level scale of the graph and the coloured zones behind its curves. Grid and labels are
 * painted straight into the editor on each call, with levels turned into rows through the scale's
 * clamped position. The zones go through cairo surfaces instead: they are painted and converted
 * when an input differs from the last call's, and otherwise only composited again. Both parts read
 * layout and settings from the pass they are given; only the zone layer carries state between
 * calls.
 */
#include "controls/graph/GraphGrid.h"

#include <algorithm>
#include <cstdio>

#include "controls/graph/GraphCairo.h"
#include "controls/graph/GraphColours.h"
#include "controls/kit/CairoHandOff.h"
#include "framework/graphics/IGraphics.h"

namespace {

using kvgraph::Clamp01;

// Label text of a shown level: one decimal, a plus sign before positive values.
void LevelText(double v, char* out, std::size_t size) {
  // The sign is chosen before rounding: 0.04 gives "+0.0", while 0 gives "0.0".
  std::snprintf(out, size, v > 0.0 ? "+%.1lf" : "%.1lf", v);
}

// The dB label tables of the scale modes 1 "EBU", 2 "BS1770" and 3 "K-System", top to bottom.
constexpr int kLabelCount = 17;
// clang-format off
constexpr double kLabelTables[3][kLabelCount] = {
    {27, 18, 9, 6, 3, 0, -3, -6, -9, -18, -23, -27, -36, -45, -54, -63, -72},
    {27, 18, 9, 6, 3, 0, -3, -6, -9, -18, -24, -27, -36, -45, -54, -63, -72},
    {20, 16, 12, 8, 4, 0, -4, -8, -12, -16, -20, -24, -28, -32, -36, -40, -44},
};
// clang-format on

}  // namespace

namespace kvgraph {

void DrawScaleLabels(IGraphics* g, const GraphPass& p, bool withDistribution) {
  const GraphLayout& layout = p.layout;
  const GraphScale& scale = p.settings.Scale();
  const GraphLabelStyle& labels = p.settings.Labels();
  const IRECT& plot = layout.Plot();
  const IRECT& strip = layout.Strip();
  const IRECT& column = layout.Labels();
  const int ls = layout.LabelSize();
  // Position 0 is the bottom edge and 1 the top: in a rectangle from 0 to 200, position 0.25 gives
  // row 150. Clamping keeps levels off the scale on an edge.
  auto pixelIn = [&scale](double v, const IRECT& r) {
    return r.bottom - static_cast<int>((r.bottom - r.top) * Clamp01(scale.PositionOf(v)));
  };
  auto line = [&](double v, const IColor& colour, bool aa, bool label) {
    const int yp = pixelIn(v, plot);
    g->DrawLine(&colour, plot.left, yp, plot.right, yp, &p.blend, aa);
    if (withDistribution) {
      const int ys = pixelIn(v, strip);
      // The strip's line keeps the fine colour and smoothing whatever the caller chose for the
      // plot.
      g->DrawLine(&labels.FineGrid(), strip.left, ys, strip.right, ys, &p.blend, true);
    }
    if (label) {
      char text[32];
      LevelText(v, text, sizeof text);
      const int yl = pixelIn(v, column);
      // Starting half a label size above the row roughly centres the text on its line.
      IRECT at(column.left - 2, yl - ls / 2, column.right - 2, yl - ls / 2 + (ls - ls / 2));
      g->DrawTextBlock(layout.LabelText(), text, &at);
    }
  };
  const double top = scale.Top(), bottom = scale.Bottom();
  // A scale without height (or a hostile one) has no grid.
  const bool hasGrid = scale.Range() >= 1.0 && scale.Range() <= 1000.0;
  const int mode = scale.LabelMode();
  if (hasGrid && mode == 0) {
    // Steps below 1 would truncate to 0, and a remainder by 0 is undefined.
    const int minor = std::max(static_cast<int>(scale.MinorStep()), 1);
    const int major = std::max(static_cast<int>(scale.MajorStep()), 1);
    for (double v = top; v >= bottom; v -= 1.0) {
      if (static_cast<int>(v) % minor == 0) line(v, labels.FineGrid(), true, false);
    }
    // Starts and stops one major step inside the ends, which get their own labels below. With top
    // 18, bottom -36 and step 9, this labels 9, 0, -9, -18 and -27.
    for (double v = top - scale.MajorStep(); v >= bottom + scale.MajorStep(); v -= 1.0) {
      if (static_cast<int>(v) % major == 0) line(v, labels.Frame(), true, true);
    }
    line(top, labels.Frame(), true, true);
    line(bottom, labels.Frame(), true, true);
    if (bottom <= 0.0 && 0.0 <= top) line(0.0, labels.Grid(), false, true);
  } else if (hasGrid && mode >= 1 && mode <= 3) {
    for (double v : kLabelTables[mode - 1]) {
      // Without this test, clamping would pile the levels outside the scale onto its edges.
      if (bottom <= v && v <= top) line(v, labels.Grid(), false, true);
    }
  }
  // GraphLayout::PaintBounds reserves room for this box, so the two must change together.
  IRECT unit(column.left - 2, column.bottom + ls / 2, column.right - 2,
             column.bottom + ls / 2 + ls + ls / 2);
  if (!labels.Unit().empty()) g->DrawTextBlock(layout.LabelText(), labels.Unit().c_str(), &unit);
}

}  // namespace kvgraph

void GraphZoneLayer::Draw(IGraphics* g, const GraphPass& p, GraphSurfaces& surfaces,
                          bool withDistribution) {
  const IRECT& plot = p.layout.Plot();
  const IRECT& strip = p.layout.Strip();
  const GraphZones& zones = p.settings.Zones();
  const int w = plot.W(), h = plot.H();
  const bool withStrip = withDistribution && strip.W() > 0;
  Inputs in;
  in.w = w;
  in.h = h;
  // A hidden strip counts as size 0, so showing it changes the inputs and both surfaces are drawn
  // anew.
  in.stripW = withStrip ? strip.W() : 0;
  in.stripH = withStrip ? strip.H() : 0;
  in.setups = p.setups;
  std::copy(zones.Colours(), zones.Colours() + kvgraph::kNumZones, in.zones);
  std::copy(zones.SplitPositions(), zones.SplitPositions() + kvgraph::kNumSplits, in.splits);
  // The zones change only with their colours, the scale or the size: the surfaces made for
  // them are kept in the editor's byte order and composited again as they are.
  const bool keep = mKept && in == mInputs;
  auto fill = [&](GraphSurfaces::Slot slot, const IRECT& at) {
    cairo_surface_t* s =
        keep ? surfaces.Kept(slot, at.W(), at.H()) : surfaces.Fresh(slot, at.W(), at.H());
    if (!s) return;
    if (!keep) {
      {
        // The inner block ends the context's life before the surface is converted.
        kvgraph::Ctx c(s, 0.0, false);
        cairo_pattern_t* pattern =
            kvgraph::ZonePattern(h, zones.Colours(), zones.SplitPositions(), -48);
        cairo_set_source(c.cr, pattern);
        cairo_move_to(c.cr, at.W(), 0);
        cairo_line_to(c.cr, 0, 0);
        cairo_line_to(c.cr, 0, at.H());
        cairo_line_to(c.cr, at.W(), at.H());
        cairo_close_path(c.cr);
        cairo_fill(c.cr);
        cairo_pattern_destroy(pattern);
      }
      // Done only after fresh drawing; a kept surface is already in the editor's byte order.
      ConvertCairoSurface(s);
    }
    BlitConvertedSurface(g, s, &at);
  };
  if (w > 0 && h > 0) fill(GraphSurfaces::kZonesPlot, plot);
  if (withStrip) fill(GraphSurfaces::kZonesStrip, strip);
  mInputs = in;
  mKept = true;
}
