#include "controls/graph/GraphCurveLayers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "controls/graph/GraphCairo.h"
#include "controls/graph/GraphColours.h"
#include "controls/graph/GraphCurvePoints.h"
#include "controls/graph/GraphTimeline.h"
#include "controls/graph/GraphWorkers.h"
#include "controls/kit/CairoHandOff.h"
#include "framework/graphics/IGraphics.h"
#include "platform/imaging/CairoPixels.h"

namespace {

using kvgraph::Clamp01;
using kvgraph::Ctx;

// One curve point in surface coordinates.
struct Pt {
  double x = 0.0, y = 0.0;
};

// The control points of the curve segment from a1 to a2 with the neighbours a0 and a3.
void Controls(Pt a0, Pt a1, Pt a2, Pt a3, Pt& c1, Pt& c2) {
  c1 = Pt{a1.x + (a2.x - a0.x) / 8.0, a1.y + (a2.y - a0.y) / 8.0};
  c2 = Pt{a2.x - (a3.x - a1.x) / 8.0, a2.y - (a3.y - a1.y) / 8.0};
}

// The curve segment from a1 to a2 with the neighbours a0 and a3. With an ink, the box the
// segment lies in (that of its end and control points), widened by reach, is added to it; an
// area's (area true) reaches down to the plot bottom at y = bottom, and left and right to the
// neighbours, where the area's closing lines may run.
void CurveSegment(cairo_t* cr, Pt a0, Pt a1, Pt a2, Pt a3, GraphInk* ink, double reach, bool area,
                  double bottom) {
  Pt c1, c2;
  Controls(a0, a1, a2, a3, c1, c2);
  cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, a2.x, a2.y);
  if (!ink) return;
  double x0 = std::min({a1.x, c1.x, c2.x, a2.x}), x1 = std::max({a1.x, c1.x, c2.x, a2.x});
  const double y0 = std::min({a1.y, c1.y, c2.y, a2.y});
  double y1 = std::max({a1.y, c1.y, c2.y, a2.y});
  if (area) {
    x0 = std::min(x0, a0.x);
    x1 = std::max(x1, a3.x);
    y1 = std::max(y1, bottom);
  }
  ink->AddBox(x0 - reach, y0 - reach, x1 + reach, y1 + reach);
}

// Whether the curve segment that CurveSegment draws from the current point `from` (none:
// from its first control point, where cairo starts a curve without one) lies wholly more than
// `margin` pixels above or below the rows: a curve lies within the box of its end and control
// points.
bool SegmentBeyond(const Pt* from, Pt a0, Pt a1, Pt a2, Pt a3, double margin,
                   GraphSurfaces::Rows rows) {
  Pt c1, c2;
  Controls(a0, a1, a2, a3, c1, c2);
  const Pt start = from ? *from : c1;
  const double y0 = std::min({start.y, c1.y, c2.y, a2.y});
  const double y1 = std::max({start.y, c1.y, c2.y, a2.y});
  return y1 + margin < rows.top || y0 - margin > rows.bottom;
}

// The layers in compositing order; the distribution strip last.
enum Layer {
  kBandsLayer,
  kSecondLayer,
  kMemoryLayer,
  kAreaLayer,
  kStrokeLayer,
  kStripLayer,
  kNumLayers
};

// The jobs of a frame, the longest first. The three curve layers that cost the most are drawn
// in two halves of the plot's rows, each clipped to its half and into a surface of its own, so
// that no job takes much longer than the others; the distribution strip, when shown, is last.
enum Half { kWhole, kUpper, kLower };
struct Job {
  Layer layer;
  Half half;
  GraphSurfaces::Slot slot;
};
constexpr Job kJobs[] = {
    {kStrokeLayer, kUpper, GraphSurfaces::kMainStroke},
    {kStrokeLayer, kLower, GraphSurfaces::kMainStrokeLow},
    {kAreaLayer, kUpper, GraphSurfaces::kMainArea},
    {kAreaLayer, kLower, GraphSurfaces::kMainAreaLow},
    {kSecondLayer, kUpper, GraphSurfaces::kSecondCurve},
    {kSecondLayer, kLower, GraphSurfaces::kSecondCurveLow},
    {kBandsLayer, kWhole, GraphSurfaces::kBands},
    {kMemoryLayer, kWhole, GraphSurfaces::kMemoryCurve},
    {kStripLayer, kWhole, GraphSurfaces::kStripArea},
};
constexpr int kNumJobs = static_cast<int>(std::size(kJobs));

// The rows of a plot of h rows a job draws.
GraphSurfaces::Rows RowsOf(Half half, int h) {
  switch (half) {
    case kUpper: return {0, h / 2};
    case kLower: return {h / 2, h};
    default: return {0, h};
  }
}

// The surface a curve job draws on, of its rows alone (a half clears and composites half a
// plot); null when it has none (no rows, or none could be made) and `make` is false.
cairo_surface_t* JobSurface(GraphSurfaces& surfaces, const Job& job, int w, int h, bool make) {
  const GraphSurfaces::Rows rows = RowsOf(job.half, h);
  const int n = rows.bottom - rows.top;
  return make ? surfaces.Sized(job.slot, w, n, rows.top) : surfaces.Kept(job.slot, w, n, rows.top);
}

// Rows of the composite a job of the compositing takes at most, and the rows it composites
// before it puts them into the editor while they are still in the cache.
constexpr int kCompositeRows = 64;
constexpr int kRowsPutAtOnce = 8;

// The composite's pixels within the rows into the editor at plot, where its ink says it may
// hold ink: the other pixels are transparent and would change nothing. Neighbouring strips
// inked in the same rows go in one rectangle.
void PutInk(IGraphics* g, cairo_surface_t* composite, const IRECT& plot, const GraphInk& ink,
            GraphSurfaces::Rows within) {
  for (int s = 0; s < ink.Strips();) {
    const GraphSurfaces::Rows rows = ink.Strip(s).Intersect(within);
    int e = s + 1;
    while (e < ink.Strips() && ink.Strip(e).Intersect(within) == rows) ++e;
    if (!rows.Empty())
      BlitConvertedRect(g, composite, &plot,
                        IRECT(ink.Left(s), rows.top, ink.Right(e - 1), rows.bottom));
    s = e;
  }
}

// The rows of the plot within `within` that the current path of cr may ink when filled (reach
// 0) or stroked with a line reaching `reach` pixels beyond it: the path's extents widened by
// the reach and the edges' antialiasing. The rows kept for a layer may be more than those it
// inks (the rest are transparent), never fewer.
GraphSurfaces::Rows InkRows(cairo_t* cr, double reach, GraphSurfaces::Rows within) {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  const double top = std::floor(y1 - reach) - 1.0, bottom = std::ceil(y2 + reach) + 1.0;
  if (!(top < bottom)) return {};
  return {static_cast<int>(
              std::clamp(top, static_cast<double>(within.top), static_cast<double>(within.bottom))),
          static_cast<int>(std::clamp(bottom, static_cast<double>(within.top),
                                      static_cast<double>(within.bottom)))};
}

// How far a stroke of the given width may reach beyond its path: half the width, or at a sharp
// corner the miter cairo draws there (at most its miter limit times half the width).
double StrokeReach(cairo_t* cr) {
  return cairo_get_line_width(cr) / 2.0 * std::max(cairo_get_miter_limit(cr), 1.0);
}

// Whether the window draws a curve segment (the limit lines go with the curves).
bool AnySegment(const GraphPass& p, const GraphViewWindow& w) {
  const GraphRecords& rec = p.records;
  const IRECT& plot = p.layout.Plot();
  for (int i = w.start; i < w.end - w.step; i += w.step) {
    const int idx[4] = {i == 0 ? 0 : i - w.step, i, i + w.step,
                        i + 2 * w.step == w.end ? i + w.step : i + 2 * w.step};
    for (int k : idx)
      if (!rec.Rec(k)) return false;
    if (PlotX(plot, w, rec.Sum(idx[0]).time) >= plot.left) return true;
  }
  return false;
}

// The path of a curve (the main one, ML when momentary, else SL; or the memory curve) over the
// window, through the frame's points; with an ink, where it may ink when stroked or filled
// with a line reaching `reach` pixels beyond the path (one more for the edges' antialiasing)
// is added to it. A stroke clipped to the rows `clip` (none: not clipped) leaves out the
// segments that lie well beyond them: they ink no pixel the clip lets through, their joins and
// caps reach no further than their line, and the next segment drawn starts from where it
// starts in the whole path.
void WalkCurve(cairo_t* cr, const GraphPass& p, const GraphViewWindow& w,
               const GraphCurvePoints& pts, bool momentary, bool area, bool memory, GraphInk* ink,
               double reach, const GraphSurfaces::Rows* clip) {
  using C = GraphCurvePoints;
  const C::Curve curve = memory ? (momentary ? C::kMemoryMomentary : C::kMemoryShortTerm)
                                : (momentary ? C::kMomentary : C::kShortTerm);
  const IRECT& plot = p.layout.Plot();
  const int L = plot.left, H = plot.H();
  // The run of points without a gap; a gap ends it, the next point starts a new one.
  bool open = false;
  double first = 0.0, last = 0.0;
  auto closeRun = [&] {
    if (!open) return;
    if (area) {
      cairo_line_to(cr, last - L, H);
      cairo_line_to(cr, first - L, H);
      cairo_close_path(cr);
    }
    open = false;
  };
  // The current point of the whole path (none at the start and after a gap), and whether the
  // path drawn is there too: after a segment left out it is not.
  bool hasPoint = false, atPoint = true;
  Pt point;
  // A segment this far beyond the clip inks nothing within it: its line's reach, the edges'
  // antialiasing and a pixel to spare.
  const double margin = reach + 2.0;
  // The segment from record i (at position j) to the next step, with the steps before and
  // after it as neighbours: record 0 stands in for the one before it, the last step for the
  // one after it.
  for (int i = w.start, j = pts.PositionOf(w.start); i < w.end - w.step; i += w.step, ++j) {
    const int at[4] = {i == 0 ? j : j - 1, j, j + 1, i + 2 * w.step == w.end ? j + 1 : j + 2};
    if (!pts.Has(at[0]) || !pts.Has(at[1]) || !pts.Has(at[2]) || !pts.Has(at[3])) break;
    double x[4];
    for (int k = 0; k < 4; ++k) x[k] = pts.X(at[k]);
    if (x[0] < L) continue;
    if (memory && (!pts.HasMemory(at[0]) || !pts.HasMemory(at[1]) || !pts.HasMemory(at[2]) ||
                   !pts.HasMemory(at[3])))
      continue;
    double v[4];
    for (int k = 0; k < 4; ++k) v[k] = pts.Value(curve, at[k]);
    if (!std::isfinite(v[1]) || !std::isfinite(v[2])) {
      if (open) {
        closeRun();
        cairo_new_sub_path(cr);
        hasPoint = false;
        atPoint = true;
      }
      continue;
    }
    // A neighbour that is not a number takes the point next to it.
    const int yAt[4] = {std::isfinite(v[0]) ? at[0] : at[1], at[1], at[2],
                        std::isfinite(v[3]) ? at[3] : at[2]};
    Pt a[4];
    for (int k = 0; k < 4; ++k) a[k] = Pt{x[k] - L, static_cast<double>(pts.Y(curve, yAt[k]))};
    if (!open) {
      open = true;
      first = x[0];
    }
    last = x[3];
    const bool leftOut =
        clip && !area &&
        SegmentBeyond(hasPoint ? &point : nullptr, a[0], a[1], a[2], a[3], margin, *clip);
    if (!leftOut) {
      if (hasPoint && !atPoint) cairo_move_to(cr, point.x, point.y);
      CurveSegment(cr, a[0], a[1], a[2], a[3], ink, reach + 1.0, area, H);
    }
    hasPoint = true;
    atPoint = !leftOut;
    point = a[2];
  }
  // The area closes along the plot bottom.
  closeRun();
}

bool AnyBandShown(const GraphSettings& s) {
  return s.Shown(GraphCurve::kLRA) || s.Shown(GraphCurve::kDialogPresence) ||
         s.Shown(GraphCurve::kPLR) || s.Shown(GraphCurve::kPSR);
}

// The LRA, dialogue, PLR and PSR bands, filled; the rows they may ink.
GraphSurfaces::Rows DrawBands(cairo_t* cr, const GraphPass& p, const GraphViewWindow& w,
                              const GraphCurvePoints& pts) {
  const GraphRecords& rec = p.records;
  const GraphSettings& s = p.settings;
  const GraphScale& scale = s.Scale();
  const GraphLineColours& colours = s.LineColours();
  const IRECT& plot = p.layout.Plot();
  const double refOffset = scale.RefOffset();
  const int L = plot.left, T = plot.top, B = plot.bottom;
  const int H = plot.H();
  // Band y of a shown level, limited to the plot.
  auto bandY = [&](double level) {
    const int y = B - static_cast<int>(H * Clamp01(scale.PositionOf(level)));
    return std::clamp(y, T, B) - T;
  };
  // A band quad added to the path; each kind of band is filled at once, runs of one colour in
  // one fill (hundreds of small fills cost more than the rest of the frame).
  auto quad = [&](double x1, double x2, int top1, int top2, int bottom2, int bottom1) {
    cairo_move_to(cr, x1 - L, top1);
    cairo_line_to(cr, x2 - L, top2);
    cairo_line_to(cr, x2 - L, bottom2);
    cairo_line_to(cr, x1 - L, bottom1);
    cairo_close_path(cr);
  };
  bool pending = false;
  IColor pendingColour;
  GraphSurfaces::Rows inked;
  auto fill = [&] {
    inked = inked.Union(InkRows(cr, 0.0, GraphSurfaces::Rows{0, H}));
    cairo_fill(cr);
  };
  auto useColour = [&](const IColor& c, int adj) {
    const IColor want(std::clamp(c.A + adj, 0, 255), c.R, c.G, c.B);
    if (pending && want == pendingColour) return;
    if (pending) fill();
    kvgraph::SetSource(cr, want, 0);
    pendingColour = want;
    pending = true;
  };
  // Calls fn(x1, x2, r1, r2) for every segment drawn, in order.
  auto eachSegment = [&](auto fn) {
    for (int i = w.start, j = pts.PositionOf(w.start); i < w.end - w.step; i += w.step, ++j) {
      const HistoryRecord* r1 = rec.Rec(i);
      const HistoryRecord* r2 = rec.Rec(i + w.step);
      if (!r1 || !r2) break;
      // The segment starts from the record a step before i (the first record from itself).
      if (pts.X(i == 0 ? j : j - 1) < L) continue;
      fn(pts.X(j), pts.X(j + 1), *r1, *r2);
    }
  };
  if (s.Shown(GraphCurve::kLRA)) {
    eachSegment([&](double x1, double x2, const HistoryRecord& r1, const HistoryRecord& r2) {
      if (!std::isfinite(r1.rangeHigh + r1.rangeLow + r2.rangeHigh + r2.rangeLow)) return;
      useColour(colours.mRange, -64);
      quad(x1, x2, bandY(r1.rangeHigh - refOffset), bandY(r2.rangeHigh - refOffset),
           bandY(r2.rangeLow - refOffset), bandY(r1.rangeLow - refOffset));
    });
  }
  if (s.Shown(GraphCurve::kDialogPresence)) {
    eachSegment([&](double x1, double x2, const HistoryRecord& r1, const HistoryRecord&) {
      if (r1.dialogPresent == 0) return;
      useColour(colours.mDialog, -64);
      quad(x1, x2, 0, 0, H, H);
    });
  }
  for (const bool plr : {true, false}) {
    if (!s.Shown(plr ? GraphCurve::kPLR : GraphCurve::kPSR)) continue;
    const double q = plr ? scale.PLRMinLevel() : scale.PSRMinLevel();
    const double mid = scale.Mid();
    eachSegment([&](double x1, double x2, const HistoryRecord& a, const HistoryRecord& b) {
      const double r1 = plr ? a.plr : a.psr, r2 = plr ? b.plr : b.psr;
      if (!std::isfinite(r1) || !std::isfinite(r2)) return;
      const double u1 = std::max(r1, 0.0), u2 = std::max(r2, 0.0);
      useColour(kvgraph::RatioColour(std::max(u1, u2), q, colours.mRatioLow, colours.mRatioHigh),
                0);
      quad(x1, x2, bandY(mid + u1 / 2), bandY(mid + u2 / 2), bandY(mid - u2 / 2),
           bandY(mid - u1 / 2));
    });
  }
  if (pending) fill();
  return inked;
}

// The second curve, memory curve, area or stroke layer, within the given rows of the plot,
// into its cleared surface, its zone colours taken from zoneSources (none: from the gradient
// itself), a stroke leaving out the segments beyond the rows when leaveOutBeyond says; the
// rows it may have inked (none when the layer is not shown or has nothing within the rows: the
// surface is left as it was), and in ink where it may have inked within them.
GraphSurfaces::Rows DrawCurveLayer(cairo_surface_t* surface, const GraphPass& p,
                                   const GraphViewWindow& w, const GraphCurvePoints& pts, int layer,
                                   GraphSurfaces::Rows rows, const GraphZoneSources* zoneSources,
                                   bool leaveOutBeyond, GraphInk& ink) {
  const GraphSettings& s = p.settings;
  const IRECT& plot = p.layout.Plot();
  const bool showSL = s.Shown(GraphCurve::kSL);
  // How each curve layer looks: line width at 100 % and its least, whether it is the memory
  // curve, filled down to the plot bottom rather than stroked, and its colour: the memory
  // colour, or the zone colours with their alpha raised by zoneAlpha.
  struct Look {
    int layer;
    double width, leastWidth;
    bool memory, area, zoneColours;
    int zoneAlpha;
  };
  static constexpr Look kLooks[] = {
      {kSecondLayer, 1.5, 1.5, false, false, false, 0},
      {kMemoryLayer, 1.0, 1.0, true, false, false, 0},
      {kAreaLayer, 1.0, 1.0, false, true, true, 0},
      {kStrokeLayer, 3.0, 2.0, false, false, true, 96},
  };
  const Look* look = nullptr;
  for (const Look& l : kLooks)
    if (l.layer == layer) look = &l;
  const bool haveMain = showSL || s.Shown(GraphCurve::kML);
  const bool shown = layer == kSecondLayer   ? showSL && s.Shown(GraphCurve::kML)
                     : layer == kMemoryLayer ? s.Shown(GraphCurve::kMemory) && haveMain
                                             : haveMain;
  if (!look || !shown) return {};
  Ctx c(surface, std::max(look->width * p.layout.GuiScale(), look->leastWidth), true);
  // Curves of many steep segments cost the default rasteriser several times as much; the fast
  // one keeps their edges smooth at these widths.
  cairo_set_antialias(c.cr, CAIRO_ANTIALIAS_FAST);
  // Clipped to whole rows. A layer is always drawn in the same halves, with or without
  // workers: a whole layer drawn unclipped can differ from its clipped halves in a pixel
  // near the seam.
  if (rows.top > 0 || rows.bottom < plot.H()) {
    cairo_rectangle(c.cr, 0, rows.top, plot.W(), rows.bottom - rows.top);
    cairo_clip(c.cr);
  }
  // The second curve is ML under SL; the main curve shows ML only without SL.
  const double reach = look->area ? 0.0 : StrokeReach(c.cr);
  ink.Reset(plot.W());
  const bool leaveOut = leaveOutBeyond && (rows.top > 0 || rows.bottom < plot.H());
  WalkCurve(c.cr, p, w, pts, layer == kSecondLayer || !showSL, look->area, look->memory, &ink,
            reach, leaveOut ? &rows : nullptr);
  // A path that inks nothing within the rows is not drawn: no pixel would change.
  const GraphSurfaces::Rows inked = InkRows(c.cr, reach, rows);
  if (inked.Empty()) return {};
  ink.Cut(inked);
  if (!look->zoneColours) {
    kvgraph::SetSource(c.cr, s.LineColours().mMemory, 0);
  } else if (!zoneSources || !zoneSources->SetSource(c.cr, look->zoneAlpha, plot.W(), plot.H())) {
    cairo_pattern_t* zones = kvgraph::ZonePattern(plot.H(), s.Zones().Colours(),
                                                  s.Zones().SplitPositions(), look->zoneAlpha);
    cairo_set_source(c.cr, zones);
    cairo_pattern_destroy(zones);
  }
  // On its transparent surface, which cairo does not know to be clear, "source" draws the
  // pixels "over" draws on a new surface (cairo draws "over" as "source" there).
  cairo_set_operator(c.cr, CAIRO_OPERATOR_SOURCE);
  if (look->area)
    cairo_fill(c.cr);
  else
    cairo_stroke(c.cr);
  return inked;
}

}  // namespace

GraphCurveLayers::GraphCurveLayers() = default;

GraphCurveLayers::~GraphCurveLayers() { Finish(); }

void GraphCurveLayers::Start(const GraphPass& p, const GraphViewWindow& w, GraphSurfaces& surfaces,
                             GraphDistribution& distribution) {
  Finish();
  const Inputs in = InputsOf(p, w);
  if (mKept && in == mInputs) return;
  mInputs = in;
  mKept = false;
  const IRECT& plot = p.layout.Plot();
  const IRECT& stripRect = p.layout.Strip();
  const int W = plot.W(), H = plot.H();
  const bool strip = p.settings.DistributionMode() > 0 && stripRect.W() > 0;
  for (const Job& job : kJobs) {
    if (job.layer == kStripLayer) continue;
    if (RowsOf(job.half, H).Empty())
      surfaces.Drop(job.slot);  // a plot of one row has no upper half
    else if (!JobSurface(surfaces, job, W, H, true))
      return;
  }
  int jobs = kNumJobs - 1;
  if (strip) {
    const int dw = stripRect.W(), dh = stripRect.H();
    if (surfaces.Sized(GraphSurfaces::kStripArea, dw, dh) &&
        surfaces.Sized(GraphSurfaces::kStripOutline, dw, dh))
      jobs = kNumJobs;
  }
  mStrip = jobs == kNumJobs;
  const Inputs looks = LooksOf(in);
  mStripMayStay = mStrip && mStripKept && looks == mStripLooks && surfaces.Made() == mStripMade;
  mStripKept = false;  // until the strip is composited
  mStripLooks = looks;
  mStripDrawn = GraphDistribution::kStayed;
  mAnySegment = AnySegment(p, w);
  mSurfaces = &surfaces;
  mDistribution = &distribution;
  mW = W;
  mH = H;
  mStripW = stripRect.W();
  mStripH = stripRect.H();
  mZoneSources.Prepare(p.settings.Zones(), W, H);
  mPoints.Prepare(p, w);
  if (!mWorkers)
    mWorkers = std::make_unique<GraphWorkers>(GraphWorkers::ForUsableCores(kNumJobs - 1));
  if (mJobInk.size() < static_cast<std::size_t>(kNumJobs)) mJobInk.resize(kNumJobs);
  mWorkers->Start(jobs, [this, p, w](int job) { DrawLayer(job, p, w); });
  mPending = true;
}

bool GraphCurveLayers::Finish(IGraphics* g, const IRECT* plot) {
  if (!mPending) return false;
  mWorkers->Wait();
  mPending = false;
  GraphSurfaces& surfaces = *mSurfaces;
  const int W = mW, H = mH;
  // Each layer over the bands only where it has ink: elsewhere it is transparent, and "over"
  // leaves the pixels beneath. Each row is composited strip of columns by strip, and converted
  // to the editor's byte order, in bands of rows on the workers; a run of strips that the same
  // layers ink is done in one go. Given an editor, each job puts its rows into it a few at a
  // time as it finishes them (the jobs' rows are apart).
  using Rows = GraphSurfaces::Rows;
  // The halves of a layer hold ink in rows of their own: each row takes one of them.
  constexpr GraphSurfaces::Slot kOver[] = {
      GraphSurfaces::kSecondCurve,  GraphSurfaces::kSecondCurveLow, GraphSurfaces::kMemoryCurve,
      GraphSurfaces::kMainArea,     GraphSurfaces::kMainAreaLow,    GraphSurfaces::kMainStroke,
      GraphSurfaces::kMainStrokeLow};
  const GraphInk* sources[std::size(kOver)];
  GraphSurfaces::PixelRows pixels[std::size(kOver)];
  int nSources = 0;
  for (const GraphSurfaces::Slot slot : kOver) {
    const GraphInk& ink = surfaces.Ink(slot);
    if (ink.Empty() || ink.Width() != W) continue;  // every layer is of the plot's width
    surfaces.Flush(slot);
    sources[nSources] = &ink;
    pixels[nSources++] = surfaces.Pixels(slot);
  }
  cairo_surface_t* bands = surfaces.Kept(GraphSurfaces::kBands, W, H);
  cairo_surface_flush(bands);
  unsigned char* under = cairo_image_surface_get_data(bands);
  // Whether the composite below writes strip s of row y whole: where a layer inks it.
  auto composited = [&](int y, int s) {
    for (int k = 0; k < nSources; ++k)
      if (sources[k]->Strip(s).Holds(y) && pixels[k].Row(y)) return true;
    return false;
  };
  // Bands not drawn still hold the last composite: it is cleared where this one leaves the
  // pixels as they are.
  if (mBandsLeft) {
    mBandsLeft = false;
    if (under)
      surfaces.ClearInkExcept(GraphSurfaces::kBands, composited);
    else
      surfaces.ClearInk(GraphSurfaces::kBands);
  }
  // Where the bands did not ink they are transparent: the first layer over them is a copy.
  const GraphInk& bandsInk = surfaces.Ink(GraphSurfaces::kBands);
  GraphInk& inked = mCompositeInk;
  inked = bandsInk;
  for (int k = 0; k < nSources; ++k) inked.Add(*sources[k]);
  inked.Cut(Rows{0, H});
  const int stride = cairo_image_surface_get_stride(bands);
  const Rows all = inked.All();
  if (under && !all.Empty()) {
    const int strips = inked.Strips();
    const int jobs = (all.bottom - all.top + kCompositeRows - 1) / kCompositeRows;
    const std::size_t perJob = static_cast<std::size_t>(strips);
    if (mStripLayers.size() < perJob * static_cast<std::size_t>(jobs))
      mStripLayers.resize(perJob * static_cast<std::size_t>(jobs));
    // A strip's word: the layers that ink it in the row, one bit each, and whether the bands do.
    constexpr unsigned kBandsInk = 1u << 31;
    static_assert(std::size(kOver) < 31);
    auto composite = [&](int job) {
      const int top = all.top + job * kCompositeRows;
      const int bottom = std::min(top + kCompositeRows, all.bottom);
      const std::uint32_t* rows[std::size(kOver)];
      unsigned* inkOf = mStripLayers.data() + perJob * static_cast<std::size_t>(job);
      for (int y = top; y < bottom; ++y) {
        // The rows composited before this one, when they make up a few, go into the editor.
        if (g && y > top && (y - top) % kRowsPutAtOnce == 0)
          PutInk(g, bands, *plot, inked, Rows{y - kRowsPutAtOnce, y});
        auto* row =
            reinterpret_cast<std::uint32_t*>(under + static_cast<std::ptrdiff_t>(y) * stride);
        for (int k = 0; k < nSources; ++k)
          rows[k] = reinterpret_cast<const std::uint32_t*>(pixels[k].Row(y));
        // What inks each strip in this row, worked out once for the row.
        for (int s = 0; s < strips; ++s) inkOf[s] = bandsInk.Strip(s).Holds(y) ? kBandsInk : 0u;
        for (int k = 0; k < nSources; ++k) {
          if (!rows[k]) continue;
          for (int s = 0; s < strips; ++s)
            if (sources[k]->Strip(s).Holds(y)) inkOf[s] |= 1u << k;
        }
        for (int s = 0; s < strips;) {
          const unsigned here = inkOf[s];
          const unsigned bits = here & ~kBandsInk;
          const bool transparent = !(here & kBandsInk);
          int e = s + 1;
          while (e < strips && inkOf[e] == here) ++e;
          const int left = inked.Left(s), width = inked.Right(e - 1) - left;
          s = e;
          // Transparent in either byte order.
          if (transparent && bits == 0) continue;
          std::uint32_t* to = row + left;
          const std::uint32_t* under = to;
          unsigned rest = bits;
          // Rows the bands left transparent take their first layer as it is: over nothing a
          // layer's pixels are its own.
          if (transparent) {
            int k = 0;
            while (!(rest & 1u << k)) ++k;
            rest &= ~(1u << k);
            under = rows[k] + left;
          }
          if (rest == 0) {
            kvimg::CopyCairoRow(to, under, width);
            continue;
          }
          // Each further layer over what lies under it; the last one stores the row in the
          // editor's byte order.
          for (int k = 0; k < nSources; ++k) {
            if (!(rest & 1u << k)) continue;
            rest &= ~(1u << k);
            OverCairoRow(to, under, rows[k] + left, width, rest == 0);
            under = to;
          }
        }
      }
      // And the last few.
      if (g && top < bottom)
        PutInk(g, bands, *plot, inked,
               Rows{top + (bottom - top - 1) / kRowsPutAtOnce * kRowsPutAtOnce, bottom});
    };
    mWorkers->Start(jobs, composite);
    mWorkers->Wait();
  }
  surfaces.SetInked(GraphSurfaces::kBands, inked);
  // A strip drawn on its two surfaces has its outline composited over its area; one that stayed,
  // or was so drawn, holds that.
  if (mStrip && mStripDrawn == GraphDistribution::kDrawn) {
    const int dw = mStripW, dh = mStripH;
    cairo_surface_t* area = surfaces.Kept(GraphSurfaces::kStripArea, dw, dh);
    cairo_t* strip = cairo_create(area);
    cairo_set_source_surface(strip, surfaces.Kept(GraphSurfaces::kStripOutline, dw, dh), 0, 0);
    cairo_paint(strip);
    cairo_destroy(strip);
    ConvertCairoSurface(area);
  }
  mStripKept = mStrip;
  mStripMade = surfaces.Made();
  mKept = true;
  return g != nullptr;
}

void GraphCurveLayers::DrawLayer(int job, const GraphPass& p, const GraphViewWindow& w) {
  GraphSurfaces& surfaces = *mSurfaces;
  const int W = mW, H = mH;
  const Job& j = kJobs[job];
  const GraphSurfaces::Slot slot = j.slot;
  cairo_surface_t* surface = JobSurface(surfaces, j, W, H, false);
  if (!surface && j.layer != kStripLayer) return;  // a half without rows draws nothing
  switch (j.layer) {
    case kBandsLayer: {
      if (!AnyBandShown(p.settings)) {
        // Nothing is drawn on it through cairo: the curves are composited into it alone, and
        // the last composite is cleared where this one does not write (Finish).
        mBandsLeft = true;
        break;
      }
      surfaces.ClearForDrawing(slot);
      GraphSurfaces::Rows inked;
      {
        Ctx c(surface, 0.0, false);
        inked = DrawBands(c.cr, p, w, mPoints);
      }
      if (!inked.Empty()) surfaces.Drew(slot, inked);
      break;
    }
    case kSecondLayer:
    case kMemoryLayer:
    case kAreaLayer:
    case kStrokeLayer: {
      // Drawn in one fill or stroke with "source": only where it inked last time is cleared.
      surfaces.ClearInk(slot);
      GraphInk& ink = mJobInk[static_cast<std::size_t>(job)];
      const GraphSurfaces::Rows inked =
          DrawCurveLayer(surface, p, w, mPoints, j.layer, RowsOf(j.half, H),
                         mZoneSourcesUsed ? &mZoneSources : nullptr, mLeaveOutBeyond, ink);
      if (!inked.Empty()) surfaces.Drew(slot, ink);
      break;
    }
    case kStripLayer: {
      const int dw = mStripW, dh = mStripH;
      mStripDrawn = mDistribution->Draw(p, w, surfaces.Kept(GraphSurfaces::kStripOutline, dw, dh),
                                        surfaces.Kept(GraphSurfaces::kStripArea, dw, dh),
                                        mZoneSourcesUsed, mStripMayStay);
      break;
    }
    default: break;
  }
}

void GraphCurveLayers::Draw(IGraphics* g, const GraphPass& p, const GraphViewWindow& w,
                            GraphSurfaces& surfaces, GraphDistribution& distribution) {
  const GraphSettings& s = p.settings;
  const GraphScale& scale = s.Scale();
  const IColor& limit = s.LineColours().mLimitLine;
  const IColor& frame = s.Labels().Frame();
  const IRECT& stripRect = p.layout.Strip();
  const bool strip = s.DistributionMode() > 0 && stripRect.W() > 0;
  // The curves of a window that did not move over records that did not change are those of
  // the last frame: between two steps of the window (a second to minutes, by the time scale)
  // frames composite the kept surfaces again.
  if (!mPending) Start(p, w, surfaces, distribution);
  // Layers being drawn are composited and kept once they are done.
  const bool curves = mPending || mKept;
  // The limit lines of the ratio bands, once for the frame (they are opaque, so drawing them
  // per segment would give the same pixels), under the curves.
  if (curves && mAnySegment && s.Shown(GraphCurve::kPLR)) {
    kvgraph::DrawLevelLine(g, p, limit, scale.PLRLowPos(), 1);
    kvgraph::DrawLevelLine(g, p, limit, scale.PLRHighPos(), 1);
  }
  if (curves && mAnySegment && s.Shown(GraphCurve::kPSR)) {
    kvgraph::DrawLevelLine(g, p, limit, scale.PSRLowPos(), 1);
    kvgraph::DrawLevelLine(g, p, limit, scale.PSRHighPos(), 1);
  }
  if (!curves) return;
  if (strip) g->DrawRect(&frame, &stripRect, &p.blend);
  IRECT plot = p.layout.Plot();
  // Layers drawn for this frame go into the editor as they are composited; kept ones now.
  if (!Finish(g, &plot))
    PutInk(g, surfaces.Kept(GraphSurfaces::kBands, plot.W(), plot.H()), plot,
           surfaces.Ink(GraphSurfaces::kBands), GraphSurfaces::Rows{0, plot.H()});
  if (strip && mStrip) {
    IRECT dist = stripRect;
    BlitConvertedSurface(g, surfaces.Kept(GraphSurfaces::kStripArea, dist.W(), dist.H()), &dist);
  }
}

GraphCurveLayers::Inputs GraphCurveLayers::LooksOf(Inputs in) {
  in.start = in.end = in.step = in.span = 0;
  in.tNewest = 0;
  in.historyRevision = in.memoryRevision = 0;
  in.memoryCount = 0;
  return in;
}

GraphCurveLayers::Inputs GraphCurveLayers::InputsOf(const GraphPass& p, const GraphViewWindow& w) {
  const GraphRecords& rec = p.records;
  const GraphSettings& s = p.settings;
  const GraphScale& scale = s.Scale();
  const GraphCurves& c = s.Curves();
  const GraphZones& zones = s.Zones();
  const IRECT& plot = p.layout.Plot();
  const IRECT& strip = p.layout.Strip();
  const IRECT& inner = p.layout.StripInner();
  Inputs in;
  in.start = w.start;
  in.end = w.end;
  in.step = w.step;
  in.span = w.span;
  in.tNewest = w.tNewest;
  in.historyRevision = rec.HistoryRevision();
  in.memoryRevision = rec.MemoryRevision();
  in.memoryCount = rec.HaveMemory() ? std::min(rec.MemoryCount(), w.end) : -1;
  in.w = plot.W();
  in.h = plot.H();
  in.dist = IRECT(inner.left - strip.left, inner.top - strip.top, inner.right - strip.left,
                  inner.bottom - strip.top);
  in.distW = strip.W();
  in.distH = strip.H();
  in.setups = p.setups;
  in.shown = {c.Value(GraphCurve::kSL),
              c.Value(GraphCurve::kML),
              c.Value(GraphCurve::kLRA),
              c.Value(GraphCurve::kDialogPresence),
              c.Value(GraphCurve::kPLR),
              c.Value(GraphCurve::kPSR),
              c.Value(GraphCurve::kMemory),
              s.DistributionMode(),
              scale.BinCount()};
  in.levels = {p.layout.GuiScale(), scale.RefOffset(), scale.Top(),         scale.Bottom(),
               scale.Range(),       scale.Mid(),       scale.PLRMinLevel(), scale.PSRMinLevel(),
               zones.SplitPos(0),   zones.SplitPos(1), zones.SplitPos(2),   zones.SplitPos(3)};
  in.colors = s.LineColours();
  std::copy(zones.Colours(), zones.Colours() + kvgraph::kNumZones, in.zones);
  return in;
}
