#include "controls/graph/GraphOverview.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "controls/graph/GraphColours.h"
#include "controls/graph/GraphKeptPixels.h"
#include "framework/graphics/IGraphics.h"
#include "platform/imaging/Bitmap.h"

namespace {

// The overview's column of time t, the history's span t0 .. t0 + total across oL .. oR; far
// outside the strip for a time whose column no int holds.
int OverviewX(int64_t t, int64_t t0, double total, int oL, int oR) {
  const double q = (static_cast<double>(t - t0)) / total;
  const double dx = (oR - oL) * q;
  if (!(dx > -1e8)) return oL - 100000;
  if (!(dx < 1e8)) return oR + 100000;
  return oL + static_cast<int>(dx);
}

}  // namespace

void GraphOverview::Draw(IGraphics* g, const GraphPass& p, const GraphViewWindow& w) {
  const IRECT& strip = p.layout.Overview();
  const GraphRecords& rec = p.records;
  const GraphSettings& s = p.settings;
  const int oL = strip.left, oT = strip.top;
  const int oR = strip.right, oB = strip.bottom;
  const int count = rec.Count();
  int N = p.view.Scroll() != 0 ? count : std::min(p.view.FrozenEnd(), count);
  N -= N % w.step;
  const int mark = std::max(static_cast<int>(p.layout.LabelSize() / 10.0), 1);
  // What the strip may touch: its rectangle, and the ticks and markers of its last column,
  // which reach mark pixels right of it.
  const IRECT area(oL, oT, oR + mark + 1, oB);
  kvimg::Bitmap* b = g->GetDrawBitmap();
  const bool keepable = b && !area.Empty() && kvgraph::Contains(g->mDrawRECT, area) &&
                        kvgraph::Contains(IRECT(0, 0, b->Width(), b->Height()), area);
  Inputs in;
  in.n = N;
  in.step = w.step;
  in.mark = mark;
  in.plotLeft = p.layout.Plot().left;
  in.historyRevision = rec.HistoryRevision();
  in.setups = p.setups;
  in.strip = strip;
  const GraphCurves& c = s.Curves();
  in.shown = {c.Value(GraphCurve::kAlertRange), c.Value(GraphCurve::kAlertLM),
              c.Value(GraphCurve::kAlertPeak),  c.Value(GraphCurve::kPLR),
              c.Value(GraphCurve::kPSR),        c.Value(GraphCurve::kSL),
              c.Value(GraphCurve::kML)};
  const GraphScale& scale = s.Scale();
  in.levels = {scale.RefOffset(),   scale.Mid(),    scale.PLRMinLevel(),
               scale.PSRMinLevel(), scale.Bottom(), scale.Range()};
  in.colors = s.LineColours();
  in.frame = s.Labels().Frame();
  in.blendMethod = p.blend.mMethod;
  in.blendWeight = p.blend.mWeight;
  // The strip draws within area alone, so that what it drew can be kept whole (records out of
  // time order would reach far outside it).
  const IRECT clip = g->mDrawRECT;
  g->mDrawRECT = clip.Intersect(area);
  if (keepable && mDrawn.Kept() && mInputs == in && mUnder.Same(*b, area)) {
    mDrawn.PutBack(*b);
  } else {
    mDrawn.Forget();
    if (keepable) mUnder.Keep(*b, area);
    DrawStrip(g, p, w, N);
    if (keepable) {
      mDrawn.Keep(*b, area);
      mInputs = in;
    }
  }
  g->mDrawRECT = clip;
  if (N <= 0 || count == 0) return;
  const int64_t t0 = rec.Sum(0).time;
  const double total = static_cast<double>(rec.Sum(N - 1).time - t0);
  auto xo = [&](int64_t t) { return OverviewX(t, t0, total, oL, oR); };
  // The window box: the records the plot shows.
  int x1 = oL, x2 = oR;
  if (total != 0.0) {
    const int xs = xo(rec.Sum(std::min(w.start, N - 1)).time);
    x1 = xs < oL ? oL : std::min(xs, oR);
    if (p.view.Scroll() != 1) {
      x2 = w.end >= 1 ? std::clamp(xo(rec.Sum(w.end - 1).time), oL, oR) : oR;
    }
  }
  const IRECT box(x1, std::min(oT, oB), x2, std::max(oT, oB));
  IColor fill = s.Labels().Grid();
  fill.A = 64;
  g->FillRectArea(&fill, &box, &p.blend);
  g->DrawRect(&s.Labels().Grid(), &box, &p.blend);
}

void GraphOverview::DrawStrip(IGraphics* g, const GraphPass& p, const GraphViewWindow& w, int N) {
  const IRECT& strip = p.layout.Overview();
  const GraphRecords& rec = p.records;
  const GraphSettings& s = p.settings;
  const GraphLineColours& colours = s.LineColours();
  const GraphScale& scale = s.Scale();
  g->DrawRect(&s.Labels().Frame(), &strip, &p.blend);
  const int oL = strip.left, oT = strip.top;
  const int oR = strip.right, oB = strip.bottom;
  const int count = rec.Count();
  if (N <= 0 || count == 0) return;
  const int64_t t0 = rec.Sum(0).time;
  const double total = static_cast<double>(rec.Sum(N - 1).time - t0);
  auto xo = [&](int64_t t) { return OverviewX(t, t0, total, oL, oR); };
  const int mark = std::max(static_cast<int>(p.layout.LabelSize() / 10.0), 1);
  if (total != 0.0) {
    // One walk over the summaries gathers the flags of each strip column; the columns are
    // then drawn pass by pass (markers, then after the bands the ticks of range, LM and peak
    // alerts), which gives the pixels of drawing record by record, since records with one
    // column draw the same rectangle.
    using B = RecordSummary;
    const int columns = oR - oL + 1;
    mColumns.assign(static_cast<std::size_t>(std::max(columns, 0)), 0);
    constexpr uint16_t kDrawn = B::kMarked | B::kRangeAlert | B::kLMLow | B::kLMHigh;
    auto gather = [&](uint16_t summaryBits, int x) {
      uint16_t bits = summaryBits & kDrawn;
      if (summaryBits & B::kOwnPeakAlert) bits |= B::kTruePeakMax;
      if (!bits || x < oL || x > oR) return;
      mColumns[static_cast<std::size_t>(x - oL)] |= bits;
    };
    for (int i = 0; i < N; ++i) {
      // A whole block without flags adds nothing; one within a single column adds its flags
      // there at once.
      int size = 1;
      if (const SummaryBlock* b = rec.WholeBlockAt(i, 0, N, &size)) {
        const bool quiet = !(b->anyBits & (kDrawn | B::kOwnPeakAlert));
        if (quiet || xo(b->minTime) == xo(b->maxTime)) {
          if (!quiet) gather(b->anyBits, xo(b->minTime));
          i += size - 1;
          continue;
        }
      }
      const RecordSummary& r = rec.Sum(i);
      if (r.bits & (kDrawn | B::kOwnPeakAlert)) gather(r.bits, xo(r.time));
    }
    struct Pass {
      bool on;
      uint16_t bit;
      const IColor* colour;
      bool full;  // a marker spans the strip, a tick its top
    };
    const Pass passes[] = {
        {true, B::kMarked, &colours.mMarker, true},
        {s.Shown(GraphCurve::kAlertRange), B::kRangeAlert, &colours.mAlertHigh, false},
        {s.Shown(GraphCurve::kAlertLM), B::kLMLow, &colours.mAlertLow, false},
        {s.Shown(GraphCurve::kAlertLM), B::kLMHigh, &colours.mAlertHigh, false},
        {s.Shown(GraphCurve::kAlertPeak), B::kTruePeakMax, &colours.mAlertHigh, false},
    };
    auto drawPass = [&](const Pass& pass) {
      if (!pass.on) return;
      for (int c = 0; c < columns; ++c) {
        if (!(mColumns[static_cast<std::size_t>(c)] & pass.bit)) continue;
        const int x = oL + c;
        const IRECT r = pass.full ? IRECT(x, oT + 1, x + mark, oB - 1)
                                  : IRECT(x, oT + 1, x + mark, oT + 1 + 2 * mark);
        g->FillRectArea(pass.colour, &r, &p.blend);
      }
    };
    auto stripY = [&](double level) { return OverviewCurveRows::LevelRow(level, scale, oT, oB); };
    // What the walks keep of the records: the summary's blocks and the curve's rows (record by
    // record, neither).
    const bool kept = rec.ByBlocks();
    // The first pair from i on that does not lie wholly within the run of whole blocks, from the
    // one holding record i on, that `passes` (start, size) lets the walk pass over: a large block
    // where one starts, else a small one. Else i. Where the block holding i does not pass, the
    // walk goes pair by pair up to the next block (*retry), without asking again.
    auto pastBlocks = [&](int i, auto passes, int* retry) {
      constexpr int kLarge = HistorySummary::kBlockRecords;
      constexpr int kSmall = HistorySummary::kSmallBlockRecords;
      if (i < *retry) return i;
      const int first = i / kSmall * kSmall;
      int end = first;
      for (;;) {
        if (end % kLarge == 0 && end + kLarge <= N && passes(end, kLarge))
          end += kLarge;
        else if (end + kSmall <= N && passes(end, kSmall))
          end += kSmall;
        else
          break;
      }
      if (end == first) *retry = first + kSmall;
      if (end - i <= w.step) return i;
      return i + ((end - i + w.step - 1) / w.step - 1) * w.step;
    };
    // The column of a record, through f (which grows or falls with the time). A pair's second
    // record is the next pair's first, so each is worked out once; and a small block whose
    // earliest and latest records share a column gives it to all of its records at once.
    struct KnownColumn {
      int at = -1, x = 0;
      int block = -1;  // the small block looked at last, and its records' column
      bool blockOnOne = false;
      int blockX = 0;
    };
    auto columnOf = [&](int i, KnownColumn* known, auto f) {
      constexpr int kSmall = HistorySummary::kSmallBlockRecords;
      if (i / kSmall != known->block) {
        known->block = i / kSmall;
        const SummaryBlock* times = rec.BlockOf(i, kSmall);
        known->blockOnOne = times && times->count == kSmall;
        if (known->blockOnOne) {
          known->blockX = f(times->minTime);
          known->blockOnOne = f(times->maxTime) == known->blockX;
        }
      }
      if (known->blockOnOne) return known->blockX;
      if (known->at != i) {
        known->at = i;
        known->x = f(rec.Sum(i).time);
      }
      return known->x;
    };
    // Whether the records of the block all lie on column x.
    auto onColumn = [&](int start, int size, int x) {
      const SummaryBlock* times = rec.BlockOf(start, size);
      return times && times->count == size && xo(times->minTime) == x && xo(times->maxTime) == x;
    };
    auto ratioBands = [&](bool plr) {
      int retry = 0;
      KnownColumn known;
      for (int i = 0; i < N - w.step; i += w.step) {
        // A band whose ends share a column paints nothing: with many records to a column
        // most do, and they are passed over a block at a time, or without reading their
        // records.
        if (kept) {
          const int x = columnOf(i, &known, xo);
          i = pastBlocks(
              i, [&](int start, int size) { return onColumn(start, size, x); }, &retry);
          if (i >= N - w.step) break;
        }
        const int xa = columnOf(i, &known, xo);
        const int xb = columnOf(i + w.step, &known, xo);
        if (xb <= xa) continue;
        const HistoryRecord& a = *rec.Rec(i);
        const HistoryRecord& b = *rec.Rec(i + w.step);
        const double ra = plr ? a.plr : a.psr, rb = plr ? b.plr : b.psr;
        if (!std::isfinite(ra) || !std::isfinite(rb)) continue;
        if (xa < p.layout.Plot().left) continue;
        const double ua = std::max(ra, 0.0);
        IColor c = kvgraph::RatioColour(std::max(ua, std::max(rb, 0.0)),
                                        plr ? scale.PLRMinLevel() : scale.PSRMinLevel(),
                                        colours.mRatioLow, colours.mRatioHigh);
        c.A /= 2;
        const IRECT band(xa, stripY(scale.Mid() + ua / 2), xb, stripY(scale.Mid() - ua / 2));
        // An empty band (both ends on one column) paints nothing.
        if (band.W() <= 0 || band.H() <= 0) continue;
        g->FillRectArea(&c, &band, &p.blend);
      }
    };
    // Markers first, then the translucent PLR and PSR bands, then the alert ticks over them,
    // so that a band never tints a tick.
    drawPass(passes[0]);
    if (s.Shown(GraphCurve::kPLR)) ratioBands(true);
    if (s.Shown(GraphCurve::kPSR)) ratioBands(false);
    for (std::size_t i = 1; i < std::size(passes); ++i) drawPass(passes[i]);
    const bool momentary =
        s.Curves().Value(GraphCurve::kSL) == 0 && s.Curves().Value(GraphCurve::kML) == 1;
    const OverviewCurveLooks looks = OverviewCurveLooks::Of(scale, oT, oB, momentary);
    // The rows kept from frame to frame; record by record, each record's own.
    if (kept) mCurveRows.Update(rec, scale, looks);
    auto rowOf = [&](int i) {
      return kept ? mCurveRows.Row(i) : OverviewCurveRows::RowOf(*rec.Rec(i), scale, looks);
    };
    int lastLine[4] = {INT32_MIN, 0, 0, 0};
    auto column = [&](int64_t t) { return std::clamp(xo(t), oL + 1, oR - 1); };
    // Whether every line within the block would be the last one drawn again, or none: its
    // records have no row, or all lie on the row and column of a last line that is a point.
    // Many records to a column on one row are so passed over at once.
    auto repeats = [&](int start, int size) {
      const OverviewCurveRows::Reach* rows = mCurveRows.BlockOf(start, size);
      if (!rows) return false;
      if (rows->None()) return true;
      const bool point = lastLine[0] == lastLine[2] && lastLine[1] == lastLine[3];
      if (!point || rows->least != rows->greatest || rows->least != lastLine[1]) return false;
      const SummaryBlock* times = rec.BlockOf(start, size);
      return times && times->count == size && column(times->minTime) == lastLine[0] &&
             column(times->maxTime) == lastLine[0];
    };
    int retry = 0;
    KnownColumn known;
    mLines.clear();
    for (int i = 0; i < N - w.step; i += w.step) {
      if (kept) {
        i = pastBlocks(i, repeats, &retry);
        if (i >= N - w.step) break;
      }
      const int ya = rowOf(i), yb = rowOf(i + w.step);
      if (ya == OverviewCurveRows::kNoRow || yb == OverviewCurveRows::kNoRow) continue;
      const int xa = columnOf(i, &known, column);
      const int xb = columnOf(i + w.step, &known, column);
      // The very same line as the one before (many records to a column) is drawn once.
      if (xa == lastLine[0] && ya == lastLine[1] && xb == lastLine[2] && yb == lastLine[3])
        continue;
      lastLine[0] = xa;
      lastLine[1] = ya;
      lastLine[2] = xb;
      lastLine[3] = yb;
      mLines.push_back({static_cast<float>(xa), static_cast<float>(ya), static_cast<float>(xb),
                        static_cast<float>(yb)});
    }
    g->DrawLinesF(&colours.mMemory, mLines, &p.blend, true);
  }
}
