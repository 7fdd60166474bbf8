// The set-up page GUI1: the levels, scale labelling and six colours of the loudness meters
// (left block, x 344) and of the peak meters (right block, x 544), with buttons that load the
// block's colours from an "mcls" scheme file, save them to one and restore their defaults.
#include "editor/layout/LayoutBuilder.h"
#include "editor/views/SetupPageRows.h"
#include "editor/views/Views.h"

namespace kveditor {

namespace {

using CI = ControlIndices;
constexpr int kGUI1 = kGUI1List;
constexpr const char* kSchemeType = "mcls";
// The pickers' hex entry and caption styles.
constexpr int kEntryTemplate = 0;
constexpr int kCaptionTemplate = 1;

constexpr int kLm = 344;  // block origins
constexpr int kPk = 544;

// Level row i (0 "Over" ... 6 "Min"): label; rows 1 to 6 have a value box.
constexpr LayoutRow RowLabel(int x0, int i, const char* text) {
  return PageText(kGUI1, kStylePageLabelLeft, {x0, 135 + 32 * i, 30, 12}, text);
}
constexpr LayoutRow LevelBox(int x0, int i, int param) {
  return PageSteppedBox(kGUI1, {x0 + 40, 130 + 32 * i, 64, 24}, param);
}
// "Color" level with the "Over" row; "Color1" to "Color5" half a row below value box j.
constexpr LayoutRow Picker(int x0, int j, int param, const char* caption) {
  return PagePicker(kGUI1, {x0 + 120, j == 0 ? 130 : 146 + 32 * j, 64, 24}, param, caption,
                    kEntryTemplate, kCaptionTemplate);
}
constexpr LayoutRow Load(int x0, int command, IndexMember slot) {
  return PageFileButton(kGUI1, kStyleMeterColorsLoad, {x0 + 72, 96, 38, 18}, command, 0,
                        kSchemeType, slot);
}
constexpr LayoutRow Save(int x0, int command, IndexMember slot) {
  return PageFileButton(kGUI1, kStyleMeterColorsSave, {x0 + 114, 96, 38, 18}, command, 1,
                        kSchemeType, slot);
}
constexpr LayoutRow Default(int x0, int command) {
  return PageDefaultButton(kGUI1, kStyleMeterColorsDefault, {x0 + 156, 96, 38, 18}, command);
}
constexpr LayoutRow Caption(int x0, int top, const char* text) {
  return PageCaption(kGUI1, {x0, top, 50, 15}, text);
}
constexpr LayoutRow Unit(int x0) {
  return PageText(kGUI1, kStylePageLabelRight, {x0 + 40, 118, 64, 12}, "dBFS");
}
constexpr LayoutRow ScaleLabel(int x0) {
  return PageText(kGUI1, kStylePageLabelLeft, {x0 + 40, 350, 30, 12}, "Meter Scale");
}
constexpr LayoutRow ScaleMenu(int x0, int param) {
  return PageMenu(kGUI1, {x0 + 120, 338, 64, 24}, param);
}

// The block's body in build order: the level rows, "dBFS", the scale menu, the six pickers.
#define KV_METER_BLOCK(x0, max, split1, split2, split3, split4, min, scale, c0, c1, c2, c3, c4, \
                       c5)                                                                     \
  RowLabel(x0, 0, "Over"),                                                                     \
  RowLabel(x0, 1, "Max"),    LevelBox(x0, 1, max),                                             \
  RowLabel(x0, 2, "Split1"), LevelBox(x0, 2, split1),                                          \
  RowLabel(x0, 3, "Split2"), LevelBox(x0, 3, split2),                                          \
  RowLabel(x0, 4, "Split3"), LevelBox(x0, 4, split3),                                          \
  RowLabel(x0, 5, "Split4"), LevelBox(x0, 5, split4),                                          \
  RowLabel(x0, 6, "Min"),    LevelBox(x0, 6, min),                                             \
  Unit(x0), ScaleLabel(x0), ScaleMenu(x0, scale),                                              \
  Picker(x0, 0, c0, "Color"),  Picker(x0, 1, c1, "Color1"), Picker(x0, 2, c2, "Color2"),        \
  Picker(x0, 3, c3, "Color3"), Picker(x0, 4, c4, "Color4"), Picker(x0, 5, c5, "Color5")

// clang-format off
constexpr LayoutRow kGUI1Rows[] = {
    {Role::kPanel, kStyleSetupPagePanel, kSetupPagePanelRect, -1, {}, nullptr, kGUI1,
     Idx<&CI::mGUI1PanelIdx>},
    Caption(kLm, 76, "SL/ML Meter/Graph"),
    Caption(kLm, 94, "Settings"),
    Load(kLm, kCmdLoadLmColors, ExportSelectorIdx<CI::kLmLoadSelector>),
    Save(kLm, kCmdSaveLmColors, ExportSelectorIdx<CI::kLmSaveSelector>),
    Default(kLm, kCmdDefaultLmColors),
    Load(kPk, kCmdLoadPkColors, ExportSelectorIdx<CI::kPkLoadSelector>),
    Save(kPk, kCmdSavePkColors, ExportSelectorIdx<CI::kPkSaveSelector>),
    Default(kPk, kCmdDefaultPkColors),
    KV_METER_BLOCK(kLm, kMaxVal_lm, kMeterSplit_lm_Val1, kMeterSplit_lm_Val2, kMeterSplit_lm_Val3,
                   kMeterSplit_lm_Val4, kMinVal_lm, kScaleLabelMode_lm, kColor_MeterPeakLED_lmc,
                   kColor_MeterSplit1_lmc, kColor_MeterSplit2_lmc, kColor_MeterSplit3_lmc,
                   kColor_MeterSplit4_lmc, kColor_MeterSplit5_lmc),
    Caption(kPk, 76, "Peak/TP Meter"),
    Caption(kPk, 94, "Settings"),
    KV_METER_BLOCK(kPk, kMaxVal_pk, kMeterSplit_pk_Val1, kMeterSplit_pk_Val2, kMeterSplit_pk_Val3,
                   kMeterSplit_pk_Val4, kMinVal_pk, kScaleLabelMode_pk, kColor_MeterPeakLED_pkc,
                   kColor_MeterSplit1_pkc, kColor_MeterSplit2_pkc, kColor_MeterSplit3_pkc,
                   kColor_MeterSplit4_pkc, kColor_MeterSplit5_pkc),
};
// clang-format on
#undef KV_METER_BLOCK

}  // namespace

void BuildSetupGUI1Page(LayoutBuilder& b) { b.Build(kGUI1Rows); }

}  // namespace kveditor
