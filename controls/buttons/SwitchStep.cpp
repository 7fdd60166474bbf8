/*
 * Steps a switch through its positions: three give 0, 0.5, 1, 0.
 */
#include "controls/buttons/SwitchStep.h"

double NextSwitchValue(double value, int positions) {
  value += positions >= 2 ? 1.0 / (positions - 1) : 1.0;
  return value > 1.001 ? 0.0 : value;
}
