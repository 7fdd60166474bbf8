// The header: the background image, the eighteen hidden "OUT:" value boxes, the logo with the
// info menu over it, the GUI-scale menu and the tool bar: layout, metering, reset, transport
// sync, the automatic export's trigger, automation write, the pre-gain box with its caption and
// unit, the meter/graph and set-up switches, the CSV and log export buttons and the preset
// button.
#include "controls/menus/IMyHelpMenuExt.h"
#include "controls/menus/IMyPopupMenu_SVG1.h"
#include "controls/menus/IPresetMenu_SVG1_New.h"
#include "controls/pickers/IFileSelectorControl_New.h"
#include "editor/layout/LayoutBuilder.h"
#include "editor/views/Views.h"
#include "framework/graphics/IGraphics.h"

namespace kveditor {

namespace {

using CI = ControlIndices;

// clang-format off
constexpr LayoutRow kBackgroundRows[] = {
    {Role::kImage, kStyleNone, {0, 0, 0, 0}, -1, {}, nullptr, kNoPage,
     Idx<&CI::mBackgroundControlIdx>, kImageBackground},
};
constexpr LayoutRow kLogoRows[] = {
    {Role::kImage, kStyleNone, {0, 0, 0, 0}, -1, {}, nullptr, kNoPage, nullptr, kImageLogo},
};
// clang-format on

// The info menu lies over the logo; the GUI-scale menu beside the product name.
constexpr LayoutRect kInfoMenuRect = {0, 16, 120, 32};
constexpr const char* kManualLink = "https://www.brindlecor.com/korvanelle/manual.pdf";
constexpr const char* kVersionLink = "https://www.brindlecor.com/korvanelle/changes.html";
constexpr LayoutRect kGUIScaleMenuRect = {98, 15, 50, 19};

// The tool bar up to the trigger; image controls take the size of one frame at (left, top).
// clang-format off
constexpr LayoutRow kToolBarRows[] = {
    {Role::kLayoutSwitch, kStyleNone, {155, 10, 0, 0}, kGUILayout, {}, "Show graph/meters",
     kNoPage, nullptr, kImageLayoutSwitch},
    {Role::kImageSwitch, kStyleNone, {189, 8, 0, 0}, kPlay, {}, "Start/stop metering",
     kNoPage, nullptr, kImagePlay},
    {Role::kImageButton, kStyleNone, {224, 8, 0, 0}, kCmdResetMeasurement, {},
     "Resets measurement", kNoPage, nullptr, kImageReset},
    {Role::kImageSwitch, kStyleNone, {259, 8, 0, 0}, kSync, {},
     "Sync measurement with DAW start/stop", kNoPage, nullptr, kImageTransportSync},
};
// clang-format on

// The automatic export's trigger: no rectangle, never drawn, fired by the audio block.
// clang-format off
constexpr LayoutRow kTriggerRows[] = {
    {Role::kSwitch, kStyleNone, {0, 0, 0, 0}, kTrigger, {}, nullptr, kNoPage, TriggerIdx},
};
// clang-format on

// clang-format off
constexpr LayoutRow kWriteAndPreGainRows[] = {
    {Role::kImageSwitch, kStyleNone, {309, 10, 0, 0}, kWriteAutomationData, {},
     "Enable export of automation data", kNoPage, nullptr, kImageWriteAutomation},
    {Role::kText, kStyleToolBarCaption, {342, 3, 64, 12}, -1, "Pre-Gain"},
    {Role::kSteppedValueBox, kStylePreGainValue, {340, 18, 64, 24}, kPreGain, {},
     "Adds pre-gain to audio", kNoPage, Idx<&CI::mPreGainControlIdx>},
    {Role::kText, kStyleToolBarCaption, {406, 30, 64, 12}, -1, "dB"},
    {Role::kImageSwitch, kStyleNone, {417, 10, 0, 0}, kDisplayMode, {},
     "Toggles graph/meter display", kNoPage, nullptr, kImageMeterGraph},
    {Role::kImageSwitch, kStyleNone, {450, 10, 0, 0}, kSetup, {}, "Show setup pages", kNoPage,
     nullptr, kImageSettings},
};
// clang-format on

// The export buttons: the CSV table, then the log summary. Each opens a save dialog in the
// settings folder, with the preparing command before it and the export after it.
struct ExportButton {
  LayoutRect at;  // left and top; the size is one frame of the image
  int afterCommand;
  int beforeCommand;
  EditorImageId image;
  const char* extension;
  int selectorSlot;  // ControlIndices::ExportSelector
  const char* tooltip;
};
// clang-format off
constexpr ExportButton kExportButtons[] = {
    {{484, 10, 24, 24}, kCmdExportCsv, kCmdPrepareCsvExport, kImageSaveRecord, "csv",
     ControlIndices::kCsvExportSelector, "Export measurement to file (.csv)"},
    {{518, 10, 24, 24}, kCmdExportLog, kCmdPrepareLogExport, kImageSaveLog, "log",
     ControlIndices::kLogExportSelector, "Export measurement summary (.log)"},
};
// clang-format on

// The "OUT:" boxes are made in parameter order; the index list follows the order in which the
// outputs are written (the dialogue outputs before the true peak).
constexpr int kOutEntryOfParam[ControlIndices::kNumOut] = {0, 1,  2,  3,  4,  5,  8,  6,  7,
                                                           9, 10, 11, 12, 13, 14, 15, 16, 17};

// The preset button: a row cannot name its folder, extension and default record.
constexpr LayoutRect kPresetMenuRect = {550, 13, 148, 24};
constexpr int kPresetLabelChars = 18;

}  // namespace

void BuildHeaderView(LayoutBuilder& b) {
  b.Build(kBackgroundRows);

  // Every box is hidden right after it is appended; no other control shows these parameters.
  for (int i = 0; i < ControlIndices::kNumOut; ++i) {
    const int param = kOut_IL + i;
    const LayoutRow row{Role::kValueBox, kStyleValueBox, {0, 0, 64, 24}, param};
    b.Target().indices->mOutControlIdx[kOutEntryOfParam[i]] = b.Build(row);
    b.Graphics()->HideParamControls(param, true);
  }

  IPlugBase* plug = b.Owner();
  EditorBuildTarget& target = b.Target();
  b.Build(kLogoRows);
  b.Add(new IMyHelpMenuExt(plug, EdgeRect(kInfoMenuRect), kManualLink, kVersionLink,
                           kToggleTooltips),
        "Info menu");
  b.Add(new IMyPopupMenuGUIScale_SVG1(plug, EdgeRect(kGUIScaleMenuRect), kGUIScale,
                                      b.Style(kStyleGUIScaleMenu)),
        "GUI resize");

  b.Build(kToolBarRows);
  b.Build(kTriggerRows);
  b.Build(kWriteAndPreGainRows);

  for (const ExportButton& e : kExportButtons) {
    const IImage image = b.Image(e.image);
    target.indices->mExportSelectorIdx[e.selectorSlot] =
        b.Add(new IFileSelectorControl_New(plug, EdgeRect(e.at), e.afterCommand, e.beforeCommand,
                                           &image, FileSelection::kSaveDialog,
                                           target.settingsFolder, e.extension),
              e.tooltip);
  }

  b.Add(new IPresetMenu_SVG1_New(plug, EdgeRect(kPresetMenuRect), b.Style(kStylePresetMenu),
                                 kCmdSaveDefaultPreset, target.settingsFolder, "kvp",
                                 kPresetLabelChars, target.factoryDefaultPreset),
        "Preset menu");
}

}  // namespace kveditor
