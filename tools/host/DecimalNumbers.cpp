#include "tools/host/DecimalNumbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace kvhost {

bool ParseDecimal(const std::string& text, bool signAllowed, double* out) {
  std::size_t i = 0;
  if (signAllowed && i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') digits = true;
    else if (c == '.' && !point) point = true;
    else return false;
  }
  if (!digits) return false;
  // The text is a plain decimal number now, which strtod reads whole in any locale that has a
  // point (the tools never change theirs).
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool ParseWholeNumber(const std::string& text, long long lo, long long hi, long long* out) {
  // Eighteen digits never overflow; more are beyond any range asked for.
  if (text.empty() || text.size() > 18) return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace kvhost
