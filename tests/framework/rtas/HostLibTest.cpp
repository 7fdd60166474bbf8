// The stand-in host library: codes, the chunk record layout and the control value mappings.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/hostlib/CPluginControl.h"
#include "platform/hostlib/FourCC.h"
#include "platform/hostlib/HostFacing.h"

using namespace hostlib;

TEST(FourCCTest, FirstCharacterIsTheMostSignificantByte) {
  // W, R, 2 and 9 are 0x57, 0x52, 0x32 and 0x39, read left to right. The static_assert also proves
  // that FourCC works at compile time.
  static_assert(FourCC("WR29") == 0x57523239u);
  static_assert(FourCC("bypa") == 0x62797061u);
  EXPECT_STREQ(FourCCToText(FourCC("EFN8")).text, "EFN8");
  // 0x01 and 0x0A are not printable, so each becomes a dot, while 0x41 and 0x42 give A and B.
  EXPECT_STREQ(FourCCToText(0x0141420Au).text, ".AB.");
}

TEST(ChunkRecordTest, FieldsSitAtTheirByteOffsets) {
  // Filled with 0xEE so that a byte written outside the two fields shows up below.
  std::vector<std::uint8_t> chunk(kChunkHeaderSize + 4, 0xEE);
  SetChunkSizeField(chunk.data(), 0x11223344);
  SetChunkIdField(chunk.data(), FourCC("WR29"));
  std::int32_t size;
  // memcpy reads the field in the machine's own byte order and needs no aligned storage.
  std::memcpy(&size, chunk.data(), 4);
  EXPECT_EQ(size, 0x11223344);
  std::uint32_t id;
  std::memcpy(&id, chunk.data() + 20, 4);
  EXPECT_EQ(id, FourCC("WR29"));
  EXPECT_EQ(ChunkData(chunk.data()), chunk.data() + 56);
  // The host fields are left alone.
  for (int i = 4; i < 20; ++i) EXPECT_EQ(chunk[static_cast<std::size_t>(i)], 0xEE);
  for (int i = 24; i < 56; ++i) EXPECT_EQ(chunk[static_cast<std::size_t>(i)], 0xEE);
}

TEST(ControlTest, DiscreteIndicesSpanTheHostRangeAndComeBack) {
  struct Case {
    long lo, hi;
  };
  // {3, 3} is a range of one value: its only index maps to 0, so the check for the top of the host
  // range is skipped for it.
  for (const Case c : {Case{0, 1}, Case{0, 10}, Case{-5, 5}, Case{0, 190}, Case{3, 3}}) {
    CPluginControl_Discrete d(1, "d", c.lo, c.hi, c.lo, true);
    EXPECT_EQ(d.ValueForIndex(c.lo), 0);
    if (c.hi > c.lo) {
      EXPECT_EQ(d.ValueForIndex(c.hi), kControlMax);
    }
    for (long i = c.lo; i <= c.hi; ++i) {
      EXPECT_EQ(d.IndexForValue(d.ValueForIndex(i)), i) << c.lo << ".." << c.hi;
      // A plain value stands for its integer part (toward zero).
      const double frac = i >= 0 ? 0.75 : -0.75;
      // 0.75 tells truncation from rounding: 2.75 must give index 2, not 3, and -2.75 must give
      // -2.
      EXPECT_EQ(d.ValueForPlain(static_cast<double>(i) + frac), d.ValueForIndex(i));
    }
    // Out of range indices stand for the nearest end.
    EXPECT_EQ(d.ValueForIndex(c.hi + 3), d.ValueForIndex(c.hi));
    EXPECT_EQ(d.ValueForIndex(c.lo - 3), 0);
  }
}

TEST(ControlTest, ListAndOnOffItems) {
  CPluginControl_List list(2, "list", {"A", "B", "C"}, 2, true);
  EXPECT_EQ(list.NumItems(), 3);
  EXPECT_EQ(list.CurrentIndex(), 2);
  EXPECT_STREQ(list.ItemText(1), "B");
  EXPECT_EQ(list.ItemText(3), nullptr);
  EXPECT_EQ(list.ItemText(-1), nullptr);
  // Half the host range falls on the middle of three items, index 1.
  list.SetValue(kControlMax / 2);
  EXPECT_EQ(list.CurrentIndex(), 1);

  CPluginControl_OnOff onOff(FourCC("bypa"), "Bypass", false, true);
  EXPECT_FALSE(onOff.IsOn());
  EXPECT_EQ(onOff.Kind(), kControlOnOff);
  onOff.SetValue(kControlMax);
  EXPECT_TRUE(onOff.IsOn());
}

TEST(ControlTest, LinearValuesAreLimitedAndSnappedToTheStep) {
  CPluginControl_Linear lin(3, "Gain", -60.0, 12.0, 0.1, 0.0, true);
  EXPECT_NEAR(lin.CurrentValue(), 0.0, 1e-9);
  EXPECT_EQ(lin.ValueForPlain(-100.0), 0);
  EXPECT_EQ(lin.ValueForPlain(100.0), kControlMax);
  EXPECT_DOUBLE_EQ(lin.PlainForValue(0), -60.0);
  EXPECT_DOUBLE_EQ(lin.PlainForValue(kControlMax), 12.0);
  // A range of 72 spread over a 32-bit host value has steps of at least 3e-8, coarser than the
  // 1e-9 allowed here, so values come back this close only through snapping to the 0.1 step.
  for (double v : {-59.9, -23.0, -0.1, 6.5, 11.9}) EXPECT_NEAR(lin.PlainForValue(lin.ValueForPlain(v)), v, 1e-9);
  // A negative host value is stored as 0.
  lin.SetValue(-5);
  EXPECT_EQ(lin.Value(), 0);
}
