#pragma once
// The step of every switch: one position on, back to the first after the last.

// value + 1 / (positions - 1) (+ 1 for fewer than two positions); a value above 1.001 wraps to
// 0, so sums of thirds that miss 1.0 by a rounding still count as the last position.
double NextSwitchValue(double value, int positions);
