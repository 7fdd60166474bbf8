/*
 * Turns levels into whole-decibel scales, fractions of a scale, pixel rows and texts. The
 * functions keep no state; a caller can feed ScaleFraction's result to RowForFraction to place a
 * level.
 */
#include "controls/kit/LevelScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvctl {

WholeDbScale WholeDbScaleOf(double maxLevel, double minLevel, double refOffset) {
  WholeDbScale s;
  s.top = std::floor(maxLevel - refOffset + 0.5);
  s.bottom = std::floor(minLevel - refOffset + 0.5);
  s.range = s.top - s.bottom;
  if (s.range < 45.0) {
    s.majorStep = 3.0;
    s.minorStep = 1.0;
  } else if (s.range < 66.0) {
    s.majorStep = 6.0;
    s.minorStep = 3.0;
  }
  return s;
}

double ScaleFraction(double db, double lo, double hi) {
  const double range = hi - lo;
  // Negated so that a NaN range counts as empty too.
  if (!(range > 0.0) || std::isnan(db)) return 0.0;
  return std::clamp((db - lo) / range, 0.0, 1.0);
}

int RowForFraction(double fraction, int top, int bottom) {
  const double f = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
  const int h = std::max(bottom - top, 0);
  // Truncation favours the bottom: 0.255 of 100 rows goes up 25, not 26.
  return bottom - static_cast<int>(f * h);
}

void FormatSigned(double v, char* out, std::size_t size) {
  if (!out || size == 0) return;
  std::snprintf(out, size, v > 0.0 ? "+%.1f" : "%.1f", v);
}

void FormatLevel(double db, char* out, std::size_t size) {
  if (!out || size == 0) return;
  // Negated so that NaN prints as no level.
  if (!(db >= kNoLevelBelowDb)) {
    std::snprintf(out, size, "---");
    return;
  }
  FormatSigned(db, out, size);
}

}  // namespace kvctl
