// The loudness match and limiter strip under the readout panel: three buttons that match the
// integrated, the maximum short-term or the maximum momentary loudness to the loudness target,
// the target's value box and unit, and the limiter's switch, ceiling value box and unit.
#include "editor/layout/LayoutBuilder.h"
#include "editor/views/Views.h"

namespace kveditor {

namespace {

using CI = ControlIndices;

// clang-format off
constexpr LayoutRow kStripRows[] = {
    {Role::kText, kStyleStripCaption, {7, 376, 30, 12}, -1, "Loudness Match"},
    {Role::kPushButton, kStyleMatchILButton, {8, 397, 26, 24}, kCmdMatchIL, {},
     "Match IL with loudness target level"},
    {Role::kPushButton, kStyleMatchSLButton, {41, 397, 26, 24}, kCmdMatchSLMax, {},
     "Match SL Max. with loudness target level"},
    {Role::kPushButton, kStyleMatchMLButton, {74, 397, 26, 24}, kCmdMatchMLMax, {},
     "Match ML Max. with loudness target level"},
    {Role::kSteppedValueBox, kStyleStripValue, {107, 395, 48, 24}, kLoudness_Target, {},
     "Loudness target for gain matching"},
    {Role::kText, kStyleTargetUnit, {156, 407, 30, 12}, -1, "dBFS"},
    {Role::kText, kStyleStripCaption, {191, 376, 30, 12}, -1, "Limiter"},
    {Role::kSwitch, kStyleLimiterButton, {192, 397, 26, 24}, kEnableLimiter, {},
     "Enable Peak/TP Limiter"},
    {Role::kSteppedValueBox, kStyleStripValue, {222, 395, 48, 24}, kPeak_Limit, {},
     "Peak/TP limiter ceiling"},
    {Role::kText, kStyleCeilingUnit, {271, 407, 30, 12}, -1, TextSource::kPeakUnit, nullptr,
     kNoPage, Idx<&CI::mCeilingUnitControlIdx>},
};
// clang-format on

}  // namespace

void BuildLimiterStripView(LayoutBuilder& b) { b.Build(kStripRows); }

}  // namespace kveditor
