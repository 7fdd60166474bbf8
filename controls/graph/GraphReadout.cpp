/*
 * Turns the pointer's x into a time, looks for the first shown record later than it, and prints
 * the record just before that one in a shaded box by the pointer. Where the memory list has a
 * record at the same index, its values follow after a slash. Nothing is drawn while the pointer is
 * outside the plot's width or no shown record is later than its time.
 */
#include "controls/graph/GraphReadout.h"

#include <algorithm>
#include <cstdio>

#include "framework/graphics/IGraphics.h"

namespace kvgraph {

void DrawReadoutBox(IGraphics* g, const GraphPass& p, const GraphViewWindow& w) {
  const IRECT& plot = p.layout.Plot();
  const GraphRecords& rec = p.records;
  const IColor& gridColour = p.settings.Labels().Grid();
  const int L = plot.left, T = plot.top, R = plot.right, B = plot.bottom;
  const int mx = p.view.MouseX(), my = p.view.MouseY();
  if (!(L < mx && mx < R) || !(w.start < w.end)) return;
  // The inverse of PlotX: with a plot 400 wide and a span of 1000, a pointer 100 pixels left of
  // the right edge gives tNewest - 250.
  const int64_t cursor =
      w.tNewest - static_cast<int64_t>(w.span * (static_cast<double>(R - mx) / (R - L)));
  int idx = -1;
  for (int i = w.start; i < w.end; i += w.step) {
    if (rec.Sum(i).time > cursor) {
      idx = i;
      break;
    }
  }
  // -1 means no shown record is later than the pointer; 0 has no record before it to print.
  if (idx <= 0) return;
  const IRECT cursorLine(std::min(mx, R), T, std::min(mx, R) + 1, B);
  g->FillRectArea(&gridColour, &cursorLine, &p.blend);

  const int rs = p.layout.ReadoutSize();
  const int bw = (17 * rs) / 2, bh = 9 * rs, q = (17 * rs) / 4;
  int left = mx - q, right = mx + q;
  if (right > R) {
    right = R;
    left = R - bw;
  }
  // Tested after the right edge, so in a plot narrower than the box the left edge wins and the box
  // runs over on the right.
  if (left < L) {
    left = L;
    right = L + bw;
  }
  int top = my - 2 * ((9 * rs) / 2), bottom = my;
  if (top < T) {
    top = T;
    bottom = T + bh;
  }
  if (bottom > B) {
    bottom = B;
    top = B - bh;
  }
  const IRECT box(left, top, right, bottom);
  const IColor shade(128, 0, 0, 0);
  g->FillRoundRect(&shade, &box, &p.blend, rs / 6, true);
  g->DrawRoundRect(&gridColour, &box, &p.blend, rs / 6, true);

  const HistoryRecord& r = *rec.Rec(idx - 1);
  const HistoryRecord* m = rec.Mem(idx - 1);
  const char* suffix = r.gateMode == 3 ? "D" : "";
  // Taken from the IL, SL and ML values only; the range, ratio and peak lines print without it.
  const double off = p.settings.Scale().RefOffset();
  char lines[8][96] = {};
  std::snprintf(lines[0], sizeof lines[0], "Time: %02d:%02d:%02d.%01d", r.timerHours,
                r.timerMinutes, r.timerSeconds, r.timerTenths);
  const double plr = std::max(r.plr, 0.0), psr = std::max(r.psr, 0.0);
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
    // A peakMode other than 0 or 1 leaves the last line empty from its initialisation, and it is
    // passed over here.
    if (!lines[k][0]) continue;
    IRECT at(left + rs / 2, top + rs / 2 + k * rs, left + rs / 2 + bw, top + rs / 2 + (k + 1) * rs);
    g->DrawTextBlock(p.layout.ReadoutText(), lines[k], &at);
  }
}

}  // namespace kvgraph
