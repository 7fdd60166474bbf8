// The set-up page GUI2: the readout colours. A grid of pickers gives each of the six readouts
// its "Value", "BG1", "Label" and "BG2" colours, one more the readouts' "Frame"; three buttons
// load the colours from a "gcls" scheme file, save them to one and restore their defaults.
#include "editor/layout/LayoutBuilder.h"
#include "editor/views/SetupPageRows.h"
#include "editor/views/Views.h"

namespace kveditor {

namespace {

using CI = ControlIndices;
constexpr int kGUI2 = kGUI2List;
constexpr const char* kSchemeType = "gcls";
constexpr int kEntryTemplate = 2;
constexpr int kCaptionTemplate = 5;

constexpr LayoutRow ColumnLabel(int c, const char* text) {
  return PageText(kGUI2, kStylePageLabelSmall, {384 + 72 * c, 87, 64, 24}, text);
}
constexpr LayoutRow RowLabel(int r, const char* text) {
  return PageText(kGUI2, kStylePageLabelLeft, {344, 114 + 32 * r, 64, 24}, text);
}
// The picker of row r, column c; the readout parameters run BG, Label, BGI, Text upwards, the
// columns Value, BG1, Label, BG2 the other way.
constexpr LayoutRow Picker(int r, int c, int param) {
  return PagePicker(kGUI2, {384 + 72 * c, 114 + 32 * r, 64, 24}, param, "Color", kEntryTemplate,
                    kCaptionTemplate);
}
// "Load" (action 0) and "Save" (1) in the button column.
constexpr LayoutRow Button(StyleId style, int top, int command, int action, IndexMember slot) {
  return PageFileButton(kGUI2, style, {680, top, 64, 24}, command, action, kSchemeType, slot);
}
#define KV_READOUT_ROW(r, text, textParam)                                           \
  RowLabel(r, text), Picker(r, 0, textParam), Picker(r, 1, (textParam) - 1),          \
      Picker(r, 2, (textParam) - 2), Picker(r, 3, (textParam) - 3)

// clang-format off
constexpr LayoutRow kGUI2Rows[] = {
    {Role::kPanel, kStyleSetupPagePanel, kSetupPagePanelRect, -1, {}, nullptr, kGUI2,
     Idx<&CI::mGUI2PanelIdx>},
    PageCaption(kGUI2, {344, 76, 50, 15}, "Readout Color Settings"),
    Button(kStyleReadoutColorsLoad, 114, kCmdLoadReadoutColors, 0,
           ExportSelectorIdx<CI::kReadoutLoadSelector>),
    Button(kStyleReadoutColorsSave, 146, kCmdSaveReadoutColors, 1,
           ExportSelectorIdx<CI::kReadoutSaveSelector>),
    PageDefaultButton(kGUI2, kStyleReadoutColorsDefault, {680, 178, 64, 24},
                      kCmdDefaultReadoutColors),
    ColumnLabel(0, "Value"),
    ColumnLabel(1, "BG1"),
    ColumnLabel(2, "Label"),
    ColumnLabel(3, "BG2"),
    KV_READOUT_ROW(0, "IL", kColor_Text_ILc),
    KV_READOUT_ROW(1, "SL", kColor_Text_SLc),
    KV_READOUT_ROW(2, "ML", kColor_Text_MLc),
    KV_READOUT_ROW(3, "Time", kColor_Text_Timec),
    KV_READOUT_ROW(4, "Range", kColor_Text_Rangec),
    KV_READOUT_ROW(5, "Peak", kColor_Text_Peakc),
    RowLabel(6, "Frame"), Picker(6, 0, kColor_BG_Readoutc),
};
// clang-format on
#undef KV_READOUT_ROW

static_assert(kColor_Text_ILc - 3 == kColor_BG_ILc && kColor_Text_Peakc - 3 == kColor_BG_Peakc);

}  // namespace

void BuildSetupGUI2Page(LayoutBuilder& b) { b.Build(kGUI2Rows); }

}  // namespace kveditor
