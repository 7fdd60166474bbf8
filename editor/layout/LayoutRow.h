#pragma once
// One row of an editor layout table: everything the builder needs to make one control, give it
// its tooltip, put it on its page list and record its index in the build target. A view is a table
// of these rows plus, at most, a few lines of code for what a row cannot say.
//
//   {role, style id, rectangle, parameter or command, text, tooltip, page list, index member}
//
// Rectangles are given as left, top, width and height in the 832 x 446 base space of the
// editor at GUI scale 1.0; the closing rescale brings them to the current scale.
#include "editor/styles/StyleIds.h"
#include "editor/layout/ControlIndices.h"
#include "editor/layout/EditorBuildTarget.h"
#include "meter/EditorCommandIds.h"
#include "meter/ParamIds.h"

namespace kveditor {

// The class of control a row makes.
enum class Role {
  kText,             // ITextControl_SVG1 showing the row's text
  kPanel,            // IBitmapControl_SVG1, a vector-drawn panel
  kClickArea,        // IControlClick, sending the row's command on a click
  kPushButton,       // IBitmapControlClickNew_SVG1, sending the row's command on a mouse-down
  kValueBox,         // IParameterButton_SVG1 over the row's parameter
  kSteppedValueBox,  // IParameterButton_SVG1Stepped over the row's parameter
  kSwitch,           // ISwitchControl_SVG1 over the row's parameter
  kBarMeter,         // IMeterControl, sending the row's command on a click
  kRangeBar,         // IDynaMeterControl
  kMeterScale,       // IMeterScaleControl behind a group of bars
  kImage,            // IBitmapControlExt: one frame of the row's image at (left, top)
  kHistoryGraph,     // IGraphControl over the plug-in's two history lists
  kImageSwitch,      // ISwitchControl_Ext: the row's image at (left, top), one frame per value
  kLayoutSwitch,     // ISwitchControl_Layout: the image switch of the editor's width
  kImageButton,      // IBitmapControlClick: the row's image, sending its command on a mouse-down
  kMenu,             // IMyPopupMenu_SVG1 over the row's parameter's display texts
  kColorPicker,      // IColorPicker1 over a colour parameter, the row's text its caption
  kFileButton,       // IFileSelectorControl_SVG: chooses a file, then sends the row's command
};

struct LayoutRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Texts that depend on the settings at build time, resolved by the builder.
enum class TextSource {
  kLiteral,       // the row's literal text
  kNoValue,       // the target's text for a value not yet measured ("---")
  kLoudnessUnit,  // "LUFS", "LKFS", "LU" ... by unit mode and reference offset
  kRangeUnit,
  kPeakUnit,      // "dBFS" or "dBTP" by peak mode
  kRangeCaption,  // "LRA", "PLR", "PSR" by range mode (and gating)
  kPeakCaption,   // "Peak Max" or "TruePeak Max" by peak mode
};

struct LayoutText {
  constexpr LayoutText() = default;
  constexpr LayoutText(const char* text) : literal(text) {}  // NOLINT: rows write plain texts
  constexpr LayoutText(TextSource from) : source(from) {}    // NOLINT: or name a source
  const char* literal = nullptr;
  TextSource source = TextSource::kLiteral;
};

// The page lists of the target (PageListId); kNoPage for a control on none.
inline constexpr int kNoPage = -1;

// Where the target receives a row's control index; null for none.
using IndexMember = int* (*)(EditorBuildTarget& target);

// A field of the target's ControlIndices record.
template <int ControlIndices::*Field>
int* Idx(EditorBuildTarget& target) {
  return &(target.indices->*Field);
}
// Entry N of the meter index list (ControlIndices::kSLMeter, ...).
template <int N>
int* MeterIdx(EditorBuildTarget& target) {
  static_assert(N >= 0 && N < ControlIndices::kNumMeters);
  return &target.indices->mMeterControlIdx[N];
}
// Slot N of the file selectors (ControlIndices::kCsvExportSelector, ...).
template <int N>
int* ExportSelectorIdx(EditorBuildTarget& target) {
  static_assert(N >= 0 && N < ControlIndices::kNumExportSelectors);
  return &target.indices->mExportSelectorIdx[N];
}
inline int* GraphIdx(EditorBuildTarget& target) { return target.graphControlIdx; }
inline int* TriggerIdx(EditorBuildTarget& target) { return target.triggerControlIdx; }

// The editor's images by resource id (the files and frame counts are in LayoutBuilder.cpp);
// every strip has its frames stacked vertically and is stored at three times its base size.
enum EditorImageId {
  kNoImage = 0,
  kImageLogo = 100,
  kImageLayoutSwitch = 101,
  kImageTransportSync = 102,
  kImageWriteAutomation = 103,
  kImageMeterGraph = 104,
  kImageSettings = 105,
  kImageSaveLog = 106,
  kImageSaveRecord = 107,
  kImageReset = 108,
  kImagePlay = 109,
  kImageReadoutLed = 110,
  kImageGraphScroll = 111,
  kImageBackground = 112,
};

struct LayoutRow {
  Role role = Role::kText;
  StyleId style = kStyleNone;
  LayoutRect rect = {};
  int paramOrCommand = -1;  // the parameter index or editor command, -1 for none
  LayoutText text = {};
  const char* tooltip = nullptr;
  int pageList = kNoPage;
  IndexMember index = nullptr;
  EditorImageId image = kNoImage;  // for the image roles only
  // Role::kColorPicker: the target's text templates (textTemplates) of the hex entry and of
  // the caption. Role::kFileButton: the dialog (0 open, 1 save) and the file type offered.
  int entryTemplate = 0;
  int captionTemplate = 1;
  int fileAction = 0;
  const char* fileType = nullptr;
};

}  // namespace kveditor
