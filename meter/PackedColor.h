// A colour setting as the meter keeps it: the packed value (red << 16) + (green << 8) + blue
// of its "#RRGGBB" text. The meter stores and exchanges only this number; what draws a colour
// turns it into its own colour type.
#pragma once

namespace kvmeter {

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True for "#" followed by exactly six hexadecimal digits.
constexpr bool IsColorText(const char* text) {
  if (!text || text[0] != '#') return false;
  for (int i = 1; i <= 6; ++i) {
    if (HexDigit(text[i]) < 0) return false;
  }
  return text[7] == '\0';
}

// The packed value of a "#RRGGBB" text; 0 (black) for any other text.
constexpr int PackedColorOfText(const char* text) {
  if (!IsColorText(text)) return 0;
  int packed = 0;
  for (int i = 1; i <= 6; ++i) packed = packed * 16 + HexDigit(text[i]);
  return packed;
}

}  // namespace kvmeter
