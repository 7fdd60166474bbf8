// The history graph's drawing pass: frames, grid, zones, time axis, target line, alert ticks
// and markers straight into the editor, then the curves and bands through cairo surfaces that
// are composited over them, the integrated-loudness line, the readout box and the overview.
// Everything is read from the records of the frame's views; a record field is never used as an
// index, and a level that is no number leaves a gap in a curve or band.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "controls/graph/GraphColours.h"
#include "controls/graph/IGraphControl.h"
#include "controls/kit/CairoHandOff.h"
#include "framework/graphics/IGraphics.h"

namespace {

using kvgraph::Clamp01;

// One curve point in surface coordinates.
struct Pt {
  double x = 0.0, y = 0.0;
};

// The curve segment from a1 to a2 with the neighbours a0 and a3.
void CurveSegment(cairo_t* cr, Pt a0, Pt a1, Pt a2, Pt a3) {
  cairo_curve_to(cr, a1.x + (a2.x - a0.x) / 8.0, a1.y + (a2.y - a0.y) / 8.0,
                 a2.x - (a3.x - a1.x) / 8.0, a2.y - (a3.y - a1.y) / 8.0, a2.x, a2.y);
}

// A cairo context for a surface with its line width and cap (null surface: none).
struct Ctx {
  cairo_t* cr = nullptr;
  Ctx(cairo_surface_t* s, double width, bool round) {
    if (!s) return;
    cr = cairo_create(s);
    if (width > 0.0) cairo_set_line_width(cr, width);
    if (round) cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  }
  ~Ctx() {
    if (cr) cairo_destroy(cr);
  }
  Ctx(const Ctx&) = delete;
  Ctx& operator=(const Ctx&) = delete;
};

// Which measurement a curve shows.
enum class Quantity { kNone, kShortTerm, kMomentary };

double ValueOf(const HistoryRecord& r, Quantity q) {
  return q == Quantity::kShortTerm ? r.shortTerm : r.momentary;
}

}  // namespace

int IGraphControl::XOf(const GraphViewWindow& w, int64_t t) const {
  const int width = mPlotRect.W();
  const double q = w.span > 0 ? static_cast<double>(w.tNewest - t) / w.span : 0.0;
  const double dx = width * q;
  // Far outside the plot (a time from another day): a pixel well left of it.
  if (!(dx < 1e8)) return mPlotRect.left - 100000;
  if (dx < -1e8) return mPlotRect.right + 100000;
  return mPlotRect.right - static_cast<int>(dx);
}

void IGraphControl::BlitSurface(IGraphics* g, const IRECT* dest, cairo_surface_t* surface) {
  BlitCairoSurface(nullptr, g, surface, dest);
}

bool IGraphControl::DrawLevelZones(IGraphics* g, bool withDistribution) {
  const int w = mPlotRect.W(), h = mPlotRect.H();
  const bool strip = withDistribution && mDistRect.W() > 0;
  ZoneInputs in;
  in.w = w;
  in.h = h;
  in.stripW = strip ? mDistRect.W() : 0;
  in.stripH = strip ? mDistRect.H() : 0;
  in.generation = mSettingsGeneration;
  std::copy(std::begin(mZoneColors), std::end(mZoneColors), in.zones);
  std::copy(std::begin(mSplitPos), std::end(mSplitPos), in.splits);
  // The zones change only with their colours, the scale or the size: the surfaces made for
  // them are kept in the editor's byte order and composited again as they are.
  const bool keep = mZonesKept && in == mZoneInputs;
  auto fill = [&](GraphSurfaces::Slot slot, const IRECT& at) {
    cairo_surface_t* s = keep ? mSurfaces.Kept(slot, at.W(), at.H()) : mSurfaces.Fresh(slot, at.W(), at.H());
    if (!s) return;
    if (!keep) {
      {
        Ctx c(s, 0.0, false);
        cairo_pattern_t* p = kvgraph::ZonePattern(h, mZoneColors, mSplitPos, -48);
        cairo_set_source(c.cr, p);
        cairo_move_to(c.cr, at.W(), 0);
        cairo_line_to(c.cr, 0, 0);
        cairo_line_to(c.cr, 0, at.H());
        cairo_line_to(c.cr, at.W(), at.H());
        cairo_close_path(c.cr);
        cairo_fill(c.cr);
        cairo_pattern_destroy(p);
      }
      ConvertCairoSurface(s);
    }
    BlitConvertedSurface(g, s, &at);
  };
  if (w > 0 && h > 0) fill(GraphSurfaces::kZonesPlot, mPlotRect);
  if (strip) fill(GraphSurfaces::kZonesStrip, mDistRect);
  mZoneInputs = in;
  mZonesKept = true;
  return true;
}

void IGraphControl::DrawHLine(IGraphics* g, const IColor& colour, double pos, int thickness) {
  const int d = static_cast<int>(mPlotRect.H() * pos);
  const int y = mPlotRect.bottom - d;
  if (y > mPlotRect.top && d > 0) {
    const IRECT r(mPlotRect.left, y, mPlotRect.right, y + thickness);
    g->FillRectArea(&colour, &r, &mBlend);
  }
}

void IGraphControl::DrawTimeAxis(IGraphics* g, const GraphViewWindow& w, bool* inOrder) {
  const int ls = mLabelSizeScaled;
  const int L = mPlotRect.left;
  int64_t lastLabelled = INT64_MIN;
  // The times [secFirst, secFirst + 10) share the second last looked at; only a record of
  // another second needs the division.
  // (Times are 32-bit, so the differences below cannot overflow.)
  bool haveSecond = false;
  int64_t secFirst = 0, sec = 0;
  for (int i = w.start; i < w.end; ++i) {
    // A whole block before the newest time whose seconds hold no labelled one adds nothing.
    if (const SummaryBlock* b = mHistorySummary.WholeBlockAt(i, w.start, w.end)) {
      if (b->maxTime <= w.tNewest && !HoldsMultiple(b->minTime / 10, b->maxTime / 10, w.labelStep)) {
        i += HistorySummary::kBlockRecords - 1;
        haveSecond = false;
        continue;
      }
    }
    const int64_t t = Sum(i).time;
    if (w.tNewest < t) {
      *inOrder = false;
      return;
    }
    if (haveSecond && t >= secFirst && t - secFirst < 10) continue;  // the same second
    haveSecond = true;
    sec = t / 10;
    secFirst = sec * 10;
    if (t < secFirst) secFirst = t;  // a negative time: only that time again
    if (sec % w.labelStep != 0 || sec == lastLabelled) continue;
    lastLabelled = sec;
    const int x = XOf(w, t);
    if (x > L) {
      const IRECT line(x, mPlotRect.top, x + 1, mPlotRect.bottom);
      g->FillRectArea(&mFrameColor, &line, &mBlend);
    }
    if (x - 5 * ls > L) {
      const HistoryRecord& r = *Rec(i);
      char text[48];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", r.timerHours, r.timerMinutes,
                    r.timerSeconds);
      IRECT at(x - 2 * ls, mPlotRect.top - ls, x, mPlotRect.top);
      g->DrawTextBlock(&mLabelText, text, &at);
    }
  }
}

void IGraphControl::DrawTicksAndMarkers(IGraphics* g, const GraphViewWindow& w, bool* inOrder) {
  using B = RecordSummary;
  const int w1 = std::max(static_cast<int>(mLabelSizeScaled / 10.0), 1);
  const int T = mPlotRect.top;
  auto tick = [&](int x, const IColor& c) {
    const IRECT r(x - w1, T, x + w1, T + 4 * w1);
    g->FillRectArea(&c, &r, &mBlend);
  };
  const uint16_t shown = (mShowAlertRange ? B::kRangeAlert : 0) |
                         (mShowAlertLM ? B::kLMLow | B::kLMHigh : 0) |
                         (mShowAlertPeak ? B::kTruePeakMax | B::kPeakMax : 0) | B::kMarked;
  const uint16_t theirsShown = shown & ~B::kMarked;
  const uint16_t mineBits = shown | B::kPeakMode0 | B::kPeakMode1;
  int lastX = INT32_MIN;
  uint16_t lastMine = 0, lastTheirs = 0;
  // The ticks and marker of record i.
  auto record = [&](int i) {
    const RecordSummary& r = Sum(i);
    const RecordSummary* m = mShowMemory ? MemSum(i) : nullptr;
    // Most records have nothing to show.
    const uint16_t mine = r.bits & mineBits;
    const uint16_t theirs = m ? m->bits & theirsShown : 0;
    if (!(mine & shown) && !theirs) return;
    const int x = XOf(w, r.time);
    if (x < mPlotRect.left) return;
    // A record drawing the same opaque ticks at the same pixel as the one before adds nothing
    // (a long span puts thousands of records on one column).
    if (x == lastX && mine == lastMine && theirs == lastTheirs) return;
    lastX = x;
    lastMine = mine;
    lastTheirs = theirs;
    if (mShowAlertRange) {
      if (m && (m->bits & B::kRangeAlert)) tick(x, mColors.mMemory);
      if (r.bits & B::kRangeAlert) tick(x, mColors.mAlertHigh);
    }
    if (mShowAlertLM) {
      if (m && (m->bits & (B::kLMLow | B::kLMHigh))) tick(x, mColors.mMemory);
      if (r.bits & B::kLMLow) tick(x, mColors.mAlertLow);
      if (r.bits & B::kLMHigh) tick(x, mColors.mAlertHigh);
    }
    if (mShowAlertPeak) {
      if (m && m->PeakAlertOfMode(r.bits)) tick(x, mColors.mMemory);
      if (r.PeakAlert()) tick(x, mColors.mAlertHigh);
    }
    if (r.bits & B::kMarked) {
      const IRECT line(x, T, x + 1, mPlotRect.bottom);
      g->FillRectArea(&mColors.mMarker, &line, &mBlend);
    }
  };
  constexpr int kBlock = HistorySummary::kBlockRecords;
  for (int i = w.start; i < w.end; ++i) {
    // A whole block before the newest time: when neither list has a flag shown in it, it adds
    // nothing; when all its records share one pixel column and the same flags in both lists,
    // its first record draws what every one of them would.
    if (const SummaryBlock* b = mHistorySummary.WholeBlockAt(i, w.start, w.end);
        b && b->maxTime <= w.tNewest) {
      const SummaryBlock* mb =
          mShowMemory && mFrame.haveMemory ? mMemorySummary.Block(i / kBlock) : nullptr;
      const bool memoryQuiet = !mb || !(mb->anyBits & theirsShown);
      const bool sameFlags =
          !((b->anyBits ^ b->allBits) & mineBits) &&
          (memoryQuiet || (mb->count == kBlock && !((mb->anyBits ^ mb->allBits) & theirsShown)));
      if (!(b->anyBits & shown) && memoryQuiet) {
        i += kBlock - 1;
        continue;
      }
      if (sameFlags && XOf(w, b->minTime) == XOf(w, b->maxTime)) {
        record(i);
        i += kBlock - 1;
        continue;
      }
    }
    if (w.tNewest < Sum(i).time) {
      *inOrder = false;
      return;
    }
    record(i);
  }
}

bool IGraphControl::RenderCurves(const GraphViewWindow& w) {
  const int L = mPlotRect.left, T = mPlotRect.top, B = mPlotRect.bottom;
  const int W = mPlotRect.W(), H = mPlotRect.H();
  const double s = mGuiScale;
  const bool strip = mDistributionMode > 0 && mDistRect.W() > 0;
  cairo_surface_t* s1 = mSurfaces.Fresh(GraphSurfaces::kSecondCurve, W, H);
  cairo_surface_t* s2 = mSurfaces.Fresh(GraphSurfaces::kMainStroke, W, H);
  cairo_surface_t* s3 = mSurfaces.Fresh(GraphSurfaces::kMainArea, W, H);
  cairo_surface_t* s4 = mSurfaces.Fresh(GraphSurfaces::kMemoryCurve, W, H);
  cairo_surface_t* s5 = mSurfaces.Fresh(GraphSurfaces::kBands, W, H);
  cairo_surface_t* s6 =
      strip ? mSurfaces.Fresh(GraphSurfaces::kStripOutline, mDistRect.W(), mDistRect.H()) : nullptr;
  cairo_surface_t* s7 =
      strip ? mSurfaces.Fresh(GraphSurfaces::kStripArea, mDistRect.W(), mDistRect.H()) : nullptr;
  if (!s1 || !s2 || !s3 || !s4 || !s5) return false;
  Ctx c1(s1, std::max(1.5 * s, 1.5), true);
  Ctx c2(s2, std::max(3.0 * s, 2.0), true);
  Ctx c3(s3, std::max(s, 1.0), true);
  Ctx c4(s4, std::max(s, 1.0), true);
  Ctx c5(s5, 0.0, false);

  const Quantity main = mShowSL ? Quantity::kShortTerm
                                : (mShowML ? Quantity::kMomentary : Quantity::kNone);
  const bool second = mShowSL && mShowML;
  // Surface y of a stored loudness.
  auto yOf = [&](double v) { return H - static_cast<int>(H * Clamp01(PositionOf(v - mRefOffset))); };
  // Band y of a shown level, limited to the plot.
  auto bandY = [&](double level) {
    const int y = B - static_cast<int>(H * Clamp01(PositionOf(level)));
    return std::clamp(y, T, B) - T;
  };
  // A curve with its own run state: a gap ends the run, the next point starts a new one.
  struct Run {
    bool open = false;
    double first = 0.0, last = 0.0;
  };
  Run mainRun, areaRun, secondRun, memoryRun;
  auto curve = [&](cairo_t* cr, Run& run, const HistoryRecord* const p[4], Quantity q, double x[4],
                   bool area) {
    double v[4];
    for (int k = 0; k < 4; ++k) v[k] = ValueOf(*p[k], q);
    if (!std::isfinite(v[1]) || !std::isfinite(v[2])) {
      if (run.open) {
        if (area) {
          cairo_line_to(cr, run.last - L, H);
          cairo_line_to(cr, run.first - L, H);
          cairo_close_path(cr);
        }
        cairo_new_sub_path(cr);
        run.open = false;
      }
      return false;
    }
    if (!std::isfinite(v[0])) v[0] = v[1];
    if (!std::isfinite(v[3])) v[3] = v[2];
    Pt a[4];
    for (int k = 0; k < 4; ++k) a[k] = Pt{x[k] - L, static_cast<double>(yOf(v[k]))};
    if (!run.open) {
      run.open = true;
      run.first = x[0];
    }
    run.last = x[3];
    CurveSegment(cr, a[0], a[1], a[2], a[3]);
    return true;
  };
  // A band quad added to the bands' path; each kind of band is filled at once, runs of one
  // colour in one fill (hundreds of small fills cost more than the rest of the frame).
  auto quad = [&](double x1, double x2, int top1, int top2, int bottom2, int bottom1) {
    cairo_move_to(c5.cr, x1 - L, top1);
    cairo_line_to(c5.cr, x2 - L, top2);
    cairo_line_to(c5.cr, x2 - L, bottom2);
    cairo_line_to(c5.cr, x1 - L, bottom1);
    cairo_close_path(c5.cr);
  };
  bool pending = false;
  IColor pendingColour;
  auto useColour = [&](const IColor& c, int adj) {
    const IColor want(std::clamp(c.A + adj, 0, 255), c.R, c.G, c.B);
    if (pending && want == pendingColour) return;
    if (pending) cairo_fill(c5.cr);
    kvgraph::SetSource(c5.cr, want, 0);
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
  if (pending) cairo_fill(c5.cr);

  bool anySegment = false;
  for (int i = w.start; i < w.end - w.step; i += w.step) {
    const int idx[4] = {i == 0 ? 0 : i - w.step, i, i + w.step,
                        i + 2 * w.step == w.end ? i + w.step : i + 2 * w.step};
    const HistoryRecord* p[4] = {Rec(idx[0]), Rec(idx[1]), Rec(idx[2]), Rec(idx[3])};
    if (!p[0] || !p[1] || !p[2] || !p[3]) break;
    double x[4];
    for (int k = 0; k < 4; ++k) x[k] = XOf(w, Sum(idx[k]).time);
    if (x[0] < L) continue;
    anySegment = true;
    if (main != Quantity::kNone) {
      curve(c2.cr, mainRun, p, main, x, false);
      curve(c3.cr, areaRun, p, main, x, true);
    }
    if (second) curve(c1.cr, secondRun, p, Quantity::kMomentary, x, false);
    if (mShowMemory && main != Quantity::kNone) {
      const HistoryRecord* m[4] = {i == 0 ? Mem(0) : Mem(i - w.step), Mem(i), Mem(i + w.step),
                                   i + 2 * w.step == w.end ? Mem(i + w.step) : Mem(i + 2 * w.step)};
      if (m[0] && m[1] && m[2] && m[3]) curve(c4.cr, memoryRun, m, main, x, false);
    }
  }
  mCurvesAnySegment = anySegment;

  {
    Ctx c6(s6, std::max(1.5 * s, 1.5), true);
    Ctx c7(s7, std::max(s, 1.0), true);
    if (strip) DrawDistribution(w, c6.cr, c7.cr);

    // The area closes along the plot bottom; the stroke and the thin curves are stroked.
    if (areaRun.open) {
      cairo_line_to(c3.cr, areaRun.last - L, H);
      cairo_line_to(c3.cr, areaRun.first - L, H);
      cairo_close_path(c3.cr);
    }
    cairo_pattern_t* area = kvgraph::ZonePattern(H, mZoneColors, mSplitPos, 0);
    cairo_set_source(c3.cr, area);
    cairo_fill_preserve(c3.cr);
    cairo_pattern_destroy(area);
    cairo_pattern_t* stroke = kvgraph::ZonePattern(H, mZoneColors, mSplitPos, 96);
    cairo_set_source(c2.cr, stroke);
    cairo_stroke(c2.cr);
    cairo_pattern_destroy(stroke);
    kvgraph::SetSource(c1.cr, mColors.mMemory, 0);
    cairo_stroke(c1.cr);
    kvgraph::SetSource(c4.cr, mColors.mMemory, 0);
    cairo_stroke(c4.cr);
    if (strip) FinishDistribution(c6.cr, c7.cr);
  }

  // Bands under all curves, the memory curve under the area, the main stroke on top: the
  // layers are composited over the bands, and the distribution's outline over its area, so
  // that a frame composites one surface into the editor for each.
  auto over = [](cairo_surface_t* under, std::initializer_list<cairo_surface_t*> layers) {
    cairo_t* cr = cairo_create(under);
    for (cairo_surface_t* layer : layers) {
      cairo_set_source_surface(cr, layer, 0, 0);
      cairo_paint(cr);
    }
    cairo_destroy(cr);
    ConvertCairoSurface(under);
  };
  over(s5, {s1, s4, s3, s2});
  if (strip) over(s7, {s6});
  return true;
}

void IGraphControl::DrawCurves(IGraphics* g, const GraphViewWindow& w) {
  const bool strip = mDistributionMode > 0 && mDistRect.W() > 0;
  const CurveInputs in = CurveInputsOf(w);
  // The curves of a window that did not move over records that did not change are those of
  // the last frame: between two steps of the window (a second to minutes, by the time scale)
  // frames composite the kept surfaces again.
  if (!mCurvesKept || !(in == mCurveInputs)) {
    mCurvesKept = RenderCurves(w);
    mCurveInputs = in;
  }
  // The limit lines of the ratio bands, once for the frame (they are opaque, so drawing them
  // per segment would give the same pixels).
  if (mCurvesKept && mCurvesAnySegment && mShowPLR) {
    DrawHLine(g, mColors.mLimitLine, mPLRLowPos, 1);
    DrawHLine(g, mColors.mLimitLine, mPLRHighPos, 1);
  }
  if (mCurvesKept && mCurvesAnySegment && mShowPSR) {
    DrawHLine(g, mColors.mLimitLine, mPSRLowPos, 1);
    DrawHLine(g, mColors.mLimitLine, mPSRHighPos, 1);
  }
  if (!mCurvesKept) return;
  if (strip) g->DrawRect(&mFrameColor, &mDistRect, &mBlend);
  IRECT plot = mPlotRect;
  BlitConvertedSurface(g, mSurfaces.Kept(GraphSurfaces::kBands, plot.W(), plot.H()), &plot);
  if (strip) {
    IRECT dist = mDistRect;
    BlitConvertedSurface(g, mSurfaces.Kept(GraphSurfaces::kStripArea, dist.W(), dist.H()), &dist);
  }
}

IGraphControl::CurveInputs IGraphControl::CurveInputsOf(const GraphViewWindow& w) const {
  CurveInputs in;
  in.start = w.start;
  in.end = w.end;
  in.step = w.step;
  in.span = w.span;
  in.tNewest = w.tNewest;
  in.historyRevision = mFrame.historyRevision;
  in.memoryRevision = mFrame.memoryRevision;
  in.memoryCount = mFrame.haveMemory ? std::min(mFrame.memory.Count(), w.end) : -1;
  in.w = mPlotRect.W();
  in.h = mPlotRect.H();
  in.dist = IRECT(mDistInnerRect.left - mDistRect.left, mDistInnerRect.top - mDistRect.top,
                  mDistInnerRect.right - mDistRect.left, mDistInnerRect.bottom - mDistRect.top);
  in.distW = mDistRect.W();
  in.distH = mDistRect.H();
  in.generation = mSettingsGeneration;
  in.shown = {mShowSL, mShowML, mShowLRA, mShowDialogPresence, mShowPLR, mShowPSR, mShowMemory,
              mDistributionMode, mDistBinCount};
  in.levels = {mGuiScale, mRefOffset, mMaxLevel, mMinLevel, mRange, mMidLevel, mPLRMinLevel,
               mPSRMinLevel, mSplitPos[0], mSplitPos[1], mSplitPos[2], mSplitPos[3]};
  in.colors = mColors;
  std::copy(std::begin(mZoneColors), std::end(mZoneColors), in.zones);
  return in;
}

void IGraphControl::DrawILLine(IGraphics* g, const GraphViewWindow& w) {
  const HistoryRecord* r = mFrame.scroll != 0 ? Rec(w.end - 1) : Rec(std::max(mFrame.frozenEnd - 1, 0));
  if (!r) r = Rec(w.end - 1);
  if (!r) return;
  const double v = r->gateMode == 3 ? r->integratedLevelGated : r->integrated;
  if (!std::isfinite(v)) return;
  DrawHLine(g, mColors.mIL, Clamp01(PositionOf(v - mRefOffset)), 2);
}

bool IGraphControl::DrawGraph(IGraphics* g) {
  const bool strip = mDistributionMode > 0;
  g->DrawRect(&mFrameColor, &mPlotRect, &mBlend);
  if (strip) g->DrawRect(&mFrameColor, &mDistRect, &mBlend);
  DrawScaleLabels(g, strip);
  DrawLevelZones(g, strip);
  const GraphViewWindow w = ViewWindow();
  if (!w.valid) return true;
  bool inOrder = true;
  if (w.start < w.end) DrawTimeAxis(g, w, &inOrder);
  if (!inOrder) return false;
  if (mShowLoudnessTarget) DrawHLine(g, mColors.mTarget, mTargetPos, 1);
  if (w.start < w.end) DrawTicksAndMarkers(g, w, &inOrder);
  if (!inOrder) return false;
  DrawCurves(g, w);
  if (mShowIL) DrawILLine(g, w);
  if (mFrame.hover) DrawReadoutBox(g, w);
  DrawOverview(g, w);
  return true;
}
