#include "controls/graph/GraphInk.h"

#include <algorithm>
#include <cmath>

GraphInk::Rows GraphInk::Rows::Union(const Rows& o) const {
  if (o.Empty()) return *this;
  if (Empty()) return o;
  return Rows{std::min(top, o.top), std::max(bottom, o.bottom)};
}

GraphInk::Rows GraphInk::Rows::Intersect(const Rows& o) const {
  const Rows r{std::max(top, o.top), std::min(bottom, o.bottom)};
  return r.Empty() ? Rows() : r;
}

void GraphInk::Reset(int width) {
  width = std::max(width, 0);
  const std::size_t strips = static_cast<std::size_t>((width + kStripColumns - 1) / kStripColumns);
  if (mWidth != width || mStrips.size() != strips) {
    mWidth = width;
    mStrips.assign(strips, Rows());
    return;
  }
  std::fill(mStrips.begin(), mStrips.end(), Rows());
}

void GraphInk::Fill(Rows rows) {
  if (rows.Empty()) rows = Rows();
  std::fill(mStrips.begin(), mStrips.end(), rows);
}

void GraphInk::AddBox(double x0, double y0, double x1, double y1) {
  if (mStrips.empty()) return;
  // NaN fails every comparison: such a box inks nothing.
  if (!(x0 <= x1) || !(y0 <= y1)) return;
  // A pixel x covers [x, x + 1): the box meets the pixels floor(x0) to floor(x1), of which
  // those of the picture count.
  const double last = static_cast<double>(mWidth - 1);
  const double first = std::floor(std::max(x0, 0.0)), end = std::floor(std::min(x1, last));
  if (first > end) return;
  const double top = std::floor(y0), bottom = std::floor(y1) + 1.0;
  // Rows far outside any picture are cut to a range an int holds.
  const Rows rows{static_cast<int>(std::clamp(top, -1e9, 1e9)),
                  static_cast<int>(std::clamp(bottom, -1e9, 1e9))};
  for (int s = static_cast<int>(first) / kStripColumns; s <= static_cast<int>(end) / kStripColumns;
       ++s) {
    Rows& r = mStrips[static_cast<std::size_t>(s)];
    r = r.Union(rows);
  }
}

void GraphInk::Add(const GraphInk& o) {
  const std::size_t n = std::min(mStrips.size(), o.mStrips.size());
  for (std::size_t s = 0; s < n; ++s) mStrips[s] = mStrips[s].Union(o.mStrips[s]);
}

void GraphInk::Cut(Rows within) {
  for (Rows& r : mStrips) r = r.Intersect(within);
}

int GraphInk::Right(int s) const { return std::min(mWidth, (s + 1) * kStripColumns); }

GraphInk::Rows GraphInk::All() const {
  Rows all;
  for (const Rows& r : mStrips) all = all.Union(r);
  return all;
}
