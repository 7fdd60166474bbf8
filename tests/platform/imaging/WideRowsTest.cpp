// An "over" blit is done eight pixels at a time where the processor has AVX2, then four and one
// at a time. Rows of clear, opaque and translucent pixels in runs around those groups, of every
// length up to a few groups and at every start within a vector, give every pixel the word of
// the one-pixel blend, with the wide forms used and without them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Draw.h"
#include "tests/support/WideRowsBothWays.h"

using namespace kvimg;

namespace {

constexpr int kOver = kBlendCopy | kUseSourceAlpha;

// A premultiplied word in the editor's order of the given alpha.
Pixel Premultiplied(std::mt19937& rng, int alpha) {
  std::uniform_int_distribution<int> byte(0, alpha);
  return MakeWord(alpha, byte(rng), byte(rng), byte(rng));
}

// A row of premultiplied pixels whose kind (clear, opaque, translucent, mixed) changes every
// `run` pixels, so that whole groups of four and of eight fall in runs of one kind.
std::vector<Pixel> Row(std::mt19937& rng, int width, int run) {
  std::uniform_int_distribution<int> kind(0, 3), alpha(1, 254);
  std::vector<Pixel> row(static_cast<std::size_t>(width));
  int k = kind(rng);
  for (int x = 0; x < width; ++x) {
    if (x % run == 0) k = kind(rng);
    const int here = k == 3 ? kind(rng) % 3 : k;
    row[static_cast<std::size_t>(x)] =
        here == 0 ? 0u : Premultiplied(rng, here == 1 ? 255 : alpha(rng));
  }
  return row;
}

}  // namespace

TEST(WideRowsTest, AnOverBlitGivesEveryPixelTheOnePixelBlend) {
  WideRowsBothWays([](const std::string& how) {
    std::mt19937 rng(11);
    for (const int run : {3, 4, 8, 16}) {
      for (int width = 0; width <= 40; ++width) {
        for (int start = 0; start < 8; ++start) {
          const std::vector<Pixel> src = Row(rng, width, run);
          MemBitmap s(width + start + 1, 1), d(width + start + 1, 1), expected(width + start + 1, 1);
          for (int x = 0; x < s.Width(); ++x) {
            d.Row(0)[x] = expected.Row(0)[x] = Premultiplied(rng, x % 5 == 0 ? 255 : 200);
            if (x >= start && x < start + width)
              s.Row(0)[x] = src[static_cast<std::size_t>(x - start)];
          }
          for (int x = start; x < start + width; ++x)
            BlendPixel(expected.Row(0) + x, s.Row(0)[x], 255, kOver);
          Blit(&d, &s, start, 0, start, 0, width, 1, 1.0f, kOver);
          for (int x = 0; x < d.Width(); ++x)
            ASSERT_EQ(d.Row(0)[x], expected.Row(0)[x])
                << how << ", runs of " << run << ", width " << width << ", start " << start
                << ", pixel " << x;
        }
      }
    }
  });
}

TEST(WideRowsTest, ACoverageRowScalesTheColourAsThePixelFormulaDoes) {
  // Every coverage (clear and full among them, alone and in runs) of colours opaque,
  // translucent and clear, rows of every length up to a few groups from every start: each word
  // the wide form writes is the colour's channels times the coverage, divided by 255 and
  // rounded to nearest; without the wide forms it writes none.
  WideRowsBothWays([](const std::string& how) {
    std::mt19937 rng(13);
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
    for (const std::uint32_t c : {0xFFC01040u, 0x80402010u, 0x01010000u, 0u}) {
      for (int width = 0; width <= 40; ++width) {
        for (int start = 0; start < 8; ++start) {
          std::vector<std::uint8_t> m(static_cast<std::size_t>(start + width));
          for (std::uint8_t& a : m) {
            const int k = kind(rng);
            a = static_cast<std::uint8_t>(k == 0 ? 0 : k == 1 ? 255 : byte(rng));
          }
          std::vector<std::uint32_t> row(m.size() + 1, 0xDEADBEEFu);
          const std::size_t s = static_cast<std::size_t>(start);
          const int done = wide::CoverageRow(m.data() + s, c, row.data() + s, width);
          ASSERT_EQ(done, wide::Used() ? width / 8 * 8 : 0);
          for (std::size_t i = 0; i < row.size(); ++i) {
            const bool in = i >= s && i < s + static_cast<std::size_t>(done);
            std::uint32_t expected = 0xDEADBEEFu;
            if (in) {
              expected = 0;
              for (int shift = 0; shift < 32; shift += 8)
                expected |=
                    static_cast<std::uint32_t>(Div255(static_cast<int>(c >> shift & 0xFF) * m[i]))
                    << shift;
            }
            ASSERT_EQ(row[i], expected) << how << ", colour " << c << ", width " << width
                                        << ", start " << start << ", word " << i;
          }
        }
      }
    }
  });
}
