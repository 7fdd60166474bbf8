// The set-up pages Alerts 1 (the alerts on IL, IL Dial, SL, ML, true peak and sample peak) and
// Alerts 2 (the lower alerts on LRA, LRA Dial, PLR, PSR and the dialogue share). Each alert is
// a mode menu, a level box and a period box in the Min group (x 352) or the Max group (x 592);
// a row holds the Min and the Max alert of one measure, 36 pixels per row.
#include "editor/layout/LayoutBuilder.h"
#include "editor/views/SetupPageRows.h"
#include "editor/views/Views.h"

namespace kveditor {

namespace {

constexpr int kAlerts1 = kAlerts1List;
constexpr int kAlerts2 = kAlerts2List;

constexpr int kMinGroup = 352;
constexpr int kMaxGroup = 592;
constexpr int kColumnPitch = 74;

constexpr int RowTop(int r) { return 120 + 36 * r; }
constexpr LayoutRect Column(int group, int c, int r) {
  return {group + kColumnPitch * c, RowTop(r), 64, 24};
}

// The group's caption ("Min", "Max") and its three column headers.
constexpr LayoutRow GroupCaption(int list, int group, const char* text) {
  return PageCaption(list, {group - 8, 76, 50, 15}, text);
}
constexpr LayoutRow Header(int list, int group, int c, const char* text) {
  return PageText(list, kStylePageLabelSmall, {group + kColumnPitch * c, 105, 64, 12}, text);
}
// A one-line row caption, and the two lines of a two-line caption, 30 wide at x 324.
constexpr int kCaptionWidth = 30;
constexpr int kCaptionLeft = 324;
constexpr LayoutRow RowCaption(int list, int r, const char* text) {
  return PageText(list, kStylePageLabelLeft, {kCaptionLeft, RowTop(r) + 5, kCaptionWidth, 12}, text);
}
constexpr LayoutRow RowCaptionTop(int list, int r, const char* text) {
  return PageText(list, kStylePageLabelLeft, {kCaptionLeft, RowTop(r) - 1, kCaptionWidth, 12}, text);
}
constexpr LayoutRow RowCaptionBottom(int list, int r, const char* text) {
  return PageText(list, kStylePageLabelLeft, {kCaptionLeft, RowTop(r) + 11, kCaptionWidth, 12}, text);
}
// The alert whose mode parameter is `mode` (level and period follow it) in row r of a group.
#define KV_ALERT(list, group, r, mode)                              \
  PageMenu(list, Column(group, 0, r), mode),                        \
      PageSteppedBox(list, Column(group, 1, r), (mode) + 1),        \
      PageSteppedBox(list, Column(group, 2, r), (mode) + 2)

// clang-format off
constexpr LayoutRow kAlerts1Rows[] = {
    PagePanel(kAlerts1),
    GroupCaption(kAlerts1, kMinGroup, "Min"),
    GroupCaption(kAlerts1, kMaxGroup, "Max"),
    Header(kAlerts1, kMinGroup, 0, "Mode"),
    Header(kAlerts1, kMinGroup, 1, "Level (dBFS)"),
    Header(kAlerts1, kMinGroup, 2, "Period (s)"),
    Header(kAlerts1, kMaxGroup, 0, "Mode"),
    Header(kAlerts1, kMaxGroup, 1, "Level (dBFS)"),
    Header(kAlerts1, kMaxGroup, 2, "Period (s)"),
    RowCaption(kAlerts1, 0, "IL"),
    KV_ALERT(kAlerts1, kMinGroup, 0, kIL_Min_Mode),
    KV_ALERT(kAlerts1, kMaxGroup, 0, kIL_Max_Mode),
    RowCaptionTop(kAlerts1, 1, "IL"),
    RowCaptionBottom(kAlerts1, 1, "Dial"),
    KV_ALERT(kAlerts1, kMinGroup, 1, kILDial_Min_Mode),
    KV_ALERT(kAlerts1, kMaxGroup, 1, kILDial_Max_Mode),
    RowCaption(kAlerts1, 2, "SL"),
    KV_ALERT(kAlerts1, kMinGroup, 2, kSL_Min_Mode),
    KV_ALERT(kAlerts1, kMaxGroup, 2, kSL_Max_Mode),
    RowCaption(kAlerts1, 3, "ML"),
    KV_ALERT(kAlerts1, kMinGroup, 3, kML_Min_Mode),
    KV_ALERT(kAlerts1, kMaxGroup, 3, kML_Max_Mode),
    RowCaption(kAlerts1, 4, "TP"),
    KV_ALERT(kAlerts1, kMaxGroup, 4, kTP_Max_Mode),
    RowCaption(kAlerts1, 5, "Peak"),
    KV_ALERT(kAlerts1, kMaxGroup, 5, kPeak_Max_Mode),
};

constexpr LayoutRow kAlerts2Rows[] = {
    PagePanel(kAlerts2),
    GroupCaption(kAlerts2, kMinGroup, "Min"),
    Header(kAlerts2, kMinGroup, 0, "Mode"),
    Header(kAlerts2, kMinGroup, 1, "Level (dBFS)"),
    Header(kAlerts2, kMinGroup, 2, "Period (s)"),
    RowCaption(kAlerts2, 0, "LRA"),
    KV_ALERT(kAlerts2, kMinGroup, 0, kLRA_Min_Mode),
    RowCaptionTop(kAlerts2, 1, "LRA"),
    RowCaptionBottom(kAlerts2, 1, "Dial"),
    KV_ALERT(kAlerts2, kMinGroup, 1, kLRADial_Min_Mode),
    RowCaption(kAlerts2, 2, "PLR"),
    KV_ALERT(kAlerts2, kMinGroup, 2, kPLR_Min_Mode),
    RowCaption(kAlerts2, 3, "PSR"),
    KV_ALERT(kAlerts2, kMinGroup, 3, kPSR_Min_Mode),
    RowCaptionTop(kAlerts2, 4, "Dial"),
    RowCaptionBottom(kAlerts2, 4, "Perc."),
    KV_ALERT(kAlerts2, kMinGroup, 4, kDialog_Min_Mode),
};
// clang-format on
#undef KV_ALERT

}  // namespace

void BuildSetupAlertPages(LayoutBuilder& b) {
  b.Build(kAlerts1Rows);
  b.Build(kAlerts2Rows);
}

}  // namespace kveditor
