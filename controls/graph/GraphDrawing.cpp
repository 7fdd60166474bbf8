// The history graph's drawing pass: frames, grid, zones, time axis, target line, alert ticks
// and markers straight into the editor, then the curves and bands through cairo surfaces that
// are composited over them, the integrated-loudness line, the readout box and the overview.
// Everything is read from the records of the frame's views; a record field is never used as an
// index, and a level that is no number leaves a gap in a curve or band.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "controls/graph/GraphCairo.h"
#include "controls/graph/GraphColours.h"
#include "controls/graph/IGraphControl.h"
#include "controls/kit/CairoHandOff.h"
#include "framework/graphics/IGraphics.h"

using kvgraph::Clamp01;
using kvgraph::Ctx;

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
    int size = 1;
    if (const SummaryBlock* b = WholeBlockAt(i, w.start, w.end, &size)) {
      if (b->maxTime <= w.tNewest && !HoldsMultiple(b->minTime / 10, b->maxTime / 10, w.labelStep)) {
        i += size - 1;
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
  for (int i = w.start; i < w.end; ++i) {
    // A whole block before the newest time: when neither list has a flag shown in it, it adds
    // nothing; when all its records share one pixel column and the same flags in both lists,
    // its first record draws what every one of them would.
    int size = 1;
    if (const SummaryBlock* b = WholeBlockAt(i, w.start, w.end, &size);
        b && b->maxTime <= w.tNewest) {
      const SummaryBlock* mb =
          mShowMemory && mFrame.haveMemory ? mMemorySummary.BlockOf(i, size) : nullptr;
      const bool memoryQuiet = !mb || !(mb->anyBits & theirsShown);
      const bool sameFlags =
          !((b->anyBits ^ b->allBits) & mineBits) &&
          (memoryQuiet || (mb->count == size && !((mb->anyBits ^ mb->allBits) & theirsShown)));
      if (!(b->anyBits & shown) && memoryQuiet) {
        i += size - 1;
        continue;
      }
      if (sameFlags && XOf(w, b->minTime) == XOf(w, b->maxTime)) {
        record(i);
        i += size - 1;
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

void IGraphControl::DrawCurves(IGraphics* g, const GraphViewWindow& w) {
  const bool strip = mDistributionMode > 0 && mDistRect.W() > 0;
  // The curves of a window that did not move over records that did not change are those of
  // the last frame: between two steps of the window (a second to minutes, by the time scale)
  // frames composite the kept surfaces again.
  if (!mCurvesPending) StartCurves(w);
  FinishCurves();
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
  // The rows without ink are transparent: only the inked ones change the editor's pixels.
  const GraphSurfaces::Rows inked = mSurfaces.Inked(GraphSurfaces::kBands);
  BlitConvertedRows(g, mSurfaces.Kept(GraphSurfaces::kBands, plot.W(), plot.H()), &plot,
                    inked.top, inked.bottom);
  if (strip && mCurvesStrip) {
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
  const GraphViewWindow w = ViewWindow();
  // The curve layers are drawn on the workers while this thread draws under them.
  if (w.valid) StartCurves(w);
  DrawLevelZones(g, strip);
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
