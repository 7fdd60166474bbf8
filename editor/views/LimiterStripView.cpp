// The loudness match and limiter strip under the readout panel: so far the limiter's caption,
// switch, ceiling value and ceiling unit.
#include "editor/LayoutBuilder.h"
#include "editor/views/Views.h"

namespace kveditor {

namespace {

using CI = ControlIndices;

// clang-format off
constexpr LayoutRow kLimiterRows[] = {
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

void BuildLimiterStripView(LayoutBuilder& b) { b.Build(kLimiterRows); }

}  // namespace kveditor
