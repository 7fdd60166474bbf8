#include "controls/graph/GraphTimeline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "controls/graph/GraphColours.h"
#include "framework/graphics/IGraphics.h"

namespace kvgraph {

bool DrawTimeAxis(IGraphics* g, const GraphPass& p, const GraphViewWindow& w) {
  const IRECT& plot = p.layout.Plot();
  const GraphRecords& rec = p.records;
  const IColor& frame = p.settings.Labels().Frame();
  const int ls = p.layout.LabelSize();
  const int L = plot.left;
  int64_t lastLabelled = INT64_MIN;
  // The times [secFirst, secFirst + 10) share the second last looked at; only a record of
  // another second needs the division.
  // (Times are 32-bit, so the differences below cannot overflow.)
  bool haveSecond = false;
  int64_t secFirst = 0, sec = 0;
  for (int i = w.start; i < w.end; ++i) {
    // A whole block before the newest time whose seconds hold no labelled one adds nothing.
    int size = 1;
    if (const SummaryBlock* b = rec.WholeBlockAt(i, w.start, w.end, &size)) {
      if (b->maxTime <= w.tNewest &&
          !HoldsMultiple(b->minTime / 10, b->maxTime / 10, w.labelStep)) {
        i += size - 1;
        haveSecond = false;
        continue;
      }
    }
    const int64_t t = rec.Sum(i).time;
    if (w.tNewest < t) return false;
    if (haveSecond && t >= secFirst && t - secFirst < 10) continue;  // the same second
    haveSecond = true;
    sec = t / 10;
    secFirst = sec * 10;
    if (t < secFirst) secFirst = t;  // a negative time: only that time again
    if (sec % w.labelStep != 0 || sec == lastLabelled) continue;
    lastLabelled = sec;
    const int x = PlotX(plot, w, t);
    if (x > L) {
      const IRECT line(x, plot.top, x + 1, plot.bottom);
      g->FillRectArea(&frame, &line, &p.blend);
    }
    if (x - 5 * ls > L) {
      const HistoryRecord& r = *rec.Rec(i);
      char text[48];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", r.timerHours, r.timerMinutes,
                    r.timerSeconds);
      IRECT at(x - 2 * ls, plot.top - ls, x, plot.top);
      g->DrawTextBlock(p.layout.LabelText(), text, &at);
    }
  }
  return true;
}

bool DrawTicksAndMarkers(IGraphics* g, const GraphPass& p, const GraphViewWindow& w) {
  using B = RecordSummary;
  const IRECT& plot = p.layout.Plot();
  const GraphRecords& rec = p.records;
  const GraphLineColours& colours = p.settings.LineColours();
  const bool showRange = p.settings.Shown(GraphCurve::kAlertRange);
  const bool showLM = p.settings.Shown(GraphCurve::kAlertLM);
  const bool showPeak = p.settings.Shown(GraphCurve::kAlertPeak);
  const bool showMemory = p.settings.Shown(GraphCurve::kMemory);
  const int w1 = std::max(static_cast<int>(p.layout.LabelSize() / 10.0), 1);
  const int T = plot.top;
  auto tick = [&](int x, const IColor& c) {
    const IRECT r(x - w1, T, x + w1, T + 4 * w1);
    g->FillRectArea(&c, &r, &p.blend);
  };
  const uint16_t shown = (showRange ? B::kRangeAlert : 0) | (showLM ? B::kLMLow | B::kLMHigh : 0) |
                         (showPeak ? B::kTruePeakMax | B::kPeakMax : 0) | B::kMarked;
  const uint16_t theirsShown = shown & ~B::kMarked;
  const uint16_t mineBits = shown | B::kPeakMode0 | B::kPeakMode1;
  int lastX = INT32_MIN;
  uint16_t lastMine = 0, lastTheirs = 0;
  // The ticks and marker of record i.
  auto record = [&](int i) {
    const RecordSummary& r = rec.Sum(i);
    const RecordSummary* m = showMemory ? rec.MemSum(i) : nullptr;
    // Most records have nothing to show.
    const uint16_t mine = r.bits & mineBits;
    const uint16_t theirs = m ? m->bits & theirsShown : 0;
    if (!(mine & shown) && !theirs) return;
    const int x = PlotX(plot, w, r.time);
    if (x < plot.left) return;
    // A record drawing the same opaque ticks at the same pixel as the one before adds nothing
    // (a long span puts thousands of records on one column).
    if (x == lastX && mine == lastMine && theirs == lastTheirs) return;
    lastX = x;
    lastMine = mine;
    lastTheirs = theirs;
    if (showRange) {
      if (m && (m->bits & B::kRangeAlert)) tick(x, colours.mMemory);
      if (r.bits & B::kRangeAlert) tick(x, colours.mAlertHigh);
    }
    if (showLM) {
      if (m && (m->bits & (B::kLMLow | B::kLMHigh))) tick(x, colours.mMemory);
      if (r.bits & B::kLMLow) tick(x, colours.mAlertLow);
      if (r.bits & B::kLMHigh) tick(x, colours.mAlertHigh);
    }
    if (showPeak) {
      if (m && m->PeakAlertOfMode(r.bits)) tick(x, colours.mMemory);
      if (r.PeakAlert()) tick(x, colours.mAlertHigh);
    }
    if (r.bits & B::kMarked) {
      const IRECT line(x, T, x + 1, plot.bottom);
      g->FillRectArea(&colours.mMarker, &line, &p.blend);
    }
  };
  // A whole block of `size` records at i before the newest time, drawn at once where it can
  // be: when neither list has a flag shown in it, it adds nothing; when all its records have
  // the same flags in both lists, a record draws only where its pixel column differs from the
  // one before, so the first record of each column draws what every one of them would (one
  // record when all share a column; else, with the records in time order and so their columns
  // in order, each column's first found by halving). False: the block is walked record by
  // record.
  auto wholeBlock = [&](const SummaryBlock& b, int i, int size) {
    if (b.maxTime > w.tNewest) return false;
    const SummaryBlock* mb = showMemory && rec.HaveMemory() ? rec.MemBlockOf(i, size) : nullptr;
    const bool memoryQuiet = !mb || !(mb->anyBits & theirsShown);
    if (!(b.anyBits & shown) && memoryQuiet) return true;
    const bool sameFlags =
        !((b.anyBits ^ b.allBits) & mineBits) &&
        (memoryQuiet || (mb->count == size && !((mb->anyBits ^ mb->allBits) & theirsShown)));
    if (!sameFlags) return false;
    if (PlotX(plot, w, b.minTime) == PlotX(plot, w, b.maxTime)) {
      record(i);
      return true;
    }
    if (!b.ascending) return false;
    for (int j = i, end = i + size; j < end;) {
      record(j);
      const int x = PlotX(plot, w, rec.Sum(j).time);
      int lo = j + 1, hi = end;
      while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (PlotX(plot, w, rec.Sum(mid).time) > x)
          hi = mid;
        else
          lo = mid + 1;
      }
      j = lo;
    }
    return true;
  };
  for (int i = w.start; i < w.end; ++i) {
    int size = 1;
    const SummaryBlock* b = rec.WholeBlockAt(i, w.start, w.end, &size);
    bool drawn = b && wholeBlock(*b, i, size);
    // A large block that cannot be drawn at once may begin with a small one that can.
    if (b && !drawn && size > HistorySummary::kSmallBlockRecords) {
      b = rec.WholeBlockAt(i, w.start, w.end, &size, HistorySummary::kSmallBlockRecords);
      drawn = b && wholeBlock(*b, i, size);
    }
    if (drawn) {
      i += size - 1;
      continue;
    }
    if (w.tNewest < rec.Sum(i).time) return false;
    record(i);
  }
  return true;
}

void DrawLevelLine(IGraphics* g, const GraphPass& p, const IColor& colour, double pos,
                   int thickness) {
  const IRECT& plot = p.layout.Plot();
  const int d = static_cast<int>(plot.H() * pos);
  const int y = plot.bottom - d;
  if (y > plot.top && d > 0) {
    const IRECT r(plot.left, y, plot.right, y + thickness);
    g->FillRectArea(&colour, &r, &p.blend);
  }
}

void DrawILLine(IGraphics* g, const GraphPass& p, const GraphViewWindow& w) {
  const GraphRecords& rec = p.records;
  const HistoryRecord* r =
      p.view.Scroll() != 0 ? rec.Rec(w.end - 1) : rec.Rec(std::max(p.view.FrozenEnd() - 1, 0));
  if (!r) r = rec.Rec(w.end - 1);
  if (!r) return;
  const double v = r->gateMode == 3 ? r->integratedLevelGated : r->integrated;
  if (!std::isfinite(v)) return;
  const GraphScale& scale = p.settings.Scale();
  DrawLevelLine(g, p, p.settings.LineColours().mIL,
                Clamp01(scale.PositionOf(v - scale.RefOffset())), 2);
}

}  // namespace kvgraph
