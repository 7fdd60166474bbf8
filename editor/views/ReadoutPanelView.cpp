// The readout panel: six cells (IL, SL, ML on the left; time, range and peak on the right),
// each with its value background, caption, value, click area for the alert reset, second
// values, alert counts, units and LED.
#include <cstdio>

#include "editor/layout/LayoutBuilder.h"
#include "editor/views/Views.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

namespace kveditor {

namespace {

using CI = ControlIndices;
// Rows name this in the text field where others put a literal such as "Time" or another
// TextSource, so auto keeps the enum type that selects a text source instead of turning it into a
// string. The main values, second values, alert counts and the range's low and high levels use it.
// The time value does not: it starts from its own literal "00:00:00.0".
constexpr auto kNone = TextSource::kNoValue;

// clang-format off
constexpr LayoutRow kPanelRows[] = {
    {Role::kPanel, kStyleReadoutPanel, {6, 54, 292, 316}, -1, {}, nullptr, kNoPage,
     Idx<&CI::mReadoutPanelControlIdx>},
    {Role::kPanel, kStyleILCell, {16, 64, 134, 92}, -1, {}, nullptr, kNoPage,
     Idx<&CI::mILPanelControlIdx>},
    {Role::kPanel, kStyleSLCell, {16, 166, 134, 92}},
    {Role::kPanel, kStyleMLCell, {16, 268, 134, 92}},
    {Role::kPanel, kStyleTimeCell, {154, 64, 134, 92}},
    {Role::kPanel, kStyleRangeCell, {154, 166, 134, 92}},
    {Role::kPanel, kStylePeakCell, {154, 268, 134, 92}},
    {Role::kPanel, kStyleILValueBackground, {24, 88, 120, 42}},
    {Role::kPanel, kStyleDialogFrame, {24, 88, 120, 42}, -1, {}, nullptr, kNoPage,
     Idx<&CI::mDialogFrameControlIdx>},
    {Role::kPanel, kStyleSLValueBackground, {24, 190, 120, 42}},
    {Role::kPanel, kStyleMLValueBackground, {24, 292, 120, 42}},
    {Role::kPanel, kStyleTimeValueBackground, {162, 88, 120, 42}},
    {Role::kPanel, kStyleRangeValueBackground, {162, 190, 120, 42}},
    {Role::kPanel, kStylePeakValueBackground, {162, 292, 120, 42}},
};
// clang-format on

// clang-format off
constexpr LayoutRow kTextRows[] = {
    // Captions.
    {Role::kText, kStyleILCaption, {24, 64, 120, 20}, -1, "Integrated (IL)", nullptr, kNoPage,
     Idx<&CI::mILCaptionControlIdx>},
    {Role::kText, kStyleSLCaption, {24, 166, 120, 20}, -1, "Short Term (SL)", nullptr, kNoPage,
     Idx<&CI::mSLCaptionControlIdx>},
    {Role::kText, kStyleMLCaption, {24, 268, 120, 20}, -1, "Momentary (ML)", nullptr, kNoPage,
     Idx<&CI::mMLCaptionControlIdx>},
    {Role::kText, kStyleTimeCaption, {162, 64, 120, 20}, -1, "Time", nullptr, kNoPage,
     Idx<&CI::mTimeCaptionControlIdx>},
    {Role::kText, kStyleRangeCaption, {162, 166, 120, 20}, -1, TextSource::kRangeCaption, nullptr,
     kNoPage, Idx<&CI::mRangeCaptionControlIdx>},
    {Role::kText, kStylePeakCaption, {162, 268, 120, 20}, -1, TextSource::kPeakCaption, nullptr,
     kNoPage, Idx<&CI::mPeakCaptionControlIdx>},

    // Values, each with the click area that resets its alerts.
    {Role::kText, kStyleILValue, {32, 96, 96, 24}, -1, kNone, nullptr, kNoPage,
     Idx<&CI::mILValueControlIdx>},
    {Role::kClickArea, kStyleNone, {32, 96, 96, 24}, kCmdResetAlertsIL, {},
     "Integrated (Program) Loudness (in Dialog mode: IL Dialog),click to reset alerts"},
    {Role::kText, kStyleSLValue, {32, 198, 96, 24}, -1, kNone, nullptr, kNoPage,
     Idx<&CI::mSLValueControlIdx>},
    {Role::kClickArea, kStyleNone, {32, 198, 96, 24}, kCmdResetAlertsSL, {},
     "Short Term Loudness, Click to reset alerts"},
    {Role::kText, kStyleMLValue, {32, 300, 96, 24}, -1, kNone, nullptr, kNoPage,
     Idx<&CI::mMLValueControlIdx>},
    {Role::kClickArea, kStyleNone, {32, 300, 96, 24}, kCmdResetAlertsML, {},
     "Momentary Loudness, (in Dialog mode: dialog percentage),click to reset alerts"},
    {Role::kText, kStyleTimeValue, {168, 97, 104, 24}, -1, "00:00:00.0",
     "Time format: elapsed/time code/system time", kNoPage, Idx<&CI::mTimeValueControlIdx>},
    {Role::kText, kStyleRangeValue, {168, 198, 96, 24}, -1, kNone, nullptr, kNoPage,
     Idx<&CI::mRangeValueControlIdx>},
    {Role::kClickArea, kStyleNone, {168, 198, 96, 24}, kCmdResetAlertsRange, {},
     "LRA/PLR/PSR, (in Dialog mode: LRA Dialog),click to reset alerts"},
    {Role::kText, kStylePeakValue, {168, 300, 96, 24}, -1, kNone, nullptr, kNoPage,
     Idx<&CI::mPeakValueControlIdx>},
    {Role::kClickArea, kStyleNone, {168, 300, 96, 24}, kCmdResetAlertsPeak, {},
     "Max. True Peak, click to reset alerts"},

    // Second values.
    {Role::kText, kStyleILSLSecondValue, {24, 137, 72, 14}, -1, kNone, "Integrated Loudness",
     kNoPage, Idx<&CI::mILSubValueControlIdx>},
    {Role::kText, kStyleILSLSecondValue, {24, 239, 72, 14}, -1, kNone, "Max. Short Term Loudness",
     kNoPage, Idx<&CI::mSLMaxControlIdx>},
    {Role::kText, kStyleMLSecondValue, {24, 341, 72, 14}, -1, kNone, "Max. Momentary Loudness",
     kNoPage, Idx<&CI::mMLMaxControlIdx>},
    {Role::kText, kStyleRangeSecondValue, {160, 239, 72, 14}, -1, kNone,
     "PSR/PLR, (in Dialog mode: LRA)", kNoPage, Idx<&CI::mRangeSubValueControlIdx>},

    // Alert counts and the range's low and high levels.
    {Role::kText, kStyleILAlertCount, {14, 117, 32, 10}, -1, kNone, nullptr, kNoPage,
     Idx<&CI::mILAlertCountControlIdx>},
    {Role::kText, kStyleSLAlertCount, {14, 219, 32, 10}, -1, kNone, nullptr, kNoPage,
     Idx<&CI::mSLAlertCountControlIdx>},
    {Role::kText, kStylePeakAlertCount, {150, 321, 32, 10}, -1, kNone, nullptr, kNoPage,
     Idx<&CI::mPeakAlertCountControlIdx>},
    {Role::kText, kStyleRangeLowLevel, {160, 220, 32, 10}, -1, kNone, nullptr, kNoPage,
     Idx<&CI::mRangeLowControlIdx>},
    {Role::kText, kStyleRangeHighLevel, {245, 220, 32, 10}, -1, kNone, nullptr, kNoPage,
     Idx<&CI::mRangeHighControlIdx>},

    // Units and the timer's format.
    {Role::kText, kStyleILUnit, {106, 136, 46, 16}, -1, TextSource::kLoudnessUnit, nullptr,
     kNoPage, Idx<&CI::mILUnitControlIdx>},
    {Role::kText, kStyleSLUnit, {106, 238, 46, 16}, -1, TextSource::kLoudnessUnit, nullptr,
     kNoPage, Idx<&CI::mSLUnitControlIdx>},
    {Role::kText, kStyleMLUnit, {106, 340, 46, 16}, -1, TextSource::kLoudnessUnit, nullptr,
     kNoPage, Idx<&CI::mMLUnitControlIdx>},
    {Role::kText, kStyleTimeFormat, {199, 136, 80, 16}, -1, "hh:mm:ss.s", nullptr, kNoPage,
     Idx<&CI::mTimeFormatControlIdx>},
    {Role::kText, kStyleRangeUnit, {242, 238, 46, 16}, -1, TextSource::kRangeUnit, nullptr,
     kNoPage, Idx<&CI::mRangeUnitControlIdx>},
    {Role::kText, kStylePeakUnit, {242, 340, 46, 16}, -1, TextSource::kPeakUnit, nullptr,
     kNoPage, Idx<&CI::mPeakUnitControlIdx>},

    // The LEDs, all on the one four-frame strip.
    {Role::kImage, kStyleNone, {30, 92, 0, 0}, -1, {}, nullptr, kNoPage,
     Idx<&CI::mILLedControlIdx>, kImageReadoutLed},
    {Role::kImage, kStyleNone, {30, 194, 0, 0}, -1, {}, nullptr, kNoPage,
     Idx<&CI::mSLLedControlIdx>, kImageReadoutLed},
    {Role::kImage, kStyleNone, {30, 296, 0, 0}, -1, {}, nullptr, kNoPage,
     Idx<&CI::mMLLedControlIdx>, kImageReadoutLed},
    {Role::kImage, kStyleNone, {168, 194, 0, 0}, -1, {}, nullptr, kNoPage,
     Idx<&CI::mRangeLedControlIdx>, kImageReadoutLed},
    {Role::kImage, kStyleNone, {168, 296, 0, 0}, -1, {}, nullptr, kNoPage,
     Idx<&CI::mPeakLedControlIdx>, kImageReadoutLed},
};
// clang-format on

}  // namespace

// Works in two passes over the tables, with the no-value text prepared between them, and then
// looks one control up again by its stored index. Positions follow a grid: cells are 134 by 92,
// the columns start at x 16 and 154, and the rows at y 64, 166 and 268. A value background sits 8
// right of and 24 below its cell's corner, so the range cell at (154, 166) has its background at
// (162, 190). Moving a cell means moving its background, texts, click area and LED by the same
// amount, because each row holds absolute coordinates.
void BuildReadoutPanelView(LayoutBuilder& b) {
  // Held by reference because the steps below share this one object: the no-value text is written
  // into it, and its index table is read at the end, after the rows have been built. An index read
  // before its row is built would not yet name that row's control.
  EditorBuildTarget& target = b.Target();
  // The panels go first so that the texts and LEDs of the second table draw over them. The order
  // inside the table matters in the same way: the outer panel, then the cells, then the value
  // backgrounds. The dialogue frame has the same rectangle as the IL value background, (24, 88)
  // and 120 by 42, and follows it so that it lies on top.
  b.Build(kPanelRows);
  // The values show this text until they are first measured.
  if (!target.noValueText.empty())
    std::snprintf(target.noValueText.data(), target.noValueText.size(), "%s", "---");
  // Comes after the no-value text is written, since many of these rows start from it, and before
  // the lookup below, since the IL second value's index comes from its row here. Each click area
  // follows the value text with the same rectangle, so it lies above the text, and it carries the
  // reset command and the tooltip while the text has -1. The time value has no click area and
  // therefore holds its tooltip itself. The LEDs come last because they overlap the value
  // backgrounds: the IL one starts at (30, 92), inside the background that starts at (24, 88).
  b.Build(kTextRows);
  // The IL second value shows only in dialogue gating.
  if (IControl* c = b.Graphics()->GetControl(target.indices->mILSubValueControlIdx))
    c->SetHidden(true);
}

}  // namespace kveditor
