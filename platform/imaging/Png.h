#pragma once
// PNG images through libpng: any colour type and bit depth is read as 8-bit premultiplied pixel
// words (PixelWord.h); the writer stores straight 8-bit RGBA.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/imaging/Bitmap.h"

namespace kvimg {

// Images larger than this on either side, or with more pixels in all, are refused.
constexpr int kMaxPngSide = 16384;
constexpr long kMaxPngPixels = 32L * 1024 * 1024;

// Decodes a PNG held in memory; null for data that is not a complete, valid PNG within the size
// cap. Nothing is leaked on failure.
std::unique_ptr<MemBitmap> DecodePng(const void* data, std::size_t size);

// Reads and decodes a PNG file; null when the file cannot be read or decoded.
std::unique_ptr<MemBitmap> LoadPng(const std::string& path);

// Encodes a bitmap as a PNG in memory (RGBA, 8 bits); false for an empty bitmap.
bool EncodePng(const Bitmap& bitmap, std::string* out);

// Writes a bitmap as a PNG file; false when it is empty or the file cannot be written.
bool WritePng(const std::string& path, const Bitmap& bitmap);

}  // namespace kvimg
