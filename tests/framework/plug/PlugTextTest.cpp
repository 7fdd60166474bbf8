// Counting and cutting UTF-8 texts by characters.
#include <gtest/gtest.h>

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
