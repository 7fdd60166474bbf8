#pragma once
// How the meters and the graph place levels: the dB scale they show, the fraction of a level
// on it, the pixel row of a fraction, and the level texts they print.
#include <cstddef>

namespace kvctl {

// The scale the meters show their levels on.
inline constexpr double kScaleBottomDb = -60.0;
inline constexpr double kScaleTopDb = 0.0;
// Levels below this are "no level" and print as "---".
inline constexpr double kNoLevelBelowDb = -143.9;

// A meter scale in whole decibels, as the bars, the scales and the history graph show it: the
// top and bottom are floor(level - offset + 0.5) of the maximum and minimum levels, and the
// grid steps follow the range: 3 and 1 dB below 45 dB, 6 and 3 dB below 66 dB, else 12 and 6.
struct WholeDbScale {
  double top = 0.0;
  double bottom = 0.0;
  double range = 0.0;  // top - bottom
  double majorStep = 12.0;
  double minorStep = 6.0;
};
WholeDbScale WholeDbScaleOf(double maxLevel, double minLevel, double refOffset);

// Where db lies on [lo, hi] as a fraction from the bottom, clamped to [0, 1]; 0 for NaN or an
// empty scale.
double ScaleFraction(double db, double lo = kScaleBottomDb, double hi = kScaleTopDb);

// The row of a fraction from the bottom of [top, bottom): 0 gives bottom, 1 gives top.
int RowForFraction(double fraction, int top, int bottom);

// A value with one decimal, "+" before a value above 0.
void FormatSigned(double v, char* out, std::size_t size);

// A level: "---" below kNoLevelBelowDb, else FormatSigned.
void FormatLevel(double db, char* out, std::size_t size);

}  // namespace kvctl
