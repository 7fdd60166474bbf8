#include "controls/kit/ShadowBlur.h"

#include <cmath>
#include <cstdint>

#include "controls/kit/StyleSet.h"

namespace {

constexpr int kTaps = 17;
constexpr int kHalf = 8;

// Gaussian weights exp(-i^2 / 30) x 80 for i = -8 .. 8, as bytes; they sum to 748.
struct BlurWeights {
  unsigned char w[kTaps];
  unsigned sum = 0;
  BlurWeights() {
    for (int i = -kHalf; i <= kHalf; ++i) {
      w[i + kHalf] = static_cast<unsigned char>(static_cast<int>(std::exp(i * i / -30.0) * 80.0));
      sum += w[i + kHalf];
    }
  }
};

const BlurWeights& Weights() {
  static const BlurWeights weights;
  return weights;
}

// One output word: the weighted sum of the words at taps(i) for i = -8 .. 8 that lie inside
// 0 .. count - 1, byte by byte, divided by the full weight sum.
template <class Tap>
std::uint32_t Convolve(int at, int count, Tap tap) {
  const BlurWeights& bw = Weights();
  unsigned acc[4] = {0, 0, 0, 0};
  for (int i = -kHalf; i <= kHalf; ++i) {
    const int p = at + i;
    if (p < 0 || p >= count) continue;
    const std::uint32_t v = tap(p);
    const unsigned weight = bw.w[i + kHalf];
    for (int b = 0; b < 4; ++b) acc[b] += ((v >> (8 * b)) & 0xFFu) * weight;
  }
  std::uint32_t out = 0;
  for (int b = 0; b < 4; ++b) out |= (acc[b] / bw.sum) << (8 * b);
  return out;
}

}  // namespace

void BlurSurfaceEdges(const IShapeStyle* style, cairo_surface_t* surface, int band) {
  if (!style || !style->mShadowBlur || !surface) return;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return;
  int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  switch (cairo_image_surface_get_format(surface)) {
    case CAIRO_FORMAT_ARGB32:
    case CAIRO_FORMAT_RGB24: break;
    case CAIRO_FORMAT_A8:
      width /= 4;  // rows are processed as 32-bit words
      break;
    default: return;
  }
  if (width <= 0 || height <= 0) return;
  cairo_surface_t* temp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(temp) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(temp);
    return;
  }
  cairo_surface_flush(surface);
  cairo_surface_flush(temp);
  unsigned char* src = cairo_image_surface_get_data(surface);
  unsigned char* tmp = cairo_image_surface_get_data(temp);
  const int srcStride = cairo_image_surface_get_stride(surface);
  const int tmpStride = cairo_image_surface_get_stride(temp);
  if (!src || !tmp) {
    cairo_surface_destroy(temp);
    return;
  }
  auto srcRow = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(src + static_cast<long>(y) * srcStride);
  };
  auto tmpRow = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(tmp + static_cast<long>(y) * tmpStride);
  };

  // Across: the columns up to band from either side (band itself included).
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* in = srcRow(y);
    std::uint32_t* out = tmpRow(y);
    for (int x = 0; x < width; ++x) {
      if (x <= band || x >= width - band)
        out[x] = Convolve(x, width, [in](int p) { return in[p]; });
      else
        out[x] = in[x];
    }
  }
  // Down: the rows within band of the top or bottom (band itself excluded).
  for (int y = 0; y < height; ++y) {
    std::uint32_t* out = srcRow(y);
    const bool edge = y < band || y >= height - band;
    for (int x = 0; x < width; ++x) {
      if (edge)
        out[x] = Convolve(y, height, [&tmpRow, x](int p) { return tmpRow(p)[x]; });
      else
        out[x] = tmpRow(y)[x];
    }
  }
  cairo_surface_destroy(temp);
  cairo_surface_mark_dirty(surface);
}
