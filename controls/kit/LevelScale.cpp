#include "controls/kit/LevelScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvctl {

double ScaleFraction(double db, double lo, double hi) {
  const double range = hi - lo;
  if (!(range > 0.0) || std::isnan(db)) return 0.0;
  return std::clamp((db - lo) / range, 0.0, 1.0);
}

int RowForFraction(double fraction, int top, int bottom) {
  const double f = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
  const int h = std::max(bottom - top, 0);
  return bottom - static_cast<int>(f * h);
}

void FormatSigned(double v, char* out, std::size_t size) {
  if (!out || size == 0) return;
  std::snprintf(out, size, v > 0.0 ? "+%.1f" : "%.1f", v);
}

void FormatLevel(double db, char* out, std::size_t size) {
  if (!out || size == 0) return;
  if (!(db >= kNoLevelBelowDb)) {
    std::snprintf(out, size, "---");
    return;
  }
  FormatSigned(db, out, size);
}

}  // namespace kvctl
