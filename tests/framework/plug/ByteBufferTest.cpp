// IByteBuffer.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/plug/IByteBuffer.h"

namespace {

// Exercises a growable byte buffer through its writing side (Put, Append, Resize) and its
// positional reads (Get, GetBytes). A read takes a byte position and returns the position just
// past the bytes it read, so reads can be chained, or -1 with the destination left alone. Each
// test builds its own buffer, so no state passes between tests.
TEST(IByteBuffer, EmptyBuffer) {
  IByteBuffer b;
  EXPECT_EQ(b.Size(), 0);
  EXPECT_EQ(b.Data(), nullptr);
  std::int32_t v = 7;
  EXPECT_EQ(b.Get(&v, 0), -1);
  EXPECT_EQ(v, 7);
}

TEST(IByteBuffer, LittleEndianLayout) {
  IByteBuffer b;
  ASSERT_TRUE(b.Put(static_cast<std::int32_t>(0x11223344)));
  ASSERT_TRUE(b.Put(1.0));
  ASSERT_TRUE(b.Put(static_cast<std::uint32_t>(0xF0E1D2C3u)));
  ASSERT_EQ(b.Size(), 16);
  // Values are packed low byte first without padding: the double starts at offset 4, and 4 + 8 + 4
  // gives the 16 bytes.
  const std::uint8_t expected[16] = {0x44, 0x33, 0x22, 0x11,                          // int
                                     0, 0, 0, 0, 0, 0, 0xF0, 0x3F,                   // 1.0
                                     0xC3, 0xD2, 0xE1, 0xF0};                         // tag
  EXPECT_EQ(std::memcmp(b.Data(), expected, 16), 0);
  std::int32_t i = 0;
  double d = 0;
  std::uint32_t u = 0;
  EXPECT_EQ(b.Get(&i, 0), 4);
  EXPECT_EQ(b.Get(&d, 4), 12);
  EXPECT_EQ(b.Get(&u, 12), 16);
  EXPECT_EQ(i, 0x11223344);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(u, 0xF0E1D2C3u);
}

TEST(IByteBuffer, ShortAndOutOfRangeReads) {
  IByteBuffer b;
  b.Put(static_cast<std::int32_t>(5));
  b.Put(static_cast<std::int32_t>(6));  // 8 bytes
  double d = 42.0;
  EXPECT_EQ(b.Get(&d, 1), -1);  // 1 + 8 > 8
  EXPECT_EQ(d, 42.0);
  EXPECT_EQ(b.Get(&d, 0), 8);  // exactly fits
  std::int32_t i = 9;
  EXPECT_EQ(b.Get(&i, 5), -1);
  EXPECT_EQ(b.Get(&i, 8), -1);
  EXPECT_EQ(b.Get(&i, -1), -1);  // a negative position never fits
  EXPECT_EQ(b.Get(&i, -4), -1);
  EXPECT_EQ(b.Get(&i, INT_MIN), -1);
  EXPECT_EQ(b.Get(&i, INT_MAX), -1);      // position + width would overflow
  EXPECT_EQ(b.Get(&i, INT_MAX - 3), -1);
  EXPECT_EQ(i, 9);
  std::uint8_t raw[4];
  EXPECT_EQ(b.GetBytes(raw, 4, 4), 8);
  EXPECT_EQ(b.GetBytes(raw, 5, 4), -1);
  EXPECT_EQ(b.GetBytes(raw, -1, 0), -1);
  EXPECT_EQ(b.GetBytes(raw, 4, INT_MAX), -1);
  // A null destination only advances the position, 0 + 8 = 8.
  EXPECT_EQ(b.GetBytes(nullptr, 0, 8), 8);
}

TEST(IByteBuffer, ResizeAndAppendRefuseNegativeSizes) {
  IByteBuffer b;
  b.Put(static_cast<std::int32_t>(1));
  EXPECT_FALSE(b.Resize(-1));
  EXPECT_EQ(b.Size(), 4);
  EXPECT_FALSE(b.Append("abc", -3));
  EXPECT_EQ(b.Size(), 4);
  // A null source is refused only when there are bytes to copy; with length 0 it succeeds and
  // changes nothing.
  EXPECT_FALSE(b.Append(nullptr, 3));
  EXPECT_TRUE(b.Append(nullptr, 0));
  EXPECT_EQ(b.Size(), 4);
  EXPECT_TRUE(b.Resize(2));
  EXPECT_EQ(b.Size(), 2);
  EXPECT_EQ(b.Data()[0], 1);
  EXPECT_TRUE(b.Resize(0));
  EXPECT_EQ(b.Data(), nullptr);
}

TEST(IByteBuffer, AppendFromItself) {
  IByteBuffer b;
  b.Append("abcd", 4);
  // The source is the buffer's own storage, which growth may move in mid-append, so the bytes must
  // survive that. Twelve doublings of 4 bytes give 4 << 12 = 16384.
  for (int k = 0; k < 12; ++k) ASSERT_TRUE(b.Append(b.Data(), b.Size()));
  ASSERT_EQ(b.Size(), 4 << 12);
  EXPECT_EQ(std::memcmp(b.Data() + b.Size() - 4, "abcd", 4), 0);
}

TEST(IByteBuffer, GrowthIsGeometric) {
  // A day's state is hundreds of MB: appending record by record must not move the storage
  // once per 4096 bytes. Count the moves of the data pointer over 64 MB.
  IByteBuffer b;
  std::vector<std::uint8_t> record(220, 0xAB);
  const std::uint8_t* last = nullptr;
  int moves = 0;
  for (int k = 0; k < (64 << 20) / 220; ++k) {
    ASSERT_TRUE(b.Append(record.data(), 220));
    if (b.Data() != last) {
      ++moves;
      last = b.Data();
    }
  }
  // Doubling from 220 bytes needs about 20 moves and growth by half about 32, while steps of 4096
  // bytes would need thousands. The first append counts as a move because last starts as null.
  EXPECT_LT(moves, 40);
}

TEST(IByteBuffer, FloatDoubleRoundTripIsBitExact) {
  IByteBuffer b;
  const float samples[] = {0.1f, -1.0f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, -0.0f};
  for (float f : samples) b.Put(static_cast<double>(f));
  int pos = 0;
  for (float f : samples) {
    double d = 0;
    pos = b.Get(&d, pos);
    ASSERT_GT(pos, 0);
    const float back = static_cast<float>(d);
    // Compared as bytes because == would accept 0.0 for -0.0.
    EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0);
  }
}

}  // namespace
