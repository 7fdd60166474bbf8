// The row-wise "over" of cairo's premultiplied words gives the words cairo's own "over" gives:
// rows of clear, opaque and translucent pixels, in runs and mixed, and of lengths around the
// groups of four and of eight pixels, composited both ways and compared, in place and into a
// row apart, in cairo's byte order and in the editor's, with the wide (AVX2) row forms used and
// without them.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "controls/kit/CairoHandOff.h"
#include "platform/imaging/CairoPixels.h"
#include "tests/support/WideRowsBothWays.h"

namespace {

// A premultiplied word (its colour bytes at most its alpha) of the given alpha.
std::uint32_t Premultiplied(std::mt19937& rng, unsigned alpha) {
  std::uniform_int_distribution<unsigned> byte(0, alpha);
  return alpha << 24 | byte(rng) << 16 | byte(rng) << 8 | byte(rng);
}

std::vector<std::uint32_t> CairoOver(const std::vector<std::uint32_t>& under,
                                     const std::vector<std::uint32_t>& over, int width) {
  std::vector<std::uint32_t> out = under;
  const int stride = width * 4;
  cairo_surface_t* dst = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(out.data()), CAIRO_FORMAT_ARGB32, width, 1, stride);
  cairo_surface_t* src = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(over.data())),
      CAIRO_FORMAT_ARGB32, width, 1, stride);
  cairo_t* cr = cairo_create(dst);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(dst);
  cairo_surface_destroy(src);
  cairo_surface_destroy(dst);
  return out;
}

}  // namespace

TEST(CairoOverRowTest, GivesTheWordsOfCairosOwnOver) {
  WideRowsBothWays([](const std::string& how) {
    for (const int run : {4, 8}) {
      std::mt19937 rng(7);
      std::uniform_int_distribution<int> kind(0, 5);
      std::uniform_int_distribution<unsigned> alpha(1, 254);
      for (const int width : {1, 3, 4, 5, 8, 9, 13, 16, 23, 64, 301}) {
        for (int round = 0; round < 20; ++round) {
          std::vector<std::uint32_t> under(static_cast<std::size_t>(width));
          std::vector<std::uint32_t> over(static_cast<std::size_t>(width));
          // Runs of clear and opaque words as well as translucent ones; in runs of eight, whole
          // runs of one kind.
          int runKind = 0;
          for (int x = 0; x < width; ++x) {
            under[static_cast<std::size_t>(x)] =
                Premultiplied(rng, kind(rng) == 0 ? 255 : alpha(rng));
            if (run == 8 && x % run == 0) runKind = kind(rng) % 2;
            const bool inRun = (x / run + round) % 3 == 0;
            switch (inRun ? (run == 8 ? runKind : kind(rng) % 2) : kind(rng)) {
              case 0: over[static_cast<std::size_t>(x)] = 0; break;
              case 1: over[static_cast<std::size_t>(x)] = Premultiplied(rng, 255); break;
              default: over[static_cast<std::size_t>(x)] = Premultiplied(rng, alpha(rng)); break;
            }
          }
          const std::vector<std::uint32_t> expected = CairoOver(under, over, width);
          std::vector<std::uint32_t> inEditorOrder(expected.size());
          kvimg::CopyCairoRow(inEditorOrder.data(), expected.data(), width);
          const std::string what =
              how + ", runs of " + std::to_string(run) + ", width " + std::to_string(width) +
              ", round " + std::to_string(round);
          // Into a row apart, in either byte order, the row under left as it was.
          for (const bool toEditor : {false, true}) {
            std::vector<std::uint32_t> to(under.size(), 0xDEADBEEFu);
            const std::vector<std::uint32_t> before = under;
            OverCairoRow(to.data(), under.data(), over.data(), width, toEditor);
            ASSERT_EQ(to, toEditor ? inEditorOrder : expected) << what << ", apart, " << toEditor;
            ASSERT_EQ(under, before) << what << ", apart, " << toEditor;
          }
          std::vector<std::uint32_t> turned = under;
          OverCairoRow(turned.data(), turned.data(), over.data(), width, true);
          ASSERT_EQ(turned, inEditorOrder) << what << ", in place into the editor's order";
          OverCairoRow(under.data(), over.data(), width);
          ASSERT_EQ(under, expected) << what;
        }
      }
    }
  });
}
