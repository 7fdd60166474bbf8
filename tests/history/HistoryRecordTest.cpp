/*
 * Pins the byte layout of an encoded history record. A record with known values is encoded and
 * read back at fixed offsets by small readers independent of the decoder, so an encoder and
 * decoder that share the same mistake are still caught. Round trips then show that decoding loses
 * nothing, reserved bytes included.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "history/HistoryRecord.h"

namespace {

// A record whose every field holds a different value, so a field written at the wrong place
// shows.
HistoryRecord DistinctRecord() {
  HistoryRecord r;
  r.gateMode = 3;
  r.peakMode = 1;
  // The order here is the order in the image: entry i is expected at byte 8 + 8 * i.
  double* doubles[] = {&r.integrated, &r.integratedLevelGated, &r.shortTerm, &r.shortTermMax,
                       &r.momentary,  &r.momentaryMax,        &r.range,     &r.rangeProgramme,
                       &r.rangeLow,   &r.rangeHigh,           &r.plr,       &r.psr,
                       &r.psrMin,     &r.peakMax,             &r.truePeakMax, &r.peak,
                       &r.truePeak};
  // Halves are exact in binary, so the tests can compare with equality. The last entry, truePeak,
  // gets -10.5 - 16 = -26.5.
  for (int i = 0; i < 17; ++i) *doubles[i] = -10.5 - i;
  r.timerHours = 1;
  r.timerMinutes = 2;
  r.timerSeconds = 3;
  r.timerTenths = 4;
  r.clockHour = 23;
  r.clockMinute = 59;
  r.clockSecond = 58;
  r.clockTenths = 9;
  r.clockYear = 2026;
  r.clockMonth = 12;
  r.clockDay = 31;
  r.marked = 1;
  r.dialogPercentage = 37.25;
  r.dialogPresent = 1;
  // Neighbouring flags differ, so a shift by one byte shows.
  for (int i = 0; i < kNumAlerts; ++i) r.alertFlags[i] = static_cast<uint8_t>(i % 2);
  return r;
}

// Reads little-endian whatever the host's byte order. The top byte is widened to unsigned first,
// because shifting a value of 0x80 or more by 24 would not fit an int.
int32_t IntAt(const uint8_t* p, size_t at) {
  return static_cast<int32_t>(p[at] | p[at + 1] << 8 | p[at + 2] << 16 |
                              static_cast<uint32_t>(p[at + 3]) << 24);
}
// Starts at the highest byte, p[at + 7], and shifts down to p[at]; memcpy then turns the bits into
// a double without an aliasing cast.
double DoubleAt(const uint8_t* p, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[at + static_cast<size_t>(i)];
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

TEST(HistoryRecord, EveryFieldAtItsOffset) {
  const HistoryRecord r = DistinctRecord();
  uint8_t img[HistoryImage::kSize];
  // The 0xAA fill exposes bytes the encoder leaves unwritten, such as the reserved ones expected
  // to be 0 below.
  std::memset(img, 0xAA, sizeof img);
  EncodeHistoryRecord(r, img);
  EXPECT_EQ(IntAt(img, 0), 3);
  EXPECT_EQ(IntAt(img, 4), 1);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(DoubleAt(img, 8 + 8 * static_cast<size_t>(i)), -10.5 - i) << i;
  EXPECT_EQ(DoubleAt(img, 136), r.truePeak);
  const int32_t ints[] = {1, 2, 3, 4, 23, 59, 58, 9, 2026, 12, 31};
  // Eleven ints from 144 end at 188, where the single byte of marked follows; three reserved bytes
  // then bring the next double to 192.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(IntAt(img, 144 + 4 * static_cast<size_t>(i)), ints[i]) << i;
  EXPECT_EQ(img[188], 1);
  EXPECT_EQ(img[189], 0);
  EXPECT_EQ(img[190], 0);
  EXPECT_EQ(img[191], 0);
  EXPECT_EQ(DoubleAt(img, 192), 37.25);
  EXPECT_EQ(IntAt(img, 200), 1);
  for (int i = 0; i < kNumAlerts; ++i) EXPECT_EQ(img[204 + i], i % 2) << i;
  EXPECT_EQ(img[219], 0);
}

TEST(HistoryRecord, RoundTripsByteForByte) {
  const HistoryRecord r = DistinctRecord();
  uint8_t img[HistoryImage::kSize];
  EncodeHistoryRecord(r, img);
  HistoryRecord back;
  DecodeHistoryRecord(img, &back);
  EXPECT_EQ(back, r);
  uint8_t again[HistoryImage::kSize];
  EncodeHistoryRecord(back, again);
  EXPECT_EQ(std::memcmp(img, again, sizeof img), 0);
}

TEST(HistoryRecord, ReservedBytesAreKeptAsRead) {
  const HistoryRecord r = DistinctRecord();
  uint8_t img[HistoryImage::kSize];
  EncodeHistoryRecord(r, img);
  img[189] = 0x5A;
  img[190] = 0xA5;
  img[191] = 0x01;
  img[219] = 0xFF;
  HistoryRecord back;
  DecodeHistoryRecord(img, &back);
  // Every measured field as before ...
  HistoryRecord measured = back;
  // The original's reserved bytes are zero, so they are cleared in a copy before comparing; back
  // keeps its own for the second encoding.
  std::memset(measured.reserved1, 0, sizeof measured.reserved1);
  measured.reserved2 = 0;
  EXPECT_EQ(measured, r);
  // ... and the image written again is the one read, reserved bytes included.
  uint8_t again[HistoryImage::kSize];
  EncodeHistoryRecord(back, again);
  EXPECT_EQ(std::memcmp(img, again, sizeof img), 0);
}

}  // namespace
