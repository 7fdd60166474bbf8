// The graph's curve layers: the bands, the second curve, the memory curve, the main curve's
// area and its stroke, and the distribution strip, each drawn into its own kept surface by one
// job. The jobs run on the graph's workers while the editor's thread draws the time axis and
// ticks; then the layers are composited into the bands' surface (and the strip's outline into
// its area), in the order bands, second curve, memory curve, area, stroke, so that a frame
// composites one surface into the editor for each. A frame whose window and records did not
// change reuses the composited surfaces.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <thread>

#include "controls/graph/GraphCairo.h"
#include "controls/graph/GraphColours.h"
#include "controls/graph/GraphWorkers.h"
#include "controls/graph/IGraphControl.h"
#include "controls/kit/CairoHandOff.h"
#include "platform/imaging/CairoPixels.h"

namespace {

using kvgraph::Clamp01;
using kvgraph::Ctx;

// One curve point in surface coordinates.
struct Pt {
  double x = 0.0, y = 0.0;
};

// The curve segment from a1 to a2 with the neighbours a0 and a3.
void CurveSegment(cairo_t* cr, Pt a0, Pt a1, Pt a2, Pt a3) {
  cairo_curve_to(cr, a1.x + (a2.x - a0.x) / 8.0, a1.y + (a2.y - a0.y) / 8.0,
                 a2.x - (a3.x - a1.x) / 8.0, a2.y - (a3.y - a1.y) / 8.0, a2.x, a2.y);
}

double ValueOf(const HistoryRecord& r, bool momentary) {
  return momentary ? r.momentary : r.shortTerm;
}

// The layers in compositing order; the distribution strip last.
enum Layer { kBandsLayer, kSecondLayer, kMemoryLayer, kAreaLayer, kStrokeLayer, kStripLayer, kNumLayers };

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

// Rows of the composite a job of the compositing takes at most.
constexpr int kCompositeRows = 64;

int WorkerThreads() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 0, kNumJobs - 1);
}

}  // namespace

bool IGraphControl::AnySegment(const GraphViewWindow& w) const {
  for (int i = w.start; i < w.end - w.step; i += w.step) {
    const int idx[4] = {i == 0 ? 0 : i - w.step, i, i + w.step,
                        i + 2 * w.step == w.end ? i + w.step : i + 2 * w.step};
    for (int k : idx)
      if (!Rec(k)) return false;
    if (XOf(w, Sum(idx[0]).time) >= mPlotRect.left) return true;
  }
  return false;
}

void IGraphControl::StartCurves(const GraphViewWindow& w) {
  FinishCurves();
  const CurveInputs in = CurveInputsOf(w);
  if (mCurvesKept && in == mCurveInputs) return;
  mCurveInputs = in;
  mCurvesKept = false;
  const int W = mPlotRect.W(), H = mPlotRect.H();
  const bool strip = mDistributionMode > 0 && mDistRect.W() > 0;
  for (const Job& job : kJobs)
    if (job.layer != kStripLayer && !mSurfaces.Sized(job.slot, W, H)) return;
  int jobs = kNumJobs - 1;
  if (strip) {
    const int dw = mDistRect.W(), dh = mDistRect.H();
    if (mSurfaces.Sized(GraphSurfaces::kStripArea, dw, dh) &&
        mSurfaces.Sized(GraphSurfaces::kStripOutline, dw, dh))
      jobs = kNumJobs;
  }
  mCurvesStrip = jobs == kNumJobs;
  mCurvesAnySegment = AnySegment(w);
  if (!mWorkers) mWorkers = std::make_unique<GraphWorkers>(WorkerThreads());
  mWorkers->Start(jobs, [this, w](int job) { DrawLayer(job, w); });
  mCurvesPending = true;
}

void IGraphControl::FinishCurves() {
  if (!mCurvesPending) return;
  mWorkers->Wait();
  mCurvesPending = false;
  const int W = mPlotRect.W(), H = mPlotRect.H();
  // Each layer over the bands only where it has ink: elsewhere it is transparent, and "over"
  // leaves the pixels beneath. The rows are composited and converted to the editor's byte
  // order in bands of rows on the workers.
  using Rows = GraphSurfaces::Rows;
  // The halves of a layer hold ink in rows of their own: each row takes one of them.
  constexpr GraphSurfaces::Slot kOver[] = {
      GraphSurfaces::kSecondCurve, GraphSurfaces::kSecondCurveLow, GraphSurfaces::kMemoryCurve,
      GraphSurfaces::kMainArea,    GraphSurfaces::kMainAreaLow,    GraphSurfaces::kMainStroke,
      GraphSurfaces::kMainStrokeLow};
  Rows inked = mSurfaces.Inked(GraphSurfaces::kBands);
  struct Source {
    const unsigned char* data;
    int stride;
    Rows rows;
  };
  Source sources[std::size(kOver)];
  int nSources = 0;
  for (const GraphSurfaces::Slot slot : kOver) {
    const Rows rows = mSurfaces.Inked(slot);
    if (rows.Empty()) continue;
    cairo_surface_t* layer = mSurfaces.Kept(slot, W, H);
    cairo_surface_flush(layer);
    sources[nSources++] = {cairo_image_surface_get_data(layer),
                           cairo_image_surface_get_stride(layer), rows};
    inked = inked.Union(rows);
  }
  cairo_surface_t* bands = mSurfaces.Kept(GraphSurfaces::kBands, W, H);
  cairo_surface_flush(bands);
  unsigned char* under = cairo_image_surface_get_data(bands);
  const int stride = cairo_image_surface_get_stride(bands);
  inked = Rows{std::max(inked.top, 0), std::min(inked.bottom, H)};
  if (under && !inked.Empty()) {
    auto composite = [&](int job) {
      const int top = inked.top + job * kCompositeRows;
      const int bottom = std::min(top + kCompositeRows, inked.bottom);
      for (int y = top; y < bottom; ++y) {
        auto* d = reinterpret_cast<std::uint32_t*>(under + static_cast<std::ptrdiff_t>(y) * stride);
        for (int k = 0; k < nSources; ++k) {
          const Source& src = sources[k];
          if (!src.data || y < src.rows.top || y >= src.rows.bottom) continue;
          OverCairoRow(d,
                       reinterpret_cast<const std::uint32_t*>(
                           src.data + static_cast<std::ptrdiff_t>(y) * src.stride),
                       W);
        }
      }
      kvimg::ConvertCairoRows(under + static_cast<std::ptrdiff_t>(top) * stride, W, bottom - top,
                              stride);
    };
    const int jobs = (inked.bottom - inked.top + kCompositeRows - 1) / kCompositeRows;
    mWorkers->Start(jobs, composite);
    mWorkers->Wait();
  }
  mSurfaces.SetInked(GraphSurfaces::kBands, inked);
  if (mCurvesStrip) {
    const int dw = mDistRect.W(), dh = mDistRect.H();
    cairo_surface_t* area = mSurfaces.Kept(GraphSurfaces::kStripArea, dw, dh);
    cairo_t* strip = cairo_create(area);
    cairo_set_source_surface(strip, mSurfaces.Kept(GraphSurfaces::kStripOutline, dw, dh), 0, 0);
    cairo_paint(strip);
    cairo_destroy(strip);
    ConvertCairoSurface(area);
  }
  mCurvesKept = true;
}

void IGraphControl::DrawLayer(int job, const GraphViewWindow& w) {
  const int W = mPlotRect.W(), H = mPlotRect.H();
  const double s = mGuiScale;
  const Job& j = kJobs[job];
  const GraphSurfaces::Slot slot = j.slot;
  cairo_surface_t* surface = mSurfaces.Kept(slot, W, H);
  switch (j.layer) {
    case kBandsLayer: {
      mSurfaces.ClearInked(slot);
      {
        Ctx c(surface, 0.0, false);
        DrawBands(c.cr, w);
      }
      mSurfaces.FindInked(slot);
      break;
    }
    case kSecondLayer:
    case kMemoryLayer:
    case kAreaLayer:
    case kStrokeLayer:
      mSurfaces.ClearInked(slot);
      if (DrawCurveLayer(surface, w, j.layer, RowsOf(j.half, H))) mSurfaces.FindInked(slot);
      break;
    case kStripLayer: {
      const int dw = mDistRect.W(), dh = mDistRect.H();
      cairo_surface_t* area = mSurfaces.Kept(GraphSurfaces::kStripArea, dw, dh);
      cairo_surface_t* outline = mSurfaces.Kept(GraphSurfaces::kStripOutline, dw, dh);
      GraphSurfaces::Clear(area);
      GraphSurfaces::Clear(outline);
      Ctx co(outline, std::max(1.5 * s, 1.5), true);
      Ctx ca(area, std::max(s, 1.0), true);
      DrawDistribution(w, co.cr, ca.cr);
      FinishDistribution(co.cr, ca.cr);
      break;
    }
    default:
      break;
  }
}

bool IGraphControl::DrawCurveLayer(cairo_surface_t* surface, const GraphViewWindow& w, int layer,
                                   GraphSurfaces::Rows rows) {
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
  const bool haveMain = mShowSL || mShowML;
  const bool shown = layer == kSecondLayer  ? mShowSL && mShowML
                     : layer == kMemoryLayer ? mShowMemory && haveMain
                                             : haveMain;
  if (!look || !shown) return false;
  Ctx c(surface, std::max(look->width * mGuiScale, look->leastWidth), true);
  // Curves of many steep segments cost the default rasteriser several times as much; the fast
  // one keeps their edges smooth at these widths.
  cairo_set_antialias(c.cr, CAIRO_ANTIALIAS_FAST);
  // Whole rows: the pixels inside are those of drawing the curve unclipped.
  if (rows.top > 0 || rows.bottom < mPlotRect.H()) {
    cairo_rectangle(c.cr, 0, rows.top, mPlotRect.W(), rows.bottom - rows.top);
    cairo_clip(c.cr);
  }
  // The second curve is ML under SL; the main curve shows ML only without SL.
  WalkCurve(c.cr, w, layer == kSecondLayer || !mShowSL, look->area, look->memory);
  cairo_pattern_t* zones =
      look->zoneColours
          ? kvgraph::ZonePattern(mPlotRect.H(), mZoneColors, mSplitPos, look->zoneAlpha)
          : nullptr;
  if (zones) {
    cairo_set_source(c.cr, zones);
    cairo_pattern_destroy(zones);
  } else {
    kvgraph::SetSource(c.cr, mColors.mMemory, 0);
  }
  if (look->area)
    cairo_fill(c.cr);
  else
    cairo_stroke(c.cr);
  return true;
}

void IGraphControl::WalkCurve(cairo_t* cr, const GraphViewWindow& w, bool momentary, bool area,
                              bool memory) const {
  const int L = mPlotRect.left, H = mPlotRect.H();
  // Surface y of a stored loudness.
  auto yOf = [&](double v) { return H - static_cast<int>(H * Clamp01(PositionOf(v - mRefOffset))); };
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
  for (int i = w.start; i < w.end - w.step; i += w.step) {
    const int idx[4] = {i == 0 ? 0 : i - w.step, i, i + w.step,
                        i + 2 * w.step == w.end ? i + w.step : i + 2 * w.step};
    const HistoryRecord* p[4] = {Rec(idx[0]), Rec(idx[1]), Rec(idx[2]), Rec(idx[3])};
    if (!p[0] || !p[1] || !p[2] || !p[3]) break;
    double x[4];
    for (int k = 0; k < 4; ++k) x[k] = XOf(w, Sum(idx[k]).time);
    if (x[0] < L) continue;
    if (memory) {
      for (int k = 0; k < 4; ++k) p[k] = Mem(idx[k]);
      if (!p[0] || !p[1] || !p[2] || !p[3]) continue;
    }
    double v[4];
    for (int k = 0; k < 4; ++k) v[k] = ValueOf(*p[k], momentary);
    if (!std::isfinite(v[1]) || !std::isfinite(v[2])) {
      if (open) {
        closeRun();
        cairo_new_sub_path(cr);
      }
      continue;
    }
    if (!std::isfinite(v[0])) v[0] = v[1];
    if (!std::isfinite(v[3])) v[3] = v[2];
    Pt a[4];
    for (int k = 0; k < 4; ++k) a[k] = Pt{x[k] - L, static_cast<double>(yOf(v[k]))};
    if (!open) {
      open = true;
      first = x[0];
    }
    last = x[3];
    CurveSegment(cr, a[0], a[1], a[2], a[3]);
  }
  // The area closes along the plot bottom.
  closeRun();
}

void IGraphControl::DrawBands(cairo_t* cr, const GraphViewWindow& w) const {
  const int L = mPlotRect.left, T = mPlotRect.top, B = mPlotRect.bottom;
  const int H = mPlotRect.H();
  // Band y of a shown level, limited to the plot.
  auto bandY = [&](double level) {
    const int y = B - static_cast<int>(H * Clamp01(PositionOf(level)));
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
  auto useColour = [&](const IColor& c, int adj) {
    const IColor want(std::clamp(c.A + adj, 0, 255), c.R, c.G, c.B);
    if (pending && want == pendingColour) return;
    if (pending) cairo_fill(cr);
    kvgraph::SetSource(cr, want, 0);
    pendingColour = want;
    pending = true;
  };
  // Calls fn(x1, x2, r1, r2) for every segment drawn, in order.
  auto eachSegment = [&](auto fn) {
    for (int i = w.start; i < w.end - w.step; i += w.step) {
      const int i0 = i == 0 ? 0 : i - w.step;
      const HistoryRecord* r1 = Rec(i);
      const HistoryRecord* r2 = Rec(i + w.step);
      if (!r1 || !r2) break;
      if (XOf(w, Sum(i0).time) < L) continue;
      fn(XOf(w, Sum(i).time), XOf(w, Sum(i + w.step).time), *r1, *r2);
    }
  };
  if (mShowLRA) {
    eachSegment([&](double x1, double x2, const HistoryRecord& r1, const HistoryRecord& r2) {
      if (!std::isfinite(r1.rangeHigh + r1.rangeLow + r2.rangeHigh + r2.rangeLow)) return;
      useColour(mColors.mRange, -64);
      quad(x1, x2, bandY(r1.rangeHigh - mRefOffset), bandY(r2.rangeHigh - mRefOffset),
           bandY(r2.rangeLow - mRefOffset), bandY(r1.rangeLow - mRefOffset));
    });
  }
  if (mShowDialogPresence) {
    eachSegment([&](double x1, double x2, const HistoryRecord& r1, const HistoryRecord&) {
      if (r1.dialogPresent == 0) return;
      useColour(mColors.mDialog, -64);
      quad(x1, x2, 0, 0, H, H);
    });
  }
  for (const bool plr : {true, false}) {
    if (!(plr ? mShowPLR : mShowPSR)) continue;
    const double q = plr ? mPLRMinLevel : mPSRMinLevel;
    eachSegment([&](double x1, double x2, const HistoryRecord& a, const HistoryRecord& b) {
      const double r1 = plr ? a.plr : a.psr, r2 = plr ? b.plr : b.psr;
      if (!std::isfinite(r1) || !std::isfinite(r2)) return;
      const double u1 = std::max(r1, 0.0), u2 = std::max(r2, 0.0);
      useColour(kvgraph::RatioColour(std::max(u1, u2), q, mColors.mRatioLow, mColors.mRatioHigh), 0);
      quad(x1, x2, bandY(mMidLevel + u1 / 2), bandY(mMidLevel + u2 / 2), bandY(mMidLevel - u2 / 2),
           bandY(mMidLevel - u1 / 2));
    });
  }
  if (pending) cairo_fill(cr);
}
