#include "controls/kit/CairoHandOff.h"

#include "framework/graphics/IGraphics.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/CairoPixels.h"

bool BlitCairoSurface(const IShapeStyle* /*style*/, IGraphics* graphics, cairo_surface_t* surface,
                      const IRECT* dest) {
  if (!graphics || !surface || !dest) return true;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return true;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  if (!data || w != dest->W() || h != dest->H() || w <= 0 || h <= 0) return true;
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return true;
  kvimg::ConvertCairoRows(data, w, h, stride);
  kvimg::WrapBitmap wrap(reinterpret_cast<kvimg::Pixel*>(data), w, h, stride / 4);
  IImage image(&wrap);
  IRECT at = *dest;
  // No blend: the imaging layer's copy with the source alpha, which for premultiplied pixels is
  // "over".
  return graphics->DrawBitmap(&image, &at, 1, nullptr);
}
