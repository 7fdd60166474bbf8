#include "meter/MeasurementClock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int64_t kTenthsPerDay = 24 * 36000;

bool UsableRate(double rate) { return std::isfinite(rate) && rate > 0.0; }

}  // namespace

ElapsedTimer MeasurementClock::Timer(double rate) const {
  ElapsedTimer t;
  if (!UsableRate(rate)) return t;
  // frames * 10 is exact in a double far beyond a day at any rate, and the quotient of two
  // whole numbers is rounded correctly: a whole tenth at a whole rate floors to itself.
  const double tenths = std::floor(static_cast<double>(mFrames) * 10.0 / rate);
  const std::int64_t inDay = static_cast<std::int64_t>(std::fmod(tenths, double(kTenthsPerDay)));
  t.hours = static_cast<int>(inDay / 36000);
  t.minutes = static_cast<int>(inDay / 600 % 60);
  t.seconds = static_cast<int>(inDay / 10 % 60);
  t.tenths = static_cast<int>(inDay % 10);
  return t;
}

void MeasurementClock::ContinueFrom(const ElapsedTimer& shown, double rate,
                                    std::int64_t extraFrames) {
  if (!UsableRate(rate)) return;
  const auto field = [](int v) { return static_cast<std::int64_t>(std::max(v, 0)); };
  const std::int64_t tenths = field(shown.hours) * 36000 + field(shown.minutes) * 600 +
                              field(shown.seconds) * 10 + field(shown.tenths);
  // The tenth's first whole frame: rounded up, so that the timer shows that tenth again.
  const double first = std::ceil(static_cast<double>(tenths % kTenthsPerDay) * rate / 10.0);
  mFrames = static_cast<std::int64_t>(first) + std::max<std::int64_t>(extraFrames, 0);
}
