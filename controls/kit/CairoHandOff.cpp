#include "controls/kit/CairoHandOff.h"

#include <algorithm>
#include <cstddef>

#include "framework/graphics/IGraphics.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/CairoPixels.h"

namespace {
// The surface's pixels when it is a usable ARGB32 image of dest's size (or any size without a
// dest); null otherwise.
unsigned char* SurfacePixels(cairo_surface_t* surface, const IRECT* dest) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return nullptr;
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  if (w <= 0 || h <= 0 || (dest && (w != dest->W() || h != dest->H()))) return nullptr;
  return cairo_image_surface_get_data(surface);
}
}  // namespace

bool ConvertCairoSurface(cairo_surface_t* surface) {
  if (!surface) return false;
  cairo_surface_flush(surface);
  unsigned char* data = SurfacePixels(surface, nullptr);
  if (!data) return false;
  kvimg::ConvertCairoRows(data, cairo_image_surface_get_width(surface),
                          cairo_image_surface_get_height(surface),
                          cairo_image_surface_get_stride(surface));
  return true;
}

bool ConvertCairoRows(cairo_surface_t* surface, int top, int bottom) {
  if (!surface) return false;
  cairo_surface_flush(surface);
  unsigned char* data = SurfacePixels(surface, nullptr);
  if (!data) return false;
  top = std::max(top, 0);
  bottom = std::min(bottom, cairo_image_surface_get_height(surface));
  if (top >= bottom) return true;
  const int stride = cairo_image_surface_get_stride(surface);
  kvimg::ConvertCairoRows(data + static_cast<std::ptrdiff_t>(top) * stride,
                          cairo_image_surface_get_width(surface), bottom - top, stride);
  return true;
}

bool BlitConvertedRows(IGraphics* graphics, cairo_surface_t* surface, const IRECT* dest, int top,
                       int bottom) {
  if (!graphics || !dest) return true;
  unsigned char* data = SurfacePixels(surface, dest);
  if (!data) return true;
  top = std::max(top, 0);
  bottom = std::min(bottom, dest->H());
  if (top >= bottom) return true;
  kvimg::WrapBitmap wrap(reinterpret_cast<kvimg::Pixel*>(data), dest->W(), dest->H(),
                         cairo_image_surface_get_stride(surface) / 4);
  IImage image(&wrap);
  IRECT at(dest->left, dest->top + top, dest->right, dest->top + bottom);
  return graphics->DrawBitmapRegion(&image, &at, 0, top, nullptr);
}

bool BlitConvertedSurface(IGraphics* graphics, cairo_surface_t* surface, const IRECT* dest) {
  if (!graphics || !dest) return true;
  unsigned char* data = SurfacePixels(surface, dest);
  if (!data) return true;
  kvimg::WrapBitmap wrap(reinterpret_cast<kvimg::Pixel*>(data), dest->W(), dest->H(),
                         cairo_image_surface_get_stride(surface) / 4);
  IImage image(&wrap);
  IRECT at = *dest;
  // No blend: the imaging layer's copy with the source alpha, which for premultiplied pixels is
  // "over".
  return graphics->DrawBitmap(&image, &at, 1, nullptr);
}

bool BlitCairoSurface(const IShapeStyle* /*style*/, IGraphics* graphics, cairo_surface_t* surface,
                      const IRECT* dest) {
  if (!graphics || !dest || !SurfacePixels(surface, dest)) return true;
  ConvertCairoSurface(surface);
  return BlitConvertedSurface(graphics, surface, dest);
}
