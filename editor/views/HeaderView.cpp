// The header: the background image, the eighteen hidden "OUT:" value boxes, the automatic
// export's trigger, the pre-gain box with its caption and unit, and the preset button.
#include "controls/menus/IPresetMenu_SVG1_New.h"
#include "editor/LayoutBuilder.h"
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
// clang-format on

// The automatic export's trigger: no rectangle, never drawn, fired by the audio block.
// clang-format off
constexpr LayoutRow kTriggerRows[] = {
    {Role::kSwitch, kStyleNone, {0, 0, 0, 0}, kTrigger, {}, nullptr, kNoPage, TriggerIdx},
};
// clang-format on

// clang-format off
constexpr LayoutRow kPreGainRows[] = {
    {Role::kText, kStyleToolBarCaption, {342, 3, 64, 12}, -1, "Pre-Gain"},
    {Role::kSteppedValueBox, kStylePreGainValue, {340, 18, 64, 24}, kPreGain, {},
     "Adds pre-gain to audio", kNoPage, Idx<&CI::mPreGainControlIdx>},
    {Role::kText, kStyleToolBarCaption, {406, 30, 64, 12}, -1, "dB"},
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
    b.Plug()->mControlIdx.mOutControlIdx[kOutEntryOfParam[i]] = b.Build(row);
    b.Graphics()->HideParamControls(param, true);
  }

  b.Build(kTriggerRows);
  b.Plug()->mAutoExportPending = false;

  b.Build(kPreGainRows);

  Korvanelle* plug = b.Plug();
  b.Add(new IPresetMenu_SVG1_New(plug, EdgeRect(kPresetMenuRect), b.Style(kStylePresetMenu),
                                 kCmdSaveDefaultPreset, plug->mSettingsFolder.c_str(), "kvp",
                                 kPresetLabelChars, &plug->mFactoryDefaultPreset));
}

}  // namespace kveditor
