/*
 * Pins down how colour text and packed numbers become colours and back. A table runs texts through
 * ColorFromHexString and compares the result channel by channel; a second test takes ColorRecord
 * through text, packed number and colour. Malformed or missing text gives opaque black or a partly
 * filled colour, not an error.
 */
#include <gtest/gtest.h>

#include "controls/kit/ColorFromHexString.h"

namespace {

struct Case {
  const char* text;
  IColor expected;  // alpha, red, green, blue
};

TEST(ColorFromHexString, Texts) {
  // "#1234567" reads as 0x1234567: above its low 16 bits stands 0x123 = 291, which is held at 255
  // for red, while green is 0x45 = 69 and blue 0x67 = 103.
  const Case cases[] = {
      {"#9496A0", IColor(255, 148, 150, 160)},
      {"#FF382D", IColor(255, 255, 56, 45)},
      {"#ff382d", IColor(255, 255, 56, 45)},
      {"#FF382D\n", IColor(255, 255, 56, 45)},
      {"#FF382D\r\n", IColor(255, 255, 56, 45)},
      {"#000000", IColor(255, 0, 0, 0)},
      {"#FFFFFF", IColor(255, 255, 255, 255)},
      {"#", IColor(255, 0, 0, 0)},
      {"", IColor(255, 0, 0, 0)},
      {"#xyz", IColor(255, 0, 0, 0)},
      {"#GG0000", IColor(255, 0, 0, 0)},
      {"FF382D", IColor(255, 15, 56, 45)},  // the first character is always skipped
      {"#FFF", IColor(255, 0, 15, 255)},    // fills from the right, no shorthand
      {"#2D", IColor(255, 0, 0, 45)},
      {"# 0x12AB34", IColor(255, 0x12, 0xAB, 0x34)},
      {"#12 34", IColor(255, 0, 0, 0x12)},
      // More than six digits or a sign: every channel stays within 0..255.
      {"#1234567", IColor(255, 255, 69, 103)},
      {"#FFFFFFFF", IColor(255, 0, 0, 0)},        // -1 as a signed number
      {"#7FFFFFFF", IColor(255, 255, 255, 255)},
      {"#123456789ABC", IColor(255, 0, 0, 0)},    // too large: saturates to 0xFFFFFFFF = -1
      {"#-1", IColor(255, 0, 0, 0)},
      {"#+10", IColor(255, 0, 0, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const IColor got = ColorFromHexString(c.text);
    EXPECT_EQ(got.A, c.expected.A);
    EXPECT_EQ(got.R, c.expected.R);
    EXPECT_EQ(got.G, c.expected.G);
    EXPECT_EQ(got.B, c.expected.B);
  }
  EXPECT_EQ(ColorFromHexString(nullptr), IColor(255, 0, 0, 0));
}

}  // namespace

#include "plugin/controller/ColorRecord.h"

namespace {

TEST(ColorRecord, PacksAndUnpacks) {
  const ColorRecord r = ColorRecord::FromText("#434343");
  // 0x43 is 67, and 67 x 65536 + 67 x 256 + 67 = 4408131.
  EXPECT_EQ(r.packed, 4408131);
  EXPECT_EQ(r.color, IColor(255, 0x43, 0x43, 0x43));
  const ColorRecord back = ColorRecord::FromPacked(0xFF382D);
  EXPECT_EQ(back.color, IColor(255, 255, 56, 45));
  EXPECT_EQ(back.packed, 0xFF382D);
  EXPECT_EQ(ColorRecord::FromPacked(0x1FF382D).packed, 0xFF382D);
  // 300 is held at 255 and -5 at 0; alpha has no place in the packed number.
  EXPECT_EQ(PackColor(IColor(255, 300, -5, 16)), 0xFF0010);
}

}  // namespace
