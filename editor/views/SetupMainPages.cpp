// The set-up pages Main 1 (measurement, channel and weighting-filter settings) and Main 2
// (three display settings). Sections are stacked 88 pixels apart, columns 80 pixels apart;
// each column holds a label and, below it, its menu or value box.
#include "editor/layout/LayoutBuilder.h"
#include "editor/views/SetupPageRows.h"
#include "editor/views/Views.h"

namespace kveditor {

namespace {

constexpr int kMain1 = kMain1List;
constexpr int kMain2 = kMain2List;

// Section s: caption; column c: label and control.
constexpr LayoutRect Caption(int s) { return {344, 76 + 88 * s, 50, 15}; }
constexpr LayoutRect Label(int s, int c) { return {348 + 80 * c, 105 + 88 * s, 64, 12}; }
constexpr LayoutRect Field(int s, int c) { return {348 + 80 * c, 120 + 88 * s, 64, 24}; }

constexpr LayoutRow L(int list, int s, int c, const char* text) {
  return PageText(list, kStylePageLabelCentred, Label(s, c), text);
}
// The two window labels are longer and use the small label style.
constexpr LayoutRow SmallL(int list, int s, int c, const char* text) {
  return PageText(list, kStylePageLabelSmall, Label(s, c), text);
}

// clang-format off
constexpr LayoutRow kMain1Rows[] = {
    PagePanel(kMain1),
    PageCaption(kMain1, Caption(0), "Measurement"),
    L(kMain1, 0, 0, "Gate Mode"),          PageMenu(kMain1, Field(0, 0), kGate_mode),
    SmallL(kMain1, 0, 1, "S-Window (ms)"), PageValueBox(kMain1, Field(0, 1), kSL_IntWindow),
    SmallL(kMain1, 0, 2, "M-Window (ms)"), PageValueBox(kMain1, Field(0, 2), kML_IntWindow),
    PageCaption(kMain1, Caption(1), "Channel Settings"),
    L(kMain1, 1, 0, "Ch-Config"),          PageMenu(kMain1, Field(1, 0), kChannelConfig),
    L(kMain1, 1, 1, "Ch-Routing"),         PageMenu(kMain1, Field(1, 1), kChannelRouting),
    L(kMain1, 1, 2, "Unit"),               PageMenu(kMain1, Field(1, 2), kUnitMode),
    L(kMain1, 1, 3, "Offset (db)"),        PageSteppedBox(kMain1, Field(1, 3), kRefOffset),
    PageCaption(kMain1, Caption(2), "Weighting Filter"),
    L(kMain1, 2, 0, "Filter Mode"),        PageMenu(kMain1, Field(2, 0), kWFilterMode),
    L(kMain1, 2, 1, "LC Freq. (Hz)"),      PageValueBox(kMain1, Field(2, 1), kWFilterLCFreq),
    L(kMain1, 2, 2, "LC Slope"),           PageMenu(kMain1, Field(2, 2), kWFilterLCSlope),
    L(kMain1, 2, 3, "HC Freq. (Hz)"),      PageValueBox(kMain1, Field(2, 3), kWFilterHCFreq),
    L(kMain1, 2, 4, "HC Slope"),           PageMenu(kMain1, Field(2, 4), kWFilterHCSlope),
};

constexpr LayoutRow kMain2Rows[] = {
    PagePanel(kMain2),
    PageCaption(kMain2, Caption(0), "Additional"),
    L(kMain2, 0, 0, "Dyn. Disp"),          PageMenu(kMain2, Field(0, 0), kLRange_mode),
    L(kMain2, 0, 1, "PK Mode"),            PageMenu(kMain2, Field(0, 1), kTruePeak_mode),
    L(kMain2, 0, 2, "Timer Mode"),         PageMenu(kMain2, Field(0, 2), kTimer_mode),
};
// clang-format on

}  // namespace

void BuildSetupMainPages(LayoutBuilder& b) {
  b.Build(kMain1Rows);
  b.Build(kMain2Rows);
}

}  // namespace kveditor
