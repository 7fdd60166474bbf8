// The set-up page Misc: the CSV file's decimal mark and separator, the automatic export, and
// one on/off switch per optional CSV column. The switches fill a grid of nine 45-pixel cells
// per row, starting in cell 6 of the first row, after the three menus.
#include "editor/layout/LayoutBuilder.h"
#include "editor/views/SetupPageRows.h"
#include "editor/views/Views.h"

namespace kveditor {

namespace {

constexpr int kMisc = kMiscList;

constexpr LayoutRect MenuLabel(int c) { return {348 + 80 * c, 105, 64, 12}; }
constexpr LayoutRect MenuField(int c) { return {348 + 80 * c, 120, 64, 24}; }
// Cell n of the switch grid: its label, and the switch below it.
constexpr int kFirstSwitchCell = 6;
constexpr int kCellsPerRow = 9;
constexpr LayoutRect SwitchLabel(int i) {
  return {348 + 45 * ((i + kFirstSwitchCell) % kCellsPerRow),
          105 + 50 * ((i + kFirstSwitchCell) / kCellsPerRow), 32, 12};
}
constexpr LayoutRect SwitchField(int i) {
  return {348 + 45 * ((i + kFirstSwitchCell) % kCellsPerRow),
          120 + 50 * ((i + kFirstSwitchCell) / kCellsPerRow), 32, 24};
}
constexpr LayoutRow L(LayoutRect rect, const char* text) {
  return PageText(kMisc, kStylePageLabelCentred, rect, text);
}
// Switch i and its label; switch i sets CSV column parameter kCSVExport_IL + i.
#define KV_CSV_SWITCH(i, text) \
  L(SwitchLabel(i), text), PageSwitch(kMisc, SwitchField(i), kCSVExport_IL + (i))

// clang-format off
constexpr LayoutRow kMiscRows[] = {
    PagePanel(kMisc),
    PageCaption(kMisc, {344, 76, 50, 15}, "CSV/Log Export Settings"),
    L(MenuLabel(0), "Dec. Format"),   PageMenu(kMisc, MenuField(0), kExport_DecimalFormat),
    L(MenuLabel(1), "CSV Data Sep."), PageMenu(kMisc, MenuField(1), kExport_CSVSeparator),
    L(MenuLabel(2), "Auto Export"),   PageMenu(kMisc, MenuField(2), kAutoExportLogCSV),
    KV_CSV_SWITCH(0, "IL"),
    KV_CSV_SWITCH(1, "SL"),
    KV_CSV_SWITCH(2, "ML"),
    KV_CSV_SWITCH(3, "LRA"),
    KV_CSV_SWITCH(4, "PxR"),
    KV_CSV_SWITCH(5, "TP"),
    KV_CSV_SWITCH(6, "PK"),
    KV_CSV_SWITCH(7, "SL Max"),
    KV_CSV_SWITCH(8, "ML Max"),
    KV_CSV_SWITCH(9, "LRA L"),
    KV_CSV_SWITCH(10, "LRA H"),
    KV_CSV_SWITCH(11, "TP Max"),
    KV_CSV_SWITCH(12, "PK Max"),
    KV_CSV_SWITCH(13, "Al. LM"),
    KV_CSV_SWITCH(14, "Al. RG"),
    KV_CSV_SWITCH(15, "Al. TP"),
    KV_CSV_SWITCH(16, "Al. PK"),
    KV_CSV_SWITCH(17, "Marked"),
    KV_CSV_SWITCH(18, "Dial"),
};
// clang-format on
#undef KV_CSV_SWITCH

static_assert(kCSVExport_IL + 18 == kCSVExport_DIALPRESENT);

}  // namespace

void BuildSetupMiscPage(LayoutBuilder& b) { b.Build(kMiscRows); }

}  // namespace kveditor
