// The graph's surfaces of a run of rows: a curve drawn on a surface that holds only its half of
// the plot gives the pixels it gives on a surface of the whole plot, a curve drawn again over
// its cleared ink those of a new surface, and the slot's rows are the plot's.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <random>
#include <vector>

#include "controls/graph/GraphSurfaces.h"

namespace {

struct Case {
  int w, h;
  double width;  // 0: filled down to the bottom
  bool upper;
};

// Steep curves of Bezier segments through random levels (as a loudness curve's), clipped to
// rows [top, bottom) of a w x h picture, stroked or filled with translucent rows of colour.
void DrawCurve(cairo_surface_t* s, const Case& c, int top, int bottom, unsigned seed,
               cairo_surface_t* source, cairo_operator_t op = CAIRO_OPERATOR_OVER) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> level(0, c.h);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (c.width > 0) cairo_set_line_width(cr, c.width);
  cairo_rectangle(cr, 0, top, c.w, bottom - top);
  cairo_clip(cr);
  const int n = 300;
  double x0 = 0, y0 = level(rng);
  cairo_move_to(cr, x0, y0);
  for (int i = 1; i <= n; ++i) {
    const double x = static_cast<double>(i) * c.w / n, y = level(rng);
    cairo_curve_to(cr, x0 + (x - x0) / 8.0, y0, x - (x - x0) / 8.0, y, x, y);
    x0 = x;
    y0 = y;
  }
  cairo_set_operator(cr, op);
  if (c.width > 0) {
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_stroke(cr);
  } else {
    cairo_line_to(cr, c.w, c.h);
    cairo_line_to(cr, 0, c.h);
    cairo_close_path(cr);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(s);
}

cairo_surface_t* RowsOfColour(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  for (int y = 0; y < h; ++y) {
    cairo_set_source_rgba(cr, (y % 7) / 7.0, (y % 13) / 13.0, (y % 5) / 5.0, 0.3 + (y % 9) / 13.0);
    cairo_rectangle(cr, 0, y, w, 1);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  return s;
}

TEST(GraphSurfacesTest, AHalfOnASurfaceOfItsRowsDrawsTheWholePicturesPixels) {
  const Case cases[] = {
      {380, 308, 3.0, false},  {380, 308, 3.0, true},   {380, 308, 0.0, false},
      {380, 308, 1.5, true},   {1140, 924, 9.0, false}, {1140, 924, 0.0, true},
      {1140, 924, 4.5, false}, {761, 497, 6.0, true},   {761, 497, 0.0, false},
  };
  unsigned seed = 7;
  for (const Case& c : cases) {
    const int top = c.upper ? 0 : c.h / 2, bottom = c.upper ? c.h / 2 : c.h;
    cairo_surface_t* source = RowsOfColour(c.w, c.h);
    for (int k = 0; k < 4; ++k, ++seed) {
      GraphSurfaces surfaces;
      cairo_surface_t* whole = surfaces.Sized(GraphSurfaces::kMainStroke, c.w, c.h);
      cairo_surface_t* half = surfaces.Sized(GraphSurfaces::kMainStrokeLow, c.w, bottom - top, top);
      ASSERT_TRUE(whole && half);
      DrawCurve(whole, c, top, bottom, seed, source);
      DrawCurve(half, c, top, bottom, seed, source);
      int differ = 0;
      for (int y = top; y < bottom; ++y)
        differ += std::memcmp(surfaces.RowPixels(GraphSurfaces::kMainStroke, y),
                              surfaces.RowPixels(GraphSurfaces::kMainStrokeLow, y),
                              static_cast<std::size_t>(c.w) * 4) != 0;
      EXPECT_EQ(differ, 0) << c.w << " x " << c.h << ", width " << c.width << ", "
                           << (c.upper ? "upper" : "lower") << " half, seed " << seed;
    }
    cairo_surface_destroy(source);
  }
}

TEST(GraphSurfacesTest, ALayerDrawnAgainWithSourceOverItsClearedInkGivesANewSurfacesPixels) {
  // A curve layer's surface is made transparent where it inked, behind cairo's back, and the
  // layer is drawn again in one stroke or fill with "source": the pixels of "over" on a new
  // surface, which cairo knows to be clear. "Over" on the cleared surface rounds otherwise.
  const Case cases[] = {{380, 308, 3.0, true},
                        {380, 308, 0.0, false},
                        {1140, 924, 9.0, false},
                        {761, 497, 0.0, true}};
  unsigned seed = 41;
  for (const Case& c : cases) {
    const int top = c.upper ? 0 : c.h / 2, bottom = c.upper ? c.h / 2 : c.h;
    cairo_surface_t* source = RowsOfColour(c.w, c.h);
    GraphSurfaces again;
    const auto slot = GraphSurfaces::kMainArea;
    cairo_surface_t* kept = again.Sized(slot, c.w, bottom - top, top);
    ASSERT_TRUE(kept);
    int differOver = 0;
    for (int k = 0; k < 4; ++k, ++seed) {
      GraphSurfaces fresh;
      cairo_surface_t* made = fresh.Sized(slot, c.w, bottom - top, top);
      ASSERT_TRUE(made);
      DrawCurve(made, c, top, bottom, seed, source);
      for (const cairo_operator_t op : {CAIRO_OPERATOR_OVER, CAIRO_OPERATOR_SOURCE}) {
        // What the last frame left, everywhere it may have inked.
        again.Drew(slot, GraphSurfaces::Rows{top, bottom});
        again.ClearInk(slot);
        DrawCurve(kept, c, top, bottom, seed, source, op);
        int differ = 0;
        for (int y = top; y < bottom; ++y)
          differ += std::memcmp(again.RowPixels(slot, y), fresh.RowPixels(slot, y),
                                static_cast<std::size_t>(c.w) * 4) != 0;
        if (op == CAIRO_OPERATOR_SOURCE)
          EXPECT_EQ(differ, 0) << c.w << " x " << c.h << ", width " << c.width << ", seed " << seed;
        else
          differOver += differ;
      }
    }
    // The check above would hold for "over" too if cairo drew it alike.
    EXPECT_GT(differOver, 0) << c.w << " x " << c.h << ", width " << c.width;
    cairo_surface_destroy(source);
  }
}

TEST(GraphSurfacesTest, ASurfaceOfRowsKeepsThePlotsRows) {
  GraphSurfaces surfaces;
  const auto slot = GraphSurfaces::kSecondCurveLow;
  ASSERT_NE(surfaces.Sized(slot, 40, 30, 30), nullptr);
  EXPECT_EQ(surfaces.Kept(slot, 40, 30), nullptr);  // another top is another surface
  EXPECT_NE(surfaces.Kept(slot, 40, 30, 30), nullptr);
  // Ink is recorded in the plot's rows, cut to those the surface holds.
  surfaces.Drew(slot, GraphSurfaces::Rows{20, 45});
  EXPECT_EQ(surfaces.Ink(slot).All(), (GraphSurfaces::Rows{30, 45}));
  surfaces.Drew(slot, GraphSurfaces::Rows{50, 80});
  EXPECT_EQ(surfaces.Ink(slot).All(), (GraphSurfaces::Rows{50, 60}));
  EXPECT_EQ(surfaces.RowPixels(slot, 29), nullptr);
  EXPECT_NE(surfaces.RowPixels(slot, 30), nullptr);
  EXPECT_NE(surfaces.RowPixels(slot, 59), nullptr);
  EXPECT_EQ(surfaces.RowPixels(slot, 60), nullptr);
  // A dropped slot holds nothing.
  surfaces.Drop(slot);
  EXPECT_TRUE(surfaces.Ink(slot).All().Empty());
  EXPECT_EQ(surfaces.Kept(slot, 40, 30, 30), nullptr);
  EXPECT_EQ(surfaces.RowPixels(slot, 40), nullptr);
}

}  // namespace
