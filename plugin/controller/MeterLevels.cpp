/*
 * Turns a meter group's stored levels into an ordered, non-empty range and reads its zone colours,
 * so scales and bars can share one result.
 */
#include "plugin/controller/MeterLevels.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "plugin/controller/EditorController.h"

MeterLevels OrderedMeterLevels(const EditorController& controller, int maxParam, double refOffset) {
  MeterLevels m;
  m.max = std::max(controller.Setting(maxParam), controller.Setting(maxParam + 5));
  m.min = std::min(controller.Setting(maxParam), controller.Setting(maxParam + 5));
  // Equal after rounding means no height: with offset 0, -23.2 and -23.4 both give -23, so max
  // becomes -22.4. This precedes the clamp, which needs the final range.
  if (std::floor(m.max - refOffset + 0.5) <= std::floor(m.min - refOffset + 0.5))
    m.max = m.min + 1.0;
  for (int i = 0; i < IMeterControl::kNumSplits; ++i)
    m.split[i] = std::clamp(controller.Setting(maxParam + 1 + i), m.min, m.max);
  std::sort(std::begin(m.split), std::end(m.split), std::greater<double>());
  return m;
}

void MeterZoneColors(const EditorController& controller, int firstSplitColor,
                     IColor out[IMeterControl::kNumZones]) {
  for (int z = 0; z < IMeterControl::kNumZones; ++z)
    out[z] = controller.ColorOf(firstSplitColor + z).color;
}
