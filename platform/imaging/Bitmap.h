#pragma once
// Bitmaps of the imaging layer: 32-bit pixel words (PixelWord.h), rows of RowSpan() words.
// MemBitmap owns zero-filled memory; WrapBitmap draws into or reads from pixels its caller owns
// (the cairo surfaces of the vector-drawn controls).
#include <vector>

#include "platform/imaging/PixelWord.h"

namespace kvimg {

class Bitmap {
 public:
  virtual ~Bitmap() = default;
  // The first pixel of the top row; null for an empty bitmap.
  virtual Pixel* Bits() = 0;
  virtual const Pixel* Bits() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Pixel words from one row to the next (at least Width()).
  virtual int RowSpan() const = 0;

  bool IsEmpty() const { return Bits() == nullptr || Width() <= 0 || Height() <= 0; }
  Pixel* Row(int y) { return Bits() + static_cast<long>(y) * RowSpan(); }
  const Pixel* Row(int y) const { return Bits() + static_cast<long>(y) * RowSpan(); }
  // The pixel at (x, y); 0 outside the bitmap.
  Pixel At(int x, int y) const;
};

class MemBitmap final : public Bitmap {
 public:
  // Largest side and area a memory bitmap accepts; bigger requests give an empty bitmap.
  static constexpr int kMaxSide = 32768;
  static constexpr long kMaxPixels = 64L * 1024 * 1024;

  // width x height zero pixels; rowAlign rounds the row span up to a multiple of that many
  // pixels (1 or less: no rounding). A negative or oversized request gives an empty bitmap.
  MemBitmap(int width = 0, int height = 0, int rowAlign = 1);

  // Makes it width x height zero pixels (same rules as the constructor); false when empty.
  bool Resize(int width, int height, int rowAlign = 1);

  Pixel* Bits() override { return mPixels.empty() ? nullptr : mPixels.data(); }
  const Pixel* Bits() const override { return mPixels.empty() ? nullptr : mPixels.data(); }
  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  int RowSpan() const override { return mSpan; }

 private:
  std::vector<Pixel> mPixels;
  int mWidth = 0;
  int mHeight = 0;
  int mSpan = 0;
};

class WrapBitmap final : public Bitmap {
 public:
  // The caller's pixels stay the caller's; rowSpan 0 means width. Null bits or a non-positive
  // size give an empty bitmap.
  WrapBitmap(Pixel* bits, int width, int height, int rowSpan = 0);

  Pixel* Bits() override { return mBits; }
  const Pixel* Bits() const override { return mBits; }
  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  int RowSpan() const override { return mSpan; }

 private:
  Pixel* mBits = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  int mSpan = 0;
};

}  // namespace kvimg
