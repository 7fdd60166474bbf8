#include "framework/plug/PlugText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <vector>

namespace kvplug {

std::string FormatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 17) decimals = 17;
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The largest double in fixed notation has 309 integer digits.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return std::string();
  return std::string(buf, res.ptr);
}

std::string FormatInt(long long value) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether a decimal number that from_chars found out of the double range lies above it (else
// it lies between 0 and the smallest double): the power of ten of its first digit other than
// 0, from where that digit stands and from its exponent, is above 0.
bool BeyondTheRange(const char* number, const char* end) {
  long long digitPower = 0;  // of the first digit other than 0
  bool seen = false, inFraction = false;
  const char* p = number;
  for (; p < end && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      inFraction = true;
    } else if (seen) {
      if (!inFraction) ++digitPower;
    } else if (inFraction) {
      --digitPower;
      seen = *p != '0';
    } else if (*p != '0') {
      seen = true;
    }
  }
  long long exponent = 0;
  bool negative = false;
  if (p < end) {
    ++p;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Saturated far beyond any power the digits' count can make up for.
    for (; p < end && exponent < (1LL << 40); ++p) exponent = exponent * 10 + (*p - '0');
  }
  return digitPower + (negative ? -exponent : exponent) > 0;
}

// ParseDouble, also giving where the number ended (*end, for every result but kNotANumber).
NumberParse ParseDoubleAt(const char* text, double* out, const char** end) {
  if (!text) {
    *out = 0.0;
    return NumberParse::kNotANumber;
  }
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool negate = false;
  if (*p == '+') {
    ++p;
  } else if (*p == '-') {
    negate = true;
    ++p;
  }
  // from_chars accepts a '-' of its own; a second sign is not a number for strtod either.
  if (*p == '+' || *p == '-') {
    *out = 0.0;
    return NumberParse::kNotANumber;
  }
  const char* last = p + std::strlen(p);
  double v = 0.0;
  auto res = std::from_chars(p, last, v, std::chars_format::general);
  if (res.ec == std::errc::invalid_argument) {
    *out = 0.0;
    return NumberParse::kNotANumber;
  }
  *end = res.ptr;
  if (res.ec == std::errc::result_out_of_range)
    return BeyondTheRange(p, res.ptr) ? NumberParse::kNonFinite : NumberParse::kUnderflow;
  if (!std::isfinite(v)) return NumberParse::kNonFinite;
  *out = negate ? -v : v;
  return NumberParse::kOk;
}

}  // namespace

NumberParse ParseDouble(const char* text, double* out) {
  const char* end = nullptr;
  return ParseDoubleAt(text, out, &end);
}

NumberParse ParseWholeDouble(const char* text, double* out) {
  const char* end = nullptr;
  double v = 0.0;
  const NumberParse r = ParseDoubleAt(text, &v, &end);
  if (r == NumberParse::kNotANumber) {
    *out = 0.0;
    return r;
  }
  while (IsBlank(*end)) ++end;
  if (*end != '\0') {
    *out = 0.0;
    return NumberParse::kNotANumber;
  }
  if (r == NumberParse::kOk) *out = v;
  return r;
}

std::string TruncateUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t n = maxBytes;
  // Step back over continuation bytes (10xxxxxx) so that no sequence is cut.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return std::string(text.substr(0, n));
}

namespace {
// Length of the valid UTF-8 sequence at p (n bytes left), or 0 when it is not one.
std::size_t ValidSequence(const unsigned char* p, std::size_t n) {
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < n && p[i] >= lo && p[i] <= hi;
  };
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
  if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return cont(1) && cont(2) ? 3 : 0;
  if (b == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
  if (b == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (b >= 0xF1 && b <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  if (b == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}
}  // namespace

namespace {
// Bytes of the character at p: its valid sequence, or the one byte that starts none.
std::size_t CharacterBytes(const unsigned char* p, std::size_t n) {
  const std::size_t len = ValidSequence(p, n);
  return len ? len : 1;
}
}  // namespace

std::size_t Utf8Length(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += CharacterBytes(p + i, text.size() - i)) ++count;
  return count;
}

std::string TruncateUtf8Chars(std::string_view text, std::size_t maxChars) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < maxChars; ++count)
    i += CharacterBytes(p + i, text.size() - i);
  return std::string(text.substr(0, i));
}

std::string TruncateWithEllipsis(std::string_view text, int maxChars) {
  // Where each character starts, counted as Utf8Length counts them.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); i += CharacterBytes(p + i, text.size() - i))
    starts.push_back(i);
  const int count = static_cast<int>(starts.size());
  if (maxChars < 7 || text.empty() || count < maxChars) return std::string(text);
  const int half = maxChars / 2;
  const int head = half - 2;
  const int tail = maxChars - half - 3;
  std::string out(text.substr(0, starts[static_cast<std::size_t>(head)]));
  out += " ... ";
  out += text.substr(starts[static_cast<std::size_t>(count - tail)]);
  return out;
}

bool Utf8EndsInsideCharacter(std::string_view text) {
  std::size_t k = 0;  // continuation bytes at the end
  while (k < 3 && k < text.size() &&
         (static_cast<unsigned char>(text[text.size() - 1 - k]) & 0xC0) == 0x80)
    ++k;
  if (k == text.size()) return false;
  const unsigned char lead = static_cast<unsigned char>(text[text.size() - 1 - k]);
  const std::size_t expected = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 1;
  return k + 1 < expected;
}

std::string ToValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n;) {
    const std::size_t len = ValidSequence(p + i, n - i);
    if (len) {
      out.append(text.data() + i, len);
      i += len;
    } else {
      out += static_cast<char>(0xC0 | (p[i] >> 6));
      out += static_cast<char>(0x80 | (p[i] & 0x3F));
      ++i;
    }
  }
  return out;
}

std::string ShownText(std::string_view text, std::size_t maxBytes) {
  std::string out;
  const std::size_t n = std::min(text.size(), maxBytes);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      const char* const kHex = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  if (text.size() > maxBytes) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

char* CopyBounded(char* dst, std::size_t dstSize, std::string_view src) {
  if (!dst || dstSize == 0) return dst;
  std::string cut = TruncateUtf8(src, dstSize - 1);
  std::memcpy(dst, cut.data(), cut.size());
  dst[cut.size()] = '\0';
  return dst;
}

}  // namespace kvplug
