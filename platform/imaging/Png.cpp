/*
 * Converts between PNG data and premultiplied bitmaps through libpng, with files read and written
 * whole around an in-memory codec. LoadPng feeds DecodePng and WritePng uses EncodePng; these two
 * set up libpng's structures and buffers, then hand over to DecodeRows or EncodeRows. A libpng
 * error jumps back to the setjmp in that inner function, which returns false, and the outer one
 * turns this into null or false. The buffers therefore stay with the outer functions, whose
 * destructors release them on either path.
 */
#include "platform/imaging/Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace kvimg {
namespace {

// A read position in bytes owned by the caller of DecodePng. pos never exceeds size, which the
// subtraction in ReadFromMemory relies on.
struct MemReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  // Comparing with the bytes left avoids the overflow that pos + count could have. png_error does
  // not return, so the copy below runs only when enough bytes remain.
  if (count > r->size - r->pos) png_error(png, "truncated");
  std::memcpy(out, r->data + r->pos, count);
  r->pos += count;
}

// libpng reports errors through longjmp; no message is printed.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are ignored, and libpng carries on with the image.
void OnPngWarning(png_structp, png_const_charp) {}

// The decoding part that runs under setjmp: only plain data lives in this frame, and the
// objects that own memory (rows, bitmap) belong to the caller, so a longjmp out of libpng
// leaves nothing unreleased.
bool DecodeRows(png_structp png, png_infop info, MemBitmap* bitmap, std::vector<png_bytep>* rows,
                std::vector<unsigned char>* pixels) {
  // setjmp returns 0 at first and nonzero when OnPngError jumps back. It has to come before the
  // libpng calls below, and this frame must still be active when they fail.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  // The side limit alone would let through 16384 x 16384, eight times the pixel cap. 16384 x 2048
  // is exactly 32 * 1024 * 1024 pixels and is still accepted.
  if (w == 0 || h == 0 || w > static_cast<png_uint_32>(kMaxPngSide) ||
      h > static_cast<png_uint_32>(kMaxPngSide) ||
      static_cast<long>(w) * static_cast<long>(h) > kMaxPngPixels)
    return false;
  // Colour type and depth are taken as the file has them, before the conversions requested below
  // change the row layout.
  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // Every form to 8-bit RGBA.
  if (depth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  // Images with neither an alpha channel nor transparency data get an opaque fourth byte, so every
  // pixel has four.
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // This has to be requested before png_read_update_info, which works out the final row layout.
  // The result is 1 for an image that is not interlaced.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The buffers and convert count on four bytes per pixel, so any other row size is refused before
  // a row is read.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) return false;
  if (!bitmap->Resize(static_cast<int>(w), static_cast<int>(h))) return false;
  // Turns one row of R, G, B, A bytes into premultiplied words. Red 200 with alpha 128 is stored
  // as Div255(25600) = 100.
  auto convert = [&](const unsigned char* s, png_uint_32 y) {
    Pixel* d = bitmap->Row(static_cast<int>(y));
    for (png_uint_32 x = 0; x < w; ++x, s += 4)
      d[x] = Premultiply(MakeWord(s[3], s[0], s[1], s[2]));
  };
  if (passes == 1) {
    // Row by row through one row's room: the editor's background alone would take another
    // 13 MB for its bytes otherwise.
    pixels->assign(static_cast<std::size_t>(w) * 4, 0);
    for (png_uint_32 y = 0; y < h; ++y) {
      png_read_row(png, pixels->data(), nullptr);
      convert(pixels->data(), y);
    }
  } else {
    // An interlaced image fills in every row in each pass: the whole image's bytes first.
    pixels->assign(static_cast<std::size_t>(w) * h * 4, 0);
    rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
      (*rows)[y] = pixels->data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, rows->data());
    for (png_uint_32 y = 0; y < h; ++y) convert((*rows)[y], y);
  }
  // Reads on to the PNG's end chunk. Data cut off after the last pixel row therefore still fails,
  // although the bitmap is already filled.
  png_read_end(png, nullptr);
  return true;
}

struct MemWriter {
  std::string* out;
};

// libpng hands over the encoded stream in pieces, and each is appended to the caller's string.
void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
  auto* w = static_cast<MemWriter*>(png_get_io_ptr(png));
  w->out->append(reinterpret_cast<const char*>(data), count);
}
// Data goes straight into the string, so there is nothing to flush. Passing null instead could
// make libpng use its default flush, which treats the io pointer as a FILE.
void FlushMemory(png_structp) {}

// Builds a complete straight-alpha copy of the bitmap before anything is written, so it needs
// another four bytes per pixel while it runs. The vectors come from the caller for the same reason
// as in DecodeRows.
bool EncodeRows(png_structp png, png_infop info, const Bitmap& bitmap,
                std::vector<png_bytep>* rows, std::vector<unsigned char>* pixels) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int w = bitmap.Width(), h = bitmap.Height();
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  pixels->assign(static_cast<std::size_t>(w) * h * 4, 0);
  rows->resize(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    unsigned char* d = pixels->data() + static_cast<std::size_t>(y) * w * 4;
    (*rows)[static_cast<std::size_t>(y)] = d;
    const Pixel* s = bitmap.Row(y);
    for (int x = 0; x < w; ++x, d += 4) {
      // PNG stores straight colour, and the rounding can lose a step: red 200 at alpha 128 is held
      // as 100 and comes back as (100 * 255 + 64) / 128 = 199.
      const Pixel p = Unpremultiply(s[x]);
      d[0] = static_cast<unsigned char>(WordR(p));
      d[1] = static_cast<unsigned char>(WordG(p));
      d[2] = static_cast<unsigned char>(WordB(p));
      d[3] = static_cast<unsigned char>(WordA(p));
    }
  }
  png_write_info(png, info);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  return true;
}

// libpng's structures, destroyed however the work on them ends (an allocation of ours can
// throw in the middle of it).
struct ReadStructs {
  // Both pointers stay null until created, so each early return in DecodePng releases just what
  // exists.
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStructs() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};
struct WriteStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStructs() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

}  // namespace

std::unique_ptr<MemBitmap> DecodePng(const void* data, std::size_t size) {
  // The signature is only looked at, not consumed: the reader starts at position 0 and libpng
  // reads those eight bytes again.
  if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
    return nullptr;
  ReadStructs s;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!s.png) return nullptr;
  s.info = png_create_info_struct(s.png);
  if (!s.info) return nullptr;
  // libpng keeps the address of this local, so it has to outlive DecodeRows.
  MemReader reader{static_cast<const unsigned char*>(data), size, 0};
  png_set_read_fn(s.png, &reader, ReadFromMemory);
  auto bitmap = std::make_unique<MemBitmap>();
  std::vector<png_bytep> rows;
  std::vector<unsigned char> pixels;
  const bool ok = DecodeRows(s.png, s.info, bitmap.get(), &rows, &pixels);
  // After a failure the bitmap may be partly filled; it is dropped rather than returned.
  if (!ok || bitmap->IsEmpty()) return nullptr;
  return bitmap;
}

std::unique_ptr<MemBitmap> LoadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  in.seekg(0, std::ios::end);
  // A failed tellg gives -1, which the size check below refuses along with an empty file. The
  // upper bound is 4 * 33554432 * 2 = 268435456 bytes.
  const std::streamoff size = in.tellg();
  // A file far larger than any image within the cap could need is not read at all.
  if (size <= 0 || size > 4L * kMaxPngPixels * 2) return nullptr;
  in.seekg(0, std::ios::beg);
  std::vector<char> data(static_cast<std::size_t>(size));
  if (!in.read(data.data(), size)) return nullptr;
  return DecodePng(data.data(), data.size());
}

// Refusing an empty bitmap leaves out as it was. After that point a failure leaves it empty, never
// holding part of a PNG.
bool EncodePng(const Bitmap& bitmap, std::string* out) {
  if (!out || bitmap.IsEmpty()) return false;
  out->clear();
  WriteStructs s;
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!s.png) return false;
  s.info = png_create_info_struct(s.png);
  if (!s.info) return false;
  MemWriter writer{out};
  png_set_write_fn(s.png, &writer, WriteToMemory, FlushMemory);
  std::vector<png_bytep> rows;
  std::vector<unsigned char> pixels;
  const bool ok = EncodeRows(s.png, s.info, bitmap, &rows, &pixels);
  if (!ok) out->clear();
  return ok;
}

bool WritePng(const std::string& path, const Bitmap& bitmap) {
  std::string data;
  // Encoding finishes before the file is opened with trunc, so a bitmap that cannot be encoded
  // leaves an existing file untouched.
  if (!EncodePng(bitmap, &data)) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(file);
}

}  // namespace kvimg
