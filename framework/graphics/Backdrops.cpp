#include "framework/graphics/Backdrops.h"

#include <algorithm>
#include <cstring>

IRECT Overlap(const IRECT& a, const IRECT& b) {
  const IRECT r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
  return r.W() > 0 && r.H() > 0 ? r : IRECT();
}

bool Covers(const IRECT& outer, const IRECT& inner) {
  return inner.Empty() || (inner.left >= outer.left && inner.top >= outer.top &&
                           inner.right <= outer.right && inner.bottom <= outer.bottom);
}

namespace {
IRECT BufferRect(const kvimg::Bitmap& b) { return IRECT(0, 0, b.Width(), b.Height()); }
}  // namespace

void Backdrops::Reset(std::size_t nControls) {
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

bool Backdrops::MakeRoom(std::size_t pixels, std::size_t keep) {
  while (mPixels + pixels > mLimit) {
    std::size_t oldest = mKept.size();
    for (std::size_t i = 0; i < mKept.size(); ++i) {
      if (i == keep || !mKept[i]) continue;
      if (oldest == mKept.size() || mKept[i]->lastUse < mKept[oldest]->lastUse) oldest = i;
    }
    if (oldest == mKept.size()) return false;
    Forget(oldest);
  }
  return true;
}

bool Backdrops::Make(std::size_t index, const kvimg::Bitmap& buffer, const IRECT& area,
                     std::uint64_t paint) {
  if (index >= mKept.size()) return false;
  Forget(index);
  if (buffer.IsEmpty() || area.Empty() || !Covers(BufferRect(buffer), area)) return false;
  const std::size_t w = static_cast<std::size_t>(area.W());
  const std::size_t n = w * static_cast<std::size_t>(area.H());
  if (!MakeRoom(n, index)) return false;
  auto kept = std::make_unique<Kept>();
  kept->area = area;
  kept->pixels.resize(n);
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(kept->pixels.data() + static_cast<std::size_t>(y - area.top) * w,
                buffer.Row(y) + area.left, w * sizeof(kvimg::Pixel));
  kept->serial = ++mSerials;
  kept->lastUse = paint;
  mPixels += n;
  mKept[index] = std::move(kept);
  return true;
}

void Backdrops::Refresh(std::size_t index, const kvimg::Bitmap& buffer, const IRECT& r) {
  if (index >= mKept.size() || !mKept[index] || buffer.IsEmpty()) return;
  Kept& k = *mKept[index];
  const IRECT part = Overlap(Overlap(k.area, r), BufferRect(buffer));
  if (part.Empty()) return;
  const std::size_t span = static_cast<std::size_t>(k.area.W());
  const std::size_t bytes = static_cast<std::size_t>(part.W()) * sizeof(kvimg::Pixel);
  bool changed = false;
  for (int y = part.top; y < part.bottom; ++y) {
    kvimg::Pixel* kept = k.pixels.data() + static_cast<std::size_t>(y - k.area.top) * span +
                         static_cast<std::size_t>(part.left - k.area.left);
    const kvimg::Pixel* shown = buffer.Row(y) + part.left;
    if (std::memcmp(kept, shown, bytes) == 0) continue;
    std::memcpy(kept, shown, bytes);
    changed = true;
  }
  if (changed) k.serial = ++mSerials;
}

void Backdrops::PutBack(std::size_t index, kvimg::Bitmap* buffer, const IRECT& r,
                        std::uint64_t paint) {
  if (index >= mKept.size() || !mKept[index] || !buffer || buffer->IsEmpty()) return;
  Kept& k = *mKept[index];
  k.lastUse = paint;
  const IRECT part = Overlap(Overlap(k.area, r), BufferRect(*buffer));
  const std::size_t span = static_cast<std::size_t>(k.area.W());
  const std::size_t bytes = static_cast<std::size_t>(part.W()) * sizeof(kvimg::Pixel);
  for (int y = part.top; y < part.bottom; ++y)
    std::memcpy(buffer->Row(y) + part.left,
                k.pixels.data() + static_cast<std::size_t>(y - k.area.top) * span +
                    static_cast<std::size_t>(part.left - k.area.left),
                bytes);
}
