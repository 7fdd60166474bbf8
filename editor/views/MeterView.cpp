// The meter view: its outline panel, the loudness scale behind the short-term and momentary
// loudness bars and the dynamics bar, and the peak scale behind the ten channel peak bars. Each
// scale comes before its bars, so the bars draw over its ticks. After the rows the view takes
// its look and scale from the settings through the plug-in's meter-view set-up, the same one
// the display refresh runs.
#include "editor/layout/LayoutBuilder.h"
#include "editor/views/Views.h"

namespace kveditor {

namespace {

constexpr int kList = kMeterViewList;
constexpr int kPeak = ControlIndices::kFirstPeakMeter;

// Channel peak bar k: 16 pixels wide, every 24 pixels from x = 544.
constexpr LayoutRow PeakBar(int k, IndexMember index) {
  return {Role::kBarMeter,
          kStyleNone,
          {544 + 24 * k, 64, 16, 354},
          kCmdResetAlertsPeakMeter,
          {},
          nullptr,
          kList,
          index};
}

// clang-format off
constexpr LayoutRow kMeterRows[] = {
    {Role::kPanel, kStyleViewOutline, {324, 54, 476, 370}, -1, {}, nullptr, kList},
    {Role::kMeterScale, kStyleNone, {368, 96, 132, 306}, -1, {}, nullptr, kList,
     MeterIdx<ControlIndices::kLoudnessScale>},
    {Role::kBarMeter, kStyleNone, {376, 64, 32, 354}, kCmdResetAlertsSL, {}, nullptr, kList,
     MeterIdx<ControlIndices::kSLMeter>},
    {Role::kBarMeter, kStyleNone, {416, 64, 32, 354}, kCmdResetAlertsML, {}, nullptr, kList,
     MeterIdx<ControlIndices::kMLMeter>},
    {Role::kRangeBar, kStyleNone, {456, 64, 32, 354}, -1, {}, nullptr, kList,
     MeterIdx<ControlIndices::kRangeBar>},
    {Role::kMeterScale, kStyleNone, {536, 96, 248, 306}, -1, {}, nullptr, kList,
     MeterIdx<ControlIndices::kPeakScale>},
    PeakBar(0, MeterIdx<kPeak + 0>),
    PeakBar(1, MeterIdx<kPeak + 1>),
    PeakBar(2, MeterIdx<kPeak + 2>),
    PeakBar(3, MeterIdx<kPeak + 3>),
    PeakBar(4, MeterIdx<kPeak + 4>),
    PeakBar(5, MeterIdx<kPeak + 5>),
    PeakBar(6, MeterIdx<kPeak + 6>),
    PeakBar(7, MeterIdx<kPeak + 7>),
    PeakBar(8, MeterIdx<kPeak + 8>),
    PeakBar(9, MeterIdx<kPeak + 9>),
};
// clang-format on

}  // namespace

void BuildMeterView(LayoutBuilder& b) {
  b.Build(kMeterRows);
  if (b.Target().meterViewBuilt) b.Target().meterViewBuilt();
}

}  // namespace kveditor
