#include "controls/graph/GraphKeptPixels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void GraphKeptPixels::Keep(const kvimg::Bitmap& b, const IRECT& area) {
  const std::size_t w = static_cast<std::size_t>(area.W());
  mPixels.resize(w * static_cast<std::size_t>(area.H()));
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(mPixels.data() + static_cast<std::size_t>(y - area.top) * w, b.Row(y) + area.left,
                w * sizeof(kvimg::Pixel));
  mArea = area;
  mKept = true;
}

bool GraphKeptPixels::Same(const kvimg::Bitmap& b, const IRECT& area) const {
  if (!mKept || !(area == mArea)) return false;
  const std::size_t w = static_cast<std::size_t>(area.W());
  for (int y = area.top; y < area.bottom; ++y) {
    if (std::memcmp(b.Row(y) + area.left,
                    mPixels.data() + static_cast<std::size_t>(y - area.top) * w,
                    w * sizeof(kvimg::Pixel)) != 0)
      return false;
  }
  return true;
}

namespace {

// The least area, in bytes, put back past the cache: a few megabytes, more than a core's share
// of the cache holds, so that its rows would not stay there anyway.
constexpr std::size_t kStreamedBytes = std::size_t{4} << 20;

// Copies n pixels with the stores streamed past the cache, so that the old pixels are not read
// in first. The caller fences the streamed stores.
void StreamRow(kvimg::Pixel* to, const kvimg::Pixel* from, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i < n && reinterpret_cast<std::uintptr_t>(to + i) % 16 != 0; ++i) to[i] = from[i];
  for (; i + 4 <= n; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
#endif
  for (; i < n; ++i) to[i] = from[i];
}

}  // namespace

void GraphKeptPixels::PutBack(kvimg::Bitmap& b) const {
  if (!mKept) return;
  const std::size_t w = static_cast<std::size_t>(mArea.W());
  const bool streamed =
      w * static_cast<std::size_t>(mArea.H()) * sizeof(kvimg::Pixel) >= kStreamedBytes;
  for (int y = mArea.top; y < mArea.bottom; ++y) {
    kvimg::Pixel* to = b.Row(y) + mArea.left;
    const kvimg::Pixel* from = mPixels.data() + static_cast<std::size_t>(y - mArea.top) * w;
    if (streamed)
      StreamRow(to, from, w);
    else
      std::memcpy(to, from, w * sizeof(kvimg::Pixel));
  }
#if defined(__SSE2__)
  if (streamed) _mm_sfence();  // the streamed pixels are seen before anything drawn over them
#endif
}
