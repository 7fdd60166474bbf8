// The shadow blur: known answers of its weights on an opaque surface.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>

#include "controls/kit/ShadowBlur.h"
#include "controls/kit/StyleSet.h"

namespace {

struct WhiteSurface {
  explicit WhiteSurface(int w = 40, int h = 40, cairo_format_t format = CAIRO_FORMAT_ARGB32)
      : s(cairo_image_surface_create(format, w, h)) {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
  }
  ~WhiteSurface() { cairo_surface_destroy(s); }
  // One byte of the word at (x, y) (the blue byte of ARGB32).
  int At(int x, int y) const {
    const unsigned char* d = cairo_image_surface_get_data(s);
    const auto* row = reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(s));
    return static_cast<int>(row[x] & 0xFF);
  }
  cairo_surface_t* s;
};

IShapeStyle Blurred(bool on) {
  IShapeStyle style;
  style.mShadowBlur = on;
  return style;
}

}  // namespace

// Weights 9 15 24 34 46 59 70 77 80 77 70 59 46 34 24 15 9, sum 748; taps beyond an edge count 0.
TEST(ShadowBlurTest, AnOpaqueSurfaceFadesTowardsItsEdges) {
  WhiteSurface w;
  const IShapeStyle style = Blurred(true);
  BlurSurfaceEdges(&style, w.s, 100);
  EXPECT_EQ(w.At(20, 20), 255);
  EXPECT_EQ(w.At(0, 20), 141);   // 255 x 414 / 748 across
  EXPECT_EQ(w.At(1, 20), 167);   // 255 x 491 / 748
  EXPECT_EQ(w.At(39, 20), 141);
  EXPECT_EQ(w.At(20, 0), 141);
  EXPECT_EQ(w.At(0, 0), 78);     // 141 x 414 / 748 down
  EXPECT_EQ(w.At(8, 20), 255);   // all taps inside
}

TEST(ShadowBlurTest, TheBandIncludesItsColumnAcrossAndExcludesItsRowDown) {
  WhiteSurface w;
  const IShapeStyle style = Blurred(true);
  BlurSurfaceEdges(&style, w.s, 0);
  EXPECT_EQ(w.At(0, 5), 141);  // x <= 0 is blurred across
  EXPECT_EQ(w.At(1, 5), 255);
  EXPECT_EQ(w.At(5, 0), 255);  // y < 0 is no row: nothing blurred down
}

TEST(ShadowBlurTest, NothingChangesWithoutTheFlagOrForAnotherFormat) {
  WhiteSurface w;
  const IShapeStyle off = Blurred(false);
  BlurSurfaceEdges(&off, w.s, 100);
  EXPECT_EQ(w.At(0, 0), 255);
  WhiteSurface mono(40, 40, CAIRO_FORMAT_A1);
  const IShapeStyle on = Blurred(true);
  BlurSurfaceEdges(&on, mono.s, 100);  // left alone
  BlurSurfaceEdges(&on, nullptr, 100);
  cairo_surface_t* broken = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, 5);
  BlurSurfaceEdges(&on, broken, 100);
  cairo_surface_destroy(broken);
}
