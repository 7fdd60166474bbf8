// The pieces of the graph's pass around the curves: the level grid with its labels, the
// loudness distribution strip, the readout box at the pointer and the overview strip of the
// whole history.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "controls/graph/GraphColours.h"
#include "controls/graph/IGraphControl.h"
#include "framework/graphics/IGraphics.h"
#include "platform/imaging/Bitmap.h"

namespace {

using kvgraph::Clamp01;

// Label text of a shown level: one decimal, a plus sign before positive values.
void LevelText(double v, char* out, std::size_t size) {
  // Zero takes no sign: 3 gives "+3.0", 0 gives "0.0" and -3 gives "-3.0".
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

// Each level goes through the line lambda, which places it in the plot, in the distribution strip
// if asked, and in the label column. The result is true on every path.
bool IGraphControl::DrawScaleLabels(IGraphics* g, bool withDistribution) {
  const int ls = mLabelSizeScaled;
  // The position is a fraction measured up from the bottom: 0.25 in a rectangle from 100 to 300
  // gives 300 - 50 = 250. Clamping holds a level off the scale at the nearer edge.
  auto pixelIn = [this](double v, const IRECT& r) {
    return r.bottom - static_cast<int>((r.bottom - r.top) * Clamp01(PositionOf(v)));
  };
  auto line = [&](double v, const IColor& colour, bool aa, bool label) {
    const int yp = pixelIn(v, mPlotRect);
    g->DrawLine(&colour, mPlotRect.left, yp, mPlotRect.right, yp, &mBlend, aa);
    // The strip repeats the plot's line at the same level, but in the fine grid colour whatever
    // colour was passed in.
    if (withDistribution) {
      const int ys = pixelIn(v, mDistRect);
      g->DrawLine(&mFineGridColor, mDistRect.left, ys, mDistRect.right, ys, &mBlend, true);
    }
    if (label) {
      char text[32];
      LevelText(v, text, sizeof text);
      const int yl = pixelIn(v, mLabelRect);
      IRECT at(mLabelRect.left - 2, yl - ls / 2, mLabelRect.right - 2, yl - ls / 2 + (ls - ls / 2));
      g->DrawTextBlock(&mLabelText, text, &at);
    }
  };
  // A scale without height (or a hostile one) has no grid.
  const bool hasGrid = mRange >= 1.0 && mRange <= 1000.0;
  // The range test also fails for NaN, so neither branch runs on a range that is not a number.
  if (hasGrid && mScaleLabelMode == 0) {
    // A step below 1 truncates to 0, which the modulo below cannot divide by, so both steps are
    // raised to at least 1.
    const int minor = std::max(static_cast<int>(mMinorStep), 1);
    const int major = std::max(static_cast<int>(mMajorStep), 1);
    // Levels are walked in whole units down from the maximum, and the integer part is tested: from
    // 9 with a minor step of 3, lines fall on 9, 6, 3, 0, -3 and so on.
    for (double v = mMaxLevel; v >= mMinLevel; v -= 1.0) {
      if (static_cast<int>(v) % minor == 0) line(v, mFineGridColor, true, false);
    }
    // Major lines stay a full major step away from both ends, which leaves room for the end labels
    // drawn next. With 9 to -18 and a step of 6 the walk runs from 3 to -12 and labels 0, -6 and
    // -12.
    for (double v = mMaxLevel - mMajorStep; v >= mMinLevel + mMajorStep; v -= 1.0) {
      if (static_cast<int>(v) % major == 0) line(v, mFrameColor, true, true);
    }
    // The ends get a line and a label even when they are no multiple of the major step.
    line(mMaxLevel, mFrameColor, true, true);
    line(mMinLevel, mFrameColor, true, true);
    // Drawn last so that the zero line lies over a minor or major line at the same level.
    if (mMinLevel <= 0.0 && 0.0 <= mMaxLevel) line(0.0, mGridColor, false, true);
  } else if (hasGrid && mScaleLabelMode >= 1 && mScaleLabelMode <= 3) {
    for (double v : kLabelTables[mScaleLabelMode - 1]) {
      // A table level outside the scale has to be skipped here, since pixelIn would clamp it and
      // pile its label onto the edge.
      if (mMinLevel <= v && v <= mMaxLevel) line(v, mGridColor, false, true);
    }
  }
  // The unit text sits half a label size below the label column and is drawn even when the scale
  // has no grid.
  IRECT unit(mLabelRect.left - 2, mLabelRect.bottom + ls / 2, mLabelRect.right - 2,
             mLabelRect.bottom + ls / 2 + ls + ls / 2);
  if (!mUnitText.empty()) g->DrawTextBlock(&mLabelText, mUnitText.c_str(), &unit);
  return true;
}

// Counts the shown records into level bins, then traces the bins as one smooth curve into both
// cairo contexts. The paths are left unpainted; FinishDistribution closes, colours and paints
// them, so it has to follow with the same contexts.
void IGraphControl::DrawDistribution(const GraphViewWindow& w, cairo_t* outline, cairo_t* area) {
  // The configured bin count is held to the vector's real size, so that an index below n is also
  // within mDistBins.
  const int n = std::min(mDistBinCount, static_cast<int>(mDistBins.size()));
  std::fill(mDistBins.begin(), mDistBins.end(), 0);
  int maxCount = 0;
  auto count = [&](double v) {
    if (!std::isfinite(v) || !(mRange > 0.0)) return;
    // Adding a half before the floor picks the nearest bin: with a minimum of -60, a range of 60
    // and 60 bins, -59.6 gives 0.9 and bin 0, while -59.5 gives bin 1.
    const double b = std::floor((v - mMinLevel) / mRange * n + 0.5);
    // Tested while still a double, before the cast, as a huge value would not fit the index type.
    // Levels outside the bins are dropped, not added to the end bins.
    if (b < 0.0 || b >= n) return;
    int& bin = mDistBins[static_cast<std::size_t>(b)];
    ++bin;
    maxCount = std::max(maxCount, bin);
  };
  // The window's indices must lie within the kept history, because the record pointer is
  // dereferenced without a test.
  for (int i = w.start; i < w.end; i += w.step) {
    const HistoryRecord& r = *Rec(i);
    switch (mDistributionMode) {
      case 1: count(r.integrated - mRefOffset); break;
      case 2: count(r.shortTerm - mRefOffset); break;
      case 3: count(r.momentary - mRefOffset); break;
      // Modes 4 to 6 count two levels for each record, the lower and the upper edge of its band.
      case 4:
        count(r.rangeLow - mRefOffset);
        count(r.rangeHigh - mRefOffset);
        break;
      case 5:
      case 6: {
        const double ratio = mDistributionMode == 5 ? r.plr : r.psr;
        // A negative or NaN ratio becomes 0, and both counts then fall on the middle level. A
        // ratio of 12 around a middle of -20 counts -26 and -14.
        const double u = ratio > 0.0 ? ratio : 0.0;
        count(mMidLevel - u / 2);
        count(mMidLevel + u / 2);
        break;
      }
      default: break;
    }
  }
  // The bins are already filled at this point, so they match the window even when there is no
  // context to draw into.
  if (!outline || !area) return;
  // Relative to the strip's corner; the bars grow leftward from its right edge.
  const int ox = mDistRect.left, oy = mDistRect.top;
  const double l = mDistInnerRect.left - ox, t = mDistInnerRect.top - oy;
  const double r = mDistInnerRect.right - ox, b = mDistInnerRect.bottom - oy;
  // The fullest bin reaches the inner area's left edge and the others scale to it: a count of 2
  // against a maximum of 8 in an area 40 wide lies 10 pixels left of the right edge. With nothing
  // counted, all points lie on the right edge.
  auto point = [&](int k, double* x, double* y) {
    const int c = mDistBins[static_cast<std::size_t>(std::clamp(k, 0, std::max(n - 1, 0)))];
    *x = r - (maxCount > 0 ? static_cast<int>(static_cast<double>(c) / maxCount * (r - l)) : 0);
    *y = b - static_cast<int>((b - t) * Clamp01(mRange > 0.0 ? k / mRange : 0.0));
  };
  for (cairo_t* cr : {outline, area}) {
    // On an empty path cairo treats this line_to as a move_to, so the outline starts at the lower
    // right corner.
    cairo_line_to(cr, r, b);
    for (int k = 0; k + 1 < n; ++k) {
      double x0, y0, x1, y1, x2, y2, x3, y3;
      // The curve needs a neighbour on either side of the segment; at the first and last bins the
      // end point stands in for the missing one.
      point(k == 0 ? k : k - 1, &x0, &y0);
      point(k, &x1, &y1);
      point(k + 1, &x2, &y2);
      point(k + 1 == n - 1 ? k + 1 : k + 2, &x3, &y3);
      // The control points lie an eighth of the way along the chord between each point's two
      // neighbours. Adjoining segments use the same chord at their shared point, so they meet
      // there without a corner.
      cairo_curve_to(cr, x1 + (x2 - x0) / 8.0, y1 + (y2 - y0) / 8.0, x2 - (x3 - x1) / 8.0,
                     y2 - (y3 - y1) / 8.0, x2, y2);
    }
    cairo_line_to(cr, r, t);
  }
}

// Needs the paths DrawDistribution left in these contexts. Only the area path is closed, so the
// outline gets no stroke along the right edge.
void IGraphControl::FinishDistribution(cairo_t* outline, cairo_t* area) {
  if (!outline || !area) return;
  const int H = mPlotRect.H();
  cairo_close_path(area);
  if (mDistributionMode >= 4) {
    for (cairo_t* cr : {area, outline}) {
      // The fill takes the range colour's alpha less 128 and the outline 96 more than the fill: an
      // alpha of 200 gives 72 and 168. An alpha of 100 would give a fill of -28, which the clamp
      // turns into 0.
      const int alpha = mColors.mRange.A - 128 + (cr == outline ? 96 : 0);
      const double a = std::clamp(alpha, 0, 255) / 255.0;
      cairo_pattern_t* p = cairo_pattern_create_linear(0, H, 0, 0);
      // Both stops carry the same colour, so the gradient paints one flat colour.
      for (double offset : {0.0, 1.0})
        cairo_pattern_add_color_stop_rgba(p, offset, mColors.mRange.R / 255.0,
                                          mColors.mRange.G / 255.0, mColors.mRange.B / 255.0, a);
      cairo_set_source(cr, p);
      // The context holds its own reference to its source, so this drops only the one made here.
      cairo_pattern_destroy(p);
    }
  } else {
    for (cairo_t* cr : {area, outline}) {
      cairo_pattern_t* p =
          kvgraph::ZonePattern(H, mZoneColors, mSplitPos, cr == outline ? 96 : 0);
      cairo_set_source(cr, p);
      cairo_pattern_destroy(p);
    }
  }
  // Fill and stroke use the sources set above and also clear the paths, so nothing is left for a
  // second call to paint.
  cairo_fill(area);
  cairo_stroke(outline);
}

// Draws from the pointer position held in mFrame and the window passed in. The pointer's height
// only places the box; it has no part in choosing the record.
void IGraphControl::DrawReadoutBox(IGraphics* g, const GraphViewWindow& w) {
  const int L = mPlotRect.left, T = mPlotRect.top, R = mPlotRect.right, B = mPlotRect.bottom;
  const int mx = mFrame.mouseX, my = mFrame.mouseY;
  // The strict bounds also make sure that R - L, the divisor below, is positive.
  if (!(L < mx && mx < R) || !(w.start < w.end)) return;
  const int64_t cursor =
      w.tNewest - static_cast<int64_t>(w.span * (static_cast<double>(R - mx) / (R - L)));
  int idx = -1;
  // Only every step-th record is looked at, but the one printed is idx - 1: with a step of 4 and a
  // hit at 12, record 11 is shown.
  for (int i = w.start; i < w.end; i += w.step) {
    if (Sum(i).time > cursor) {
      idx = i;
      break;
    }
  }
  if (idx <= 0) return;
  const IRECT cursorLine(std::min(mx, R), T, std::min(mx, R) + 1, B);
  g->FillRectArea(&mGridColor, &cursorLine, &mBlend);

  const int rs = mReadoutSizeScaled;
  // Eight text rows and a half-row margin above and below make nine rows. For a text size of 12
  // the box is 102 by 108, and q = 51 centres it on the pointer.
  const int bw = (17 * rs) / 2, bh = 9 * rs, q = (17 * rs) / 4;
  int left = mx - q, right = mx + q;
  if (right > R) {
    right = R;
    left = R - bw;
  }
  if (left < L) {
    left = L;
    right = L + bw;
  }
  // The box stands above the pointer, its lower edge at the pointer's y, until the tests below
  // push it back into the plot.
  int top = my - 2 * ((9 * rs) / 2), bottom = my;
  if (top < T) {
    top = T;
    bottom = T + bh;
  }
  // Tested after the top, so a plot lower than the box keeps the bottom edge and lets the top run
  // over.
  if (bottom > B) {
    bottom = B;
    top = B - bh;
  }
  const IRECT box(left, top, right, bottom);
  const IColor shade(128, 0, 0, 0);
  g->FillRoundRect(&shade, &box, &mBlend, rs / 6, true);
  g->DrawRoundRect(&mGridColor, &box, &mBlend, rs / 6, true);

  const HistoryRecord& r = *Rec(idx - 1);
  // Matched by index, not by time. Null selects the branch with single values.
  const HistoryRecord* m = Mem(idx - 1);
  const char* suffix = r.gateMode == 3 ? "D" : "";
  const double off = mRefOffset;
  // Zeroed so that a line no branch writes stays an empty string, which the drawing loop tests
  // for.
  char lines[8][96] = {};
  std::snprintf(lines[0], sizeof lines[0], "Time: %02d:%02d:%02d.%01d", r.timerHours,
                r.timerMinutes, r.timerSeconds, r.timerTenths);
  const double plr = std::max(r.plr, 0.0), psr = std::max(r.psr, 0.0);
  // A range of -144 or below is printed as a dash in place of a number.
  const bool noRange = r.range <= -144.0;
  if (m) {
    std::snprintf(lines[1], sizeof lines[1], "IL%s: %.01lf/%.01lf", suffix, r.integrated - off,
                  m->integrated - off);
    std::snprintf(lines[2], sizeof lines[2], "SL: %.01lf/%.01lf", r.shortTerm - off,
                  m->shortTerm - off);
    std::snprintf(lines[3], sizeof lines[3], "ML: %.01lf/%.01lf", r.momentary - off,
                  m->momentary - off);
    if (noRange)
      std::snprintf(lines[4], sizeof lines[4], "LRA:%s -/-", suffix);
    else
      std::snprintf(lines[4], sizeof lines[4], "LRA%s: %.01lf/%.01lf", suffix, r.range, m->range);
    std::snprintf(lines[5], sizeof lines[5], "PLR: %.01lf/%.01lf", plr, m->plr);
    std::snprintf(lines[6], sizeof lines[6], "PSR: %.01lf/%.01lf", psr, m->psr);
    if (r.peakMode == 1)
      std::snprintf(lines[7], sizeof lines[7], "TP: %.01lf/%.01lf", r.truePeak, m->truePeak);
    else if (r.peakMode == 0)
      std::snprintf(lines[7], sizeof lines[7], "PK: %.01lf/%.01lf", r.peak, m->peak);
  } else {
    std::snprintf(lines[1], sizeof lines[1], "IL%s: %.01lf", suffix, r.integrated - off);
    std::snprintf(lines[2], sizeof lines[2], "SL: %.01lf", r.shortTerm - off);
    std::snprintf(lines[3], sizeof lines[3], "ML: %.01lf", r.momentary - off);
    if (noRange)
      std::snprintf(lines[4], sizeof lines[4], "LRA%s: -", suffix);
    else
      std::snprintf(lines[4], sizeof lines[4], "LRA%s: %.01lf", suffix, r.range);
    std::snprintf(lines[5], sizeof lines[5], "PLR: %.01lf", plr);
    std::snprintf(lines[6], sizeof lines[6], "PSR: %.01lf", psr);
    if (r.peakMode == 1)
      std::snprintf(lines[7], sizeof lines[7], "TP: %.01lf", r.truePeak);
    else if (r.peakMode == 0)
      std::snprintf(lines[7], sizeof lines[7], "PK: %.01lf", r.peak);
  }
  for (int k = 0; k < 8; ++k) {
    if (!lines[k][0]) continue;
    // Rows are placed by k and not by the lines drawn so far, so a skipped line would leave a gap
    // and not move the others.
    IRECT at(left + rs / 2, top + rs / 2 + k * rs, left + rs / 2 + bw, top + rs / 2 + (k + 1) * rs);
    g->DrawTextBlock(&mReadoutText, lines[k], &at);
  }
}

namespace {

// Copies area's pixels of the back buffer into kept (keep) or back from it.
void CopyPixels(kvimg::Bitmap* b, const IRECT& area, std::vector<uint32_t>& kept, bool keep) {
  const std::size_t w = static_cast<std::size_t>(area.W());
  // On the way back the caller has already matched the kept area, so the size is unchanged and
  // resize leaves the pixels alone.
  kept.resize(w * static_cast<std::size_t>(area.H()));
  // Goes row by row because the kept pixels are packed to the area's width, while the bitmap's
  // rows are longer when the area is narrower than it.
  for (int y = area.top; y < area.bottom; ++y) {
    kvimg::Pixel* row = b->Row(y) + area.left;
    uint32_t* k = kept.data() + static_cast<std::size_t>(y - area.top) * w;
    if (keep)
      std::memcpy(k, row, w * sizeof(uint32_t));
    else
      std::memcpy(row, k, w * sizeof(uint32_t));
  }
}

bool SamePixels(const kvimg::Bitmap* b, const IRECT& area, const std::vector<uint32_t>& kept) {
  const std::size_t w = static_cast<std::size_t>(area.W());
  // The size is compared first, so that memcmp never reads past the end of kept.
  if (kept.size() != w * static_cast<std::size_t>(area.H())) return false;
  for (int y = area.top; y < area.bottom; ++y) {
    if (std::memcmp(b->Row(y) + area.left,
                    kept.data() + static_cast<std::size_t>(y - area.top) * w,
                    w * sizeof(uint32_t)) != 0)
      return false;
  }
  return true;
}

// The overview's column of time t, the history's span t0 .. t0 + total across oL .. oR; far
// outside the strip for a time whose column no int holds.
int OverviewX(int64_t t, int64_t t0, double total, int oL, int oR) {
  // The caller must rule out a total of 0. For a strip from 10 to 210 and a total of 1000, a time
  // 250 after t0 gives column 60.
  const double q = (static_cast<double>(t - t0)) / total;
  const double dx = (oR - oL) * q;
  // Written as a negation so that NaN also leaves here and never reaches the cast to int.
  if (!(dx > -1e8)) return oL - 100000;
  if (!(dx < 1e8)) return oR + 100000;
  return oL + static_cast<int>(dx);
}

bool Contains(const IRECT& outer, const IRECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

// Puts the strip's kept pixels back or draws it anew, then draws the window box on top. The box is
// never part of the kept pixels, so moving the window alone does not force a redraw.
void IGraphControl::DrawOverview(IGraphics* g, const GraphViewWindow& w) {
  const int oL = mOverviewRect.left, oT = mOverviewRect.top;
  const int oR = mOverviewRect.right, oB = mOverviewRect.bottom;
  const int count = mFrame.history.Count();
  // At scroll 0 the records stop at the frozen end, so those arriving later do not change the
  // strip.
  int N = mFrame.scroll != 0 ? count : std::min(mFrame.frozenEnd, count);
  // Cut down to whole steps: 103 records at a step of 4 give 100.
  N -= N % w.step;
  const int mark = std::max(static_cast<int>(mLabelSizeScaled / 10.0), 1);
  // What the strip may touch: its rectangle, and the ticks and markers of its last column,
  // which reach mark pixels right of it.
  const IRECT area(oL, oT, oR + mark + 1, oB);
  kvimg::Bitmap* b = g->GetDrawBitmap();
  // The strip must lie wholly inside both the clip and the bitmap: a clipped drawing would be kept
  // with parts missing, and the copying addresses the bitmap's rows directly.
  const bool keepable = b && !area.Empty() && Contains(g->mDrawRECT, area) &&
                        Contains(IRECT(0, 0, b->Width(), b->Height()), area);
  // These values decide whether the kept pixels are reused, so anything new that DrawOverviewStrip
  // draws from has to be added here too.
  OverviewInputs in;
  in.n = N;
  in.step = w.step;
  in.mark = mark;
  in.plotLeft = mPlotRect.left;
  in.historyRevision = mFrame.historyRevision;
  in.generation = mSettingsGeneration;
  in.strip = mOverviewRect;
  in.shown = {mShowAlertRange, mShowAlertLM, mShowAlertPeak, mShowPLR, mShowPSR, mShowSL, mShowML};
  in.levels = {mRefOffset, mMidLevel, mPLRMinLevel, mPSRMinLevel, mMinLevel, mRange};
  in.colors = mColors;
  in.frame = mFrameColor;
  in.blendMethod = mBlend.mMethod;
  in.blendWeight = mBlend.mWeight;
  KeptOverview& k = mKeptOverview;
  // The strip draws within area alone, so that what it drew can be kept whole (records out of
  // time order would reach far outside it).
  const IRECT clip = g->mDrawRECT;
  g->mDrawRECT = clip.Intersect(area);
  // The pixels beneath are compared as well, since blended drawing gives another result over
  // another background. This costliest test comes last.
  if (keepable && k.kept && k.area == area && k.inputs == in && SamePixels(b, area, k.under)) {
    CopyPixels(b, area, k.drawn, false);
  } else {
    // The order matters: the pixels beneath must be saved before the strip is drawn over them, and
    // the picture counts as kept only once all its parts are stored.
    k.kept = false;
    if (keepable) CopyPixels(b, area, k.under, true);
    DrawOverviewStrip(g, w, N);
    if (keepable) {
      CopyPixels(b, area, k.drawn, true);
      k.area = area;
      k.inputs = in;
      k.kept = true;
    }
  }
  // Restored before the early return below, so that later drawing is not confined to the strip.
  g->mDrawRECT = clip;
  if (N <= 0 || count == 0) return;
  const int64_t t0 = Sum(0).time;
  const double total = static_cast<double>(Sum(N - 1).time - t0);
  auto xo = [&](int64_t t) { return OverviewX(t, t0, total, oL, oR); };
  // The window box: the records the plot shows.
  int x1 = oL, x2 = oR;
  // With all the time in one instant there is nothing to divide by, and the box covers the whole
  // strip.
  if (total != 0.0) {
    // N may have been cut below the window's start, so the index is held to the last record
    // counted.
    const int xs = xo(Sum(std::min(w.start, N - 1)).time);
    x1 = xs < oL ? oL : std::min(xs, oR);
    // At scroll 1 the box keeps the strip's right edge, whatever the last shown record's time.
    if (mFrame.scroll != 1) {
      x2 = w.end >= 1 ? std::clamp(xo(Sum(w.end - 1).time), oL, oR) : oR;
    }
  }
  const IRECT box(x1, std::min(oT, oB), x2, std::max(oT, oB));
  IColor fill = mGridColor;
  fill.A = 64;
  g->FillRectArea(&fill, &box, &mBlend);
  g->DrawRect(&mGridColor, &box, &mBlend);
}

void IGraphControl::DrawOverviewStrip(IGraphics* g, const GraphViewWindow& w, int N) {
  // Drawn before the record test, so an empty history still shows its frame.
  g->DrawRect(&mFrameColor, &mOverviewRect, &mBlend);
  const int oL = mOverviewRect.left, oT = mOverviewRect.top;
  const int oR = mOverviewRect.right, oB = mOverviewRect.bottom;
  const int count = mFrame.history.Count();
  if (N <= 0 || count == 0) return;
  const int64_t t0 = Sum(0).time;
  const double total = static_cast<double>(Sum(N - 1).time - t0);
  auto xo = [&](int64_t t) { return OverviewX(t, t0, total, oL, oR); };
  const int mark = std::max(static_cast<int>(mLabelSizeScaled / 10.0), 1);
  if (total != 0.0) {
    // One walk over the summaries gathers the flags of each strip column; the columns are
    // then drawn pass by pass (markers, then after the bands the ticks of range, LM and peak
    // alerts), which gives the pixels of drawing record by record, since records with one
    // column draw the same rectangle.
    using B = RecordSummary;
    // Both edges are valid columns, as OverviewX can return oL and oR: a strip from 10 to 210 has
    // 201.
    const int columns = oR - oL + 1;
    mOverviewColumns.assign(static_cast<std::size_t>(std::max(columns, 0)), 0);
    constexpr uint16_t kDrawn = B::kMarked | B::kRangeAlert | B::kLMLow | B::kLMHigh;
    auto gather = [&](uint16_t summaryBits, int x) {
      uint16_t bits = summaryBits & kDrawn;
      // kTruePeakMax is not in kDrawn, so the record's own flag of that name is masked out and the
      // bit is free to carry kOwnPeakAlert to the peak pass.
      if (summaryBits & B::kOwnPeakAlert) bits |= B::kTruePeakMax;
      if (!bits || x < oL || x > oR) return;
      mOverviewColumns[static_cast<std::size_t>(x - oL)] |= bits;
    };
    for (int i = 0; i < N; ++i) {
      // A whole block without flags adds nothing; one within a single column adds its flags
      // there at once.
      int size = 1;
      if (const SummaryBlock* b = WholeBlockAt(i, 0, N, &size)) {
        const bool quiet = !(b->anyBits & (kDrawn | B::kOwnPeakAlert));
        if (quiet || xo(b->minTime) == xo(b->maxTime)) {
          if (!quiet) gather(b->anyBits, xo(b->minTime));
          // The loop's own increment adds the last one: a block of 64 at 128 sets i to 191, and
          // the walk goes on at 192.
          i += size - 1;
          continue;
        }
      }
      const RecordSummary& r = Sum(i);
      if (r.bits & (kDrawn | B::kOwnPeakAlert)) gather(r.bits, xo(r.time));
    }
    struct Pass {
      bool on;
      uint16_t bit;
      const IColor* colour;
      bool full;  // a marker spans the strip, a tick its top
    };
    // The order is the painting order: entry 0 is drawn before the bands and the rest after them,
    // and where ticks share a column the later entry lies on top.
    const Pass passes[] = {
        {true, B::kMarked, &mColors.mMarker, true},
        {mShowAlertRange != 0, B::kRangeAlert, &mColors.mAlertHigh, false},
        {mShowAlertLM != 0, B::kLMLow, &mColors.mAlertLow, false},
        {mShowAlertLM != 0, B::kLMHigh, &mColors.mAlertHigh, false},
        {mShowAlertPeak != 0, B::kTruePeakMax, &mColors.mAlertHigh, false},
    };
    auto drawPass = [&](const Pass& p) {
      if (!p.on) return;
      for (int c = 0; c < columns; ++c) {
        if (!(mOverviewColumns[static_cast<std::size_t>(c)] & p.bit)) continue;
        const int x = oL + c;
        const IRECT r = p.full ? IRECT(x, oT + 1, x + mark, oB - 1)
                               : IRECT(x, oT + 1, x + mark, oT + 1 + 2 * mark);
        g->FillRectArea(p.colour, &r, &mBlend);
      }
    };
    auto stripY = [&](double level) {
      const int y = oB - static_cast<int>((oB - oT) * Clamp01(PositionOf(level)));
      return std::clamp(y, oT, oB);
    };
    auto ratioBands = [&](bool plr) {
      // Records are taken in pairs one step apart, and the bound keeps the second of each pair
      // below N.
      for (int i = 0; i < N - w.step; i += w.step) {
        const HistoryRecord& a = *Rec(i);
        const HistoryRecord& b = *Rec(i + w.step);
        const double ra = plr ? a.plr : a.psr, rb = plr ? b.plr : b.psr;
        if (!std::isfinite(ra) || !std::isfinite(rb)) continue;
        const int xa = xo(Sum(i).time), xb = xo(Sum(i + w.step).time);
        // Bands starting left of the plot are not drawn, which is why plotLeft is among the inputs
        // compared for reuse.
        if (xa < mPlotRect.left) continue;
        const double ua = std::max(ra, 0.0);
        // The colour follows the larger ratio of the pair, while the band's height comes from the
        // first record alone.
        IColor c = kvgraph::RatioColour(std::max(ua, std::max(rb, 0.0)),
                                        plr ? mPLRMinLevel : mPSRMinLevel, mColors.mRatioLow,
                                        mColors.mRatioHigh);
        c.A /= 2;
        // The higher level has the smaller y and so gives the top: a ratio of 12 around -20 spans
        // from -14 down to -26.
        const IRECT band(xa, stripY(mMidLevel + ua / 2), xb, stripY(mMidLevel - ua / 2));
        // An empty band (both ends on one column) paints nothing.
        if (band.W() <= 0 || band.H() <= 0) continue;
        g->FillRectArea(&c, &band, &mBlend);
      }
    };
    // Markers first, then the translucent PLR and PSR bands, then the alert ticks over them,
    // so that a band never tints a tick.
    drawPass(passes[0]);
    if (mShowPLR) ratioBands(true);
    if (mShowPSR) ratioBands(false);
    for (std::size_t i = 1; i < std::size(passes); ++i) drawPass(passes[i]);
    // The curve shows momentary values only when SL is hidden and ML is exactly 1; otherwise it
    // shows short-term values.
    const bool momentary = mShowSL == 0 && mShowML == 1;
    // No clamped column equals INT32_MIN, so the first line is never taken for a repeat.
    int lastLine[4] = {INT32_MIN, 0, 0, 0};
    for (int i = 0; i < N - w.step; i += w.step) {
      const HistoryRecord& a = *Rec(i);
      const HistoryRecord& b = *Rec(i + w.step);
      const double va = (momentary ? a.momentary : a.shortTerm) - mRefOffset;
      const double vb = (momentary ? b.momentary : b.shortTerm) - mRefOffset;
      // A value that is not finite breaks the curve: neither of the two lines that would touch it
      // is drawn.
      if (!std::isfinite(va) || !std::isfinite(vb)) continue;
      // Held one pixel inside the frame so that the curve does not paint over it, which needs a
      // strip at least two pixels wide and high for the clamp bounds to be in order.
      const int xa = std::clamp(xo(Sum(i).time), oL + 1, oR - 1);
      const int xb = std::clamp(xo(Sum(i + w.step).time), oL + 1, oR - 1);
      const int ya = std::clamp(stripY(va), oT + 1, oB - 1);
      const int yb = std::clamp(stripY(vb), oT + 1, oB - 1);
      // The very same line as the one before (many records to a column) is drawn once.
      if (xa == lastLine[0] && ya == lastLine[1] && xb == lastLine[2] && yb == lastLine[3])
        continue;
      lastLine[0] = xa;
      lastLine[1] = ya;
      lastLine[2] = xb;
      lastLine[3] = yb;
      g->DrawLineF(&mColors.mMemory, xa, ya, xb, yb, &mBlend, true);
    }
  }
}
