// Counting and cutting UTF-8 texts by characters, and what a number text is.
#include <gtest/gtest.h>

#include <string>

#include "framework/plug/PlugText.h"

using namespace kvplug;

TEST(PlugText, CharactersAreCountedAndCutWhole) {
  struct Case {
    const char* text;
    std::size_t length;
    std::size_t cutTo;
    const char* cut;
  };
  const Case cases[] = {
      {"-23.0", 5, 3, "-23"},
      {"\xC3\xA9t\xC3\xA9", 3, 2, "\xC3\xA9t"},                   // two-byte characters
      {"\xE2\x82\xAC\xE2\x82\xAC", 2, 1, "\xE2\x82\xAC"},          // three-byte characters
      {"a\xF0\x9F\x8E\xB5" "b", 3, 2, "a\xF0\x9F\x8E\xB5"},        // a four-byte character
      {"\xFF\xC3", 2, 1, "\xFF"},                                  // bytes that start nothing
      {"\x80\x80x", 3, 2, "\x80\x80"},                             // stray continuation bytes
      {"", 0, 4, ""},
      {"abc", 3, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8Length(c.text), c.length) << c.text;
    EXPECT_EQ(TruncateUtf8Chars(c.text, c.cutTo), c.cut) << c.text;
  }
}

TEST(PlugText, ACharacterBeingTypedIsRecognised) {
  EXPECT_TRUE(Utf8EndsInsideCharacter("a\xC3"));
  EXPECT_TRUE(Utf8EndsInsideCharacter("\xE2\x82"));
  EXPECT_FALSE(Utf8EndsInsideCharacter("\xE2\x82\xAC"));
  EXPECT_FALSE(Utf8EndsInsideCharacter("abc"));
  EXPECT_FALSE(Utf8EndsInsideCharacter(""));
  EXPECT_FALSE(Utf8EndsInsideCharacter("\x80"));
  EXPECT_TRUE(Utf8EndsInsideCharacter("\xF0\x9F\x8E"));
}

// A text that must be one number: read, or why it is none. A number beyond the double range is
// not finite; one other than 0 nearer to 0 than the smallest double underflows; anything after
// the number makes the text no number, whatever the number was.
TEST(PlugText, AWholeNumberTextIsReadOrSaysWhyItIsNone) {
  using R = NumberParse;
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const std::string huge = "1" + std::string(400, '0');
  struct Case {
    std::string text;
    R result;
    double value;  // when read (kOk)
  };
  const Case cases[] = {
      {"1.5", R::kOk, 1.5},
      {" -2e3 ", R::kOk, -2000.0},
      {"1e-310", R::kOk, 1e-310},  // a subnormal double is held
      {"0e99999", R::kOk, 0.0},
      {"0.0001e312", R::kOk, 1e308},
      {"nan", R::kNonFinite, 0},
      {"-inf", R::kNonFinite, 0},
      {"infinity", R::kNonFinite, 0},
      {"1e999", R::kNonFinite, 0},
      {"-1.8e308", R::kNonFinite, 0},
      {huge, R::kNonFinite, 0},
      {"0.00001e99999999999999999999", R::kNonFinite, 0},
      {"1e-400", R::kUnderflow, 0},
      {"-2e-324", R::kUnderflow, 0},
      {"123456e-330", R::kUnderflow, 0},
      {tiny, R::kUnderflow, 0},
      {"1000e-99999999999999999999", R::kUnderflow, 0},
      {"nanx", R::kNotANumber, 0},
      {"inf inf", R::kNotANumber, 0},
      {"1e999x", R::kNotANumber, 0},
      {"1e-400x", R::kNotANumber, 0},
      {"1.5x", R::kNotANumber, 0},
      {"abc", R::kNotANumber, 0},
      {"", R::kNotANumber, 0},
      {"--1", R::kNotANumber, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    double v = 7.0;
    EXPECT_EQ(ParseWholeDouble(c.text.c_str(), &v), c.result);
    // The value read, 0 for no number, and the caller's own for a number that cannot be held.
    const double kept = c.result == R::kOk ? c.value : c.result == R::kNotANumber ? 0.0 : 7.0;
    EXPECT_EQ(v, kept);
  }
}
