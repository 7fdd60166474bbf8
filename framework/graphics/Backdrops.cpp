/*
 * Copies rectangles of pixels between a draw buffer and one private store per control, and counts
 * what the stores hold against a limit. Make fills a store, Refresh keeps it equal to the buffer,
 * and PutBack and PutBackAround write it out again. Reset must have sized the table and SetLimit
 * must have raised the limit from zero before Make can keep anything. The paint numbers passed in
 * serve only to rank the stores by last use when MakeRoom has to drop some.
 */
#include "framework/graphics/Backdrops.h"

#include <algorithm>
#include <atomic>
#include <cstring>

IRECT Overlap(const IRECT& a, const IRECT& b) {
  const IRECT r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
  // Rectangles that merely touch give no area: 0 to 10 and 10 to 20 meet with left 10 and right
  // 10, so the width is 0 and the result is empty.
  return r.W() > 0 && r.H() > 0 ? r : IRECT();
}

bool Covers(const IRECT& outer, const IRECT& inner) {
  return inner.Empty() || (inner.left >= outer.left && inner.top >= outer.top &&
                           inner.right <= outer.right && inner.bottom <= outer.bottom);
}

namespace {
IRECT BufferRect(const kvimg::Bitmap& b) { return IRECT(0, 0, b.Width(), b.Height()); }
// Rows at least this wide are compared and copied by the library's block routines.
constexpr int kWideRow = 32;
// One count for every backdrop table of the process (editors may draw on threads of their own).
std::atomic<std::uint64_t> gSerials{0};
// fetch_add returns the old count, so the first serial is 1 and 0 stays free to mean that no
// backdrop is kept. Relaxed order is enough because only uniqueness matters; no other data is
// published through the count.
std::uint64_t NextSerial() { return gSerials.fetch_add(1, std::memory_order_relaxed) + 1; }
}  // namespace

void Backdrops::Reset(std::size_t nControls) {
  // Cleared before resizing, since resize alone would leave the old list's backdrops under the
  // indices of new controls.
  mKept.clear();
  mKept.resize(nControls);
  mPixels = 0;
}

IRECT Backdrops::Area(std::size_t index) const {
  return index < mKept.size() && mKept[index] ? mKept[index]->area : IRECT();
}

std::uint64_t Backdrops::Serial(std::size_t index) const {
  return index < mKept.size() && mKept[index] ? mKept[index]->serial : 0;
}

void Backdrops::Forget(std::size_t index) {
  if (index >= mKept.size() || !mKept[index]) return;
  mPixels -= mKept[index]->pixels.size();
  mKept[index].reset();
}

// With a limit of 1000, stores of 400 (last use 5) and 500 (last use 9), and 300 wanted, 1200 is
// too much; the 400 goes, and 800 fits. On equal last use the lower index goes first.
bool Backdrops::MakeRoom(std::size_t pixels, std::size_t keep) {
  while (mPixels + pixels > mLimit) {
    std::size_t oldest = mKept.size();
    for (std::size_t i = 0; i < mKept.size(); ++i) {
      // While oldest equals the table size no candidate has been found, which after the scan means
      // nothing is left to drop.
      if (i == keep || !mKept[i]) continue;
      if (oldest == mKept.size() || mKept[i]->lastUse < mKept[oldest]->lastUse) oldest = i;
    }
    if (oldest == mKept.size()) return false;
    Forget(oldest);
  }
  return true;
}

namespace {

// The pixel x along and y rows down from first, in rows span pixels apart.
template <class P>
P* At(P* first, std::size_t span, int x, int y) {
  return first + static_cast<std::size_t>(y) * span + static_cast<std::size_t>(x);
}

// Copies h rows of w pixels, the bitmaps' spans read once.
void CopyRows(kvimg::Pixel* to, std::size_t toSpan, const kvimg::Pixel* from, std::size_t fromSpan,
              int w, int h) {
  for (int y = 0; y < h; ++y)
    std::memcpy(At(to, toSpan, 0, y), At(from, fromSpan, 0, y), sizeof(kvimg::Pixel) * w);
}

}  // namespace

bool Backdrops::Make(std::size_t index, const kvimg::Bitmap& buffer, const IRECT& area,
                     std::uint64_t paint) {
  if (index >= mKept.size()) return false;
  // Dropped first, so the old pixels do not count against the limit and a failed Make leaves no
  // outdated backdrop behind.
  Forget(index);
  if (buffer.IsEmpty() || area.Empty() || !Covers(BufferRect(buffer), area)) return false;
  const std::size_t w = static_cast<std::size_t>(area.W());
  const std::size_t n = w * static_cast<std::size_t>(area.H());
  if (!MakeRoom(n, index)) return false;
  auto kept = std::make_unique<Kept>();
  kept->area = area;
  // The store is packed: its rows are exactly the area's width apart, while the buffer's rows are
  // RowSpan apart. Every copy therefore carries two spans.
  kept->pixels.resize(n);
  const std::size_t span = static_cast<std::size_t>(buffer.RowSpan());
  CopyRows(kept->pixels.data(), w, At(buffer.Bits(), span, area.left, area.top), span, area.W(),
           area.H());
  kept->serial = NextSerial();
  kept->lastUse = paint;
  mPixels += n;
  mKept[index] = std::move(kept);
  return true;
}

void Backdrops::Refresh(std::size_t index, const kvimg::Bitmap& buffer, const IRECT& r) {
  if (index >= mKept.size() || !mKept[index] || buffer.IsEmpty()) return;
  Kept& k = *mKept[index];
  // Clipped to the kept area and to the buffer, so the pointers below stay inside both. lastUse is
  // left alone: bringing a backdrop up to date does not protect it from being dropped.
  const IRECT part = Overlap(Overlap(k.area, r), BufferRect(buffer));
  if (part.Empty()) return;
  const std::size_t keptSpan = static_cast<std::size_t>(k.area.W());
  const std::size_t shownSpan = static_cast<std::size_t>(buffer.RowSpan());
  // The store's origin is the area's corner. With an area starting at x 100 and a part at x 120,
  // the kept column is 20 and the buffer column 120.
  kvimg::Pixel* kept = At(k.pixels.data(), keptSpan, part.left - k.area.left, part.top - k.area.top);
  const kvimg::Pixel* shown = At(buffer.Bits(), shownSpan, part.left, part.top);
  const int w = part.W();
  const std::size_t bytes = sizeof(kvimg::Pixel) * static_cast<std::size_t>(w);
  bool changed = false;
  for (int y = 0; y < part.H(); ++y, kept += keptSpan, shown += shownSpan) {
    if (w >= kWideRow) {
      if (std::memcmp(kept, shown, bytes) == 0) continue;
      std::memcpy(kept, shown, bytes);
      changed = true;
      continue;
    }
    // A narrow strip (where a neighbour's text reaches over): pixel by pixel, no calls.
    for (int x = 0; x < w; ++x) {
      changed |= kept[x] != shown[x];
      kept[x] = shown[x];
    }
  }
  // One new serial covers the whole call, and an identical redraw keeps the old one, so pictures a
  // control made over this backdrop remain usable.
  if (changed) k.serial = NextSerial();
}

void Backdrops::Use(std::size_t index, std::uint64_t paint) {
  if (index < mKept.size() && mKept[index]) mKept[index]->lastUse = paint;
}

void Backdrops::PutBack(std::size_t index, kvimg::Bitmap* buffer, const IRECT& r,
                        std::uint64_t paint) {
  if (index >= mKept.size() || !mKept[index] || !buffer || buffer->IsEmpty()) return;
  Kept& k = *mKept[index];
  // Set before clipping, so a call that ends up copying nothing still counts as a use.
  k.lastUse = paint;
  const IRECT part = Overlap(Overlap(k.area, r), BufferRect(*buffer));
  if (part.Empty()) return;
  const std::size_t keptSpan = static_cast<std::size_t>(k.area.W());
  const std::size_t shownSpan = static_cast<std::size_t>(buffer->RowSpan());
  CopyRows(At(buffer->Bits(), shownSpan, part.left, part.top), shownSpan,
           At(k.pixels.data(), keptSpan, part.left - k.area.left, part.top - k.area.top), keptSpan,
           part.W(), part.H());
}

void Backdrops::PutBackAround(std::size_t index, kvimg::Bitmap* buffer, const IRECT& r,
                              const IRECT& hole, std::uint64_t paint) {
  const IRECT h = Overlap(hole, r);
  if (h.Empty()) {
    PutBack(index, buffer, r, paint);
    return;
  }
  // Above and below the hole, then left and right of it in its rows.
  PutBack(index, buffer, IRECT(r.left, r.top, r.right, h.top), paint);
  // For r 0, 0, 100, 50 and a hole 20, 10, 60, 30 the strips are rows 0 to 10 and 30 to 50 at full
  // width, then columns 0 to 20 and 60 to 100 in rows 10 to 30. A hole on an edge of r makes an
  // empty strip, which PutBack skips.
  PutBack(index, buffer, IRECT(r.left, h.bottom, r.right, r.bottom), paint);
  PutBack(index, buffer, IRECT(r.left, h.top, h.left, h.bottom), paint);
  PutBack(index, buffer, IRECT(h.right, h.top, r.right, h.bottom), paint);
}
