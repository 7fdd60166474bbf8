// PNG reading of every colour type and bit depth, corrupt and oversized files, writing.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/imaging/Png.h"

using namespace kvimg;

namespace {

// libpng hands over its output in pieces of varying size; the io pointer is the string given to
// png_set_write_fn, which has to live until the writing ends.
void AppendData(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), n);
}
// A null flush function would make libpng install its default one, which takes the io pointer for
// a FILE*, while here it is a std::string.
void NoFlush(png_structp) {}

// A PNG of the given header with the raw rows given (bytes as libpng expects them).
std::string MakePng(int w, int h, int depth, int colorType, const std::vector<std::string>& rows,
                    int interlace = PNG_INTERLACE_NONE,
                    const std::vector<png_color>& palette = {},
                    const std::vector<png_byte>& trans = {}, const png_color_16* transColor = nullptr) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point. The fresh empty string returned here
  // keeps partial output from the caller, and the tests check for it with empty().
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::string();
  }
  png_set_write_fn(png, &out, AppendData, NoFlush);
  png_set_IHDR(png, info, w, h, depth, colorType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // The two forms serve different colour types: trans holds one alpha per palette entry, while
  // transColor names the single grey or RGB value that is to be clear.
  if (!trans.empty() || transColor)
    png_set_tRNS(png, info, trans.empty() ? nullptr : trans.data(), static_cast<int>(trans.size()),
                 transColor);
  png_write_info(png, info);
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  // Adam7 has seven passes. The full set of rows is handed over again in each, and libpng picks
  // the pixels that belong to the current pass.
  const int passes = interlace != PNG_INTERLACE_NONE ? 7 : 1;
  for (int p = 0; p < passes; ++p)
    for (const std::string& row : rows)
      png_write_row(png, reinterpret_cast<png_const_bytep>(row.data()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Taking ints allows values above 127 in the braces without a narrowing error, and adding them one
// by one keeps zero bytes, at which a string built from a literal would end.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

}  // namespace

TEST(ImagingPngTest, EveryColourTypeDecodesToKnownWords) {
  struct Case {
    const char* name;
    std::string png;
    std::vector<Pixel> expected;  // row-major, premultiplied
  };
  const std::vector<png_color> palette = {{255, 0, 0}, {0, 0, 255}};
  png_color_16 greyKey{};
  // The key equals the first pixel of the "grey 8 bit with key" row, so that pixel must become
  // clear and the second, 0x80, stay opaque.
  greyKey.gray = 0x40;
  // Pixels below 8 bits are packed from the high bit down: 0x40 is 01000000, so the first pixel is
  // 0 and the second 1. Samples of 16 bits keep their high byte, 0xABCD giving 0xAB. Colours are
  // multiplied by alpha, so white at alpha 128 becomes 128 in each channel, and a pixel of alpha 0
  // becomes the word 0 whatever its colour was.
  const Case cases[] = {
      {"grey 1 bit", MakePng(2, 1, 1, PNG_COLOR_TYPE_GRAY, {Bytes({0x40})}),
       {MakeWord(255, 0, 0, 0), MakeWord(255, 255, 255, 255)}},
      {"grey 8 bit", MakePng(2, 1, 8, PNG_COLOR_TYPE_GRAY, {Bytes({0x10, 0x80})}),
       {MakeWord(255, 0x10, 0x10, 0x10), MakeWord(255, 0x80, 0x80, 0x80)}},
      {"grey 8 bit with key", MakePng(2, 1, 8, PNG_COLOR_TYPE_GRAY, {Bytes({0x40, 0x80})},
                                      PNG_INTERLACE_NONE, {}, {}, &greyKey),
       {0u, MakeWord(255, 0x80, 0x80, 0x80)}},
      {"grey 16 bit", MakePng(1, 1, 16, PNG_COLOR_TYPE_GRAY, {Bytes({0xAB, 0xCD})}),
       {MakeWord(255, 0xAB, 0xAB, 0xAB)}},
      {"grey alpha", MakePng(1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {Bytes({200, 0})}), {0u}},
      {"rgb 8 bit", MakePng(1, 1, 8, PNG_COLOR_TYPE_RGB, {Bytes({1, 2, 3})}),
       {MakeWord(255, 1, 2, 3)}},
      {"rgb 16 bit", MakePng(1, 1, 16, PNG_COLOR_TYPE_RGB, {Bytes({0x12, 0, 0x34, 0, 0x56, 0})}),
       {MakeWord(255, 0x12, 0x34, 0x56)}},
      {"rgba half", MakePng(1, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {Bytes({255, 255, 255, 128})}),
       {MakeWord(128, 128, 128, 128)}},
      {"rgba 16 bit", MakePng(1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA,
                              {Bytes({0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF})}),
       {MakeWord(255, 255, 0, 0)}},
      {"palette 1 bit with alpha",
       MakePng(2, 1, 1, PNG_COLOR_TYPE_PALETTE, {Bytes({0x40})}, PNG_INTERLACE_NONE, palette,
               {255, 0}),
       {MakeWord(255, 255, 0, 0), 0u}},
      {"palette 8 bit", MakePng(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {Bytes({1, 0})},
                                PNG_INTERLACE_NONE, palette),
       {MakeWord(255, 0, 0, 255), MakeWord(255, 255, 0, 0)}},
      {"interlaced rgb", MakePng(2, 2, 8, PNG_COLOR_TYPE_RGB,
                                 {Bytes({1, 1, 1, 2, 2, 2}), Bytes({3, 3, 3, 4, 4, 4})},
                                 PNG_INTERLACE_ADAM7),
       {MakeWord(255, 1, 1, 1), MakeWord(255, 2, 2, 2), MakeWord(255, 3, 3, 3),
        MakeWord(255, 4, 4, 4)}},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.png.empty()) << c.name;
    auto b = DecodePng(c.png.data(), c.png.size());
    ASSERT_TRUE(b) << c.name;
    // The size has to match before the loop, which derives its coordinates from the bitmap's
    // width: in a 2 by 2 image, i = 3 is the pixel (1, 1).
    ASSERT_EQ(static_cast<std::size_t>(b->Width() * b->Height()), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(b->At(static_cast<int>(i) % b->Width(), static_cast<int>(i) / b->Width()),
                c.expected[i])
          << c.name << " pixel " << i;
  }
}

TEST(ImagingPngTest, CorruptTruncatedAndOversizedGiveNull) {
  // Each row is 4 pixels of 3 bytes, hence the 12.
  const std::string good = MakePng(4, 4, 8, PNG_COLOR_TYPE_RGB,
                                   std::vector<std::string>(4, std::string(12, '\x55')));
  ASSERT_TRUE(DecodePng(good.data(), good.size()));
  // The cuts fall at different stages of reading: no data, inside the 8-byte signature, just after
  // it, inside the checksum of the header chunk (bytes 29 to 32), and halfway. The last one drops
  // the 12-byte end chunk and one byte of the chunk before it.
  for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{30},
                          good.size() / 2, good.size() - 13}) {
    EXPECT_FALSE(DecodePng(good.data(), cut)) << cut;
  }
  // The length stays right here, so the refusal has to come from the content itself.
  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0xFF);
  EXPECT_FALSE(DecodePng(flipped.data(), flipped.size()));
  EXPECT_FALSE(DecodePng(nullptr, 100));
  EXPECT_FALSE(DecodePng("not a png at all", 16));
  // A header claiming a picture beyond the cap is refused before any pixel is read.
  const std::string huge =
      MakePng(kMaxPngSide + 1, 1, 1, PNG_COLOR_TYPE_GRAY, {std::string((kMaxPngSide + 8) / 8, '\0')});
  // An encoder failure would give an empty string, which the reader refuses as well, and the cap
  // would then go untested. The row holds kMaxPngSide + 1 pixels of one bit, rounded up to whole
  // bytes.
  ASSERT_FALSE(huge.empty());
  EXPECT_FALSE(DecodePng(huge.data(), huge.size()));
  EXPECT_FALSE(LoadPng("/nonexistent/dir/image.png"));
}

TEST(ImagingPngTest, WriterRoundTripsPremultipliedPixels) {
  MemBitmap b(3, 2);
  b.Row(0)[0] = MakeWord(255, 1, 2, 3);
  // PNG stores colour that is not premultiplied, so this pixel is divided by its alpha and
  // multiplied again: 64 * 255 / 128 is about 128, and 128 * 128 / 255 rounds back to 64. No
  // channel may exceed the alpha, or the trip could not be exact.
  b.Row(0)[1] = MakeWord(128, 64, 32, 0);  // premultiplied
  b.Row(1)[2] = MakeWord(255, 255, 255, 255);
  std::string data;
  ASSERT_TRUE(EncodePng(b, &data));
  auto back = DecodePng(data.data(), data.size());
  ASSERT_TRUE(back);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back->At(x, y), b.At(x, y)) << x << "," << y;
  // The process id keeps test runs that share a temporary folder from overwriting each other's
  // file.
  const std::string path = ::testing::TempDir() + "kv_png_roundtrip_" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(WritePng(path, b));
  auto file = LoadPng(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->At(2, 1), MakeWord(255, 255, 255, 255));
  std::remove(path.c_str());
  EXPECT_FALSE(EncodePng(MemBitmap(), &data));
  EXPECT_FALSE(WritePng("/nonexistent/dir/x.png", b));
}

TEST(ImagingPngTest, MutatedFilesNeverCrashTheReader) {
  // Every byte of a small palette image with transparency, then of an interlaced RGBA image,
  // flipped, zeroed and set: the reader returns an image or null, and under the sanitizers
  // touches no memory it does not own.
  const std::vector<png_color> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // At 2 bits a pixel, 0x18 is 00 01 10 00, the indices 0, 1, 2 and padding; 0x24 gives 0, 2, 1.
  // Index 0 is clear, 1 is translucent, and 2 has no alpha entry, which makes it opaque.
  const std::string images[] = {
      MakePng(3, 2, 2, PNG_COLOR_TYPE_PALETTE, {Bytes({0x18}), Bytes({0x24})}, PNG_INTERLACE_NONE,
              palette, {0, 128}),
      MakePng(3, 3, 8, PNG_COLOR_TYPE_RGB_ALPHA, std::vector<std::string>(3, std::string(12, '\x7F')),
              PNG_INTERLACE_ADAM7)};
  int decoded = 0, refused = 0;
  for (const std::string& original : images) {
    ASSERT_FALSE(original.empty());
    for (std::size_t i = 0; i < original.size(); ++i) {
      for (int mutation = 0; mutation < 3; ++mutation) {
        std::string m = original;
        const unsigned char b = static_cast<unsigned char>(m[i]);
        // A byte that already is 0x00 or 0xFF is left as it was by one of the mutations, so some
        // of the copies are the unchanged, valid image.
        m[i] = static_cast<char>(mutation == 0 ? b ^ 0xFF : (mutation == 1 ? 0x00 : 0xFF));
        auto bitmap = DecodePng(m.data(), m.size());
        (bitmap ? decoded : refused) += 1;
        if (bitmap) {
          EXPECT_GT(bitmap->Width(), 0);
          EXPECT_LE(bitmap->Width(), kMaxPngSide);
        }
      }
    }
  }
  // Some damage has to be noticed; which mutations are refused is left open.
  EXPECT_GT(refused, 0);
}
