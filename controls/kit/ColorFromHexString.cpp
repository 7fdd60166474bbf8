#include "controls/kit/ColorFromHexString.h"

#include <cstdint>

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One hexadecimal number read as a 32-bit strtoul reads it: a value too large for 32 bits
// saturates to 0xFFFFFFFF, and a minus sign negates modulo 2^32.
uint32_t ReadHex32(const char* s) {
  while (IsSpace(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') {
    negative = *s == '-';
    ++s;
  }
  // "0x" counts as a prefix only when a digit follows; otherwise the "0" is the number.
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && HexDigitValue(s[2]) >= 0) s += 2;
  uint64_t value = 0;
  bool overflow = false;
  for (int d; (d = HexDigitValue(*s)) >= 0; ++s) {
    value = value * 16 + static_cast<uint64_t>(d);
    if (value > 0xFFFFFFFFull) {
      overflow = true;
      value = 0xFFFFFFFFull;  // keep the accumulator bounded while the digits run on
    }
  }
  if (overflow) return 0xFFFFFFFFu;
  const uint32_t v = static_cast<uint32_t>(value);
  return negative ? static_cast<uint32_t>(0u - v) : v;
}

int ClampChannel(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v)); }

}  // namespace

IColor ColorFromHexString(const char* text) {
  IColor color(255, 0, 0, 0);
  if (!text || text[0] == '\0') return color;
  // Taken as a signed number, as the packed colour is an int; the divisions truncate toward
  // zero and the remainders take the dividend's sign, so negative numbers give negative
  // channels, which the clamp turns into 0.
  const int32_t v = static_cast<int32_t>(ReadHex32(text + 1));
  color.R = ClampChannel(v / 65536);
  color.G = ClampChannel((v / 256) % 256);
  color.B = ClampChannel(v % 256);
  return color;
}
