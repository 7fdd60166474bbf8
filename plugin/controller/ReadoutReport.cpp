// The editor's readouts as a host can list them: each readout's caption, value text and unit
// text exactly as its controls hold them.
#include "controls/buttons/ITextControl_SVG1.h"
#include "plugin/controller/EditorController.h"

namespace {

// Holds pointers to members of ControlIndices instead of indices, so the table can be constant
// while the actual index is read from mControlIdx at each report.
struct ReadoutEntry {
  const char* name;
  int ControlIndices::*caption;  // null: no caption of its own
  int ControlIndices::*value;
  int ControlIndices::*unit;     // null: the unit is part of the value text
};

// The order here is the order in which the sink receives the readouts. For "Time" the unit slot
// names the time format control, so that control's text arrives as the unit.
constexpr ReadoutEntry kReadouts[] = {
    {"IL", &ControlIndices::mILCaptionControlIdx, &ControlIndices::mILValueControlIdx,
     &ControlIndices::mILUnitControlIdx},
    {"IL second", nullptr, &ControlIndices::mILSubValueControlIdx, nullptr},
    {"IL alerts", nullptr, &ControlIndices::mILAlertCountControlIdx, nullptr},
    {"SL", &ControlIndices::mSLCaptionControlIdx, &ControlIndices::mSLValueControlIdx,
     &ControlIndices::mSLUnitControlIdx},
    {"SL Max", nullptr, &ControlIndices::mSLMaxControlIdx, nullptr},
    {"SL alerts", nullptr, &ControlIndices::mSLAlertCountControlIdx, nullptr},
    {"ML", &ControlIndices::mMLCaptionControlIdx, &ControlIndices::mMLValueControlIdx,
     &ControlIndices::mMLUnitControlIdx},
    {"ML Max", nullptr, &ControlIndices::mMLMaxControlIdx, nullptr},
    {"Time", &ControlIndices::mTimeCaptionControlIdx, &ControlIndices::mTimeValueControlIdx,
     &ControlIndices::mTimeFormatControlIdx},
    {"Range", &ControlIndices::mRangeCaptionControlIdx, &ControlIndices::mRangeValueControlIdx,
     &ControlIndices::mRangeUnitControlIdx},
    {"Range second", nullptr, &ControlIndices::mRangeSubValueControlIdx, nullptr},
    {"Range Low", nullptr, &ControlIndices::mRangeLowControlIdx, nullptr},
    {"Range High", nullptr, &ControlIndices::mRangeHighControlIdx, nullptr},
    {"Peak", &ControlIndices::mPeakCaptionControlIdx, &ControlIndices::mPeakValueControlIdx,
     &ControlIndices::mPeakUnitControlIdx},
    {"Peak alerts", nullptr, &ControlIndices::mPeakAlertCountControlIdx, nullptr},
};

}  // namespace

// Calls the sink synchronously, once per readout whose value control is found. The text pointers
// belong to the controls' own strings, so a sink that needs them after a text changes must copy
// them.
void EditorController::ReportReadoutTexts(IPlugBase::ReadoutSink sink, void* context) const {
  if (!sink) return;
  auto textOf = [this](int ControlIndices::*slot) -> const ITextControl_SVG1* {
    // A null slot has to be caught before it is applied to mControlIdx, since dereferencing a null
    // member pointer is undefined.
    if (!slot) return nullptr;
    return dynamic_cast<const ITextControl_SVG1*>(EditorControl(mControlIdx.*slot));
  };
  for (const ReadoutEntry& r : kReadouts) {
    const ITextControl_SVG1* value = textOf(r.value);
    // Without a value control the whole readout is left out, whereas a missing caption or unit
    // just becomes an empty text: "SL Max" reports its value between two empty strings.
    if (!value) continue;
    const ITextControl_SVG1* caption = textOf(r.caption);
    const ITextControl_SVG1* unit = textOf(r.unit);
    // A hidden readout is still reported; the last argument is then false.
    sink(context, r.name, caption ? caption->mStr.c_str() : "", value->mStr.c_str(),
         unit ? unit->mStr.c_str() : "", !value->mHide);
  }
}
