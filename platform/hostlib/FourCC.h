#pragma once
// Four-character codes ('WR29', 'bypa', ...) as the host stores them: the first character in
// the most significant byte of a 32-bit value.
#include <cstdint>

namespace hostlib {

using OSType = std::uint32_t;

// FourCC("WR29") == 0x57523239. Exactly four characters; anything else does not compile.
constexpr OSType FourCC(const char (&code)[5]) {
  return (static_cast<OSType>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<OSType>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<OSType>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<OSType>(static_cast<unsigned char>(code[3]));
}

// The four characters of a code, for messages and listings (non-printable bytes become '.').
struct FourCCText {
  char text[5];
};
constexpr FourCCText FourCCToText(OSType code) {
  FourCCText t{};
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = static_cast<unsigned char>((code >> (24 - 8 * i)) & 0xFF);
    t.text[i] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
  }
  t.text[4] = '\0';
  return t;
}

}  // namespace hostlib
