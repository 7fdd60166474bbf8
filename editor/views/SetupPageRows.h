#pragma once
// What the seven set-up pages share: the panel every page lies on and the row makers of their
// roles. Rectangles are left, top, width, height at GUI scale 1.0.
#include "editor/layout/LayoutRow.h"

namespace kveditor {

// The panel of every set-up page; the tab row lies directly below it.
inline constexpr LayoutRect kSetupPagePanelRect = {320, 56, 492, 316};

constexpr LayoutRow PagePanel(int list) {
  return {Role::kPanel, kStyleSetupPagePanel, kSetupPagePanelRect, -1, {}, nullptr, list};
}
constexpr LayoutRow PageText(int list, StyleId style, LayoutRect rect, const char* text) {
  return {Role::kText, style, rect, -1, text, nullptr, list};
}
constexpr LayoutRow PageCaption(int list, LayoutRect rect, const char* text) {
  return PageText(list, kStylePageSectionCaption, rect, text);
}
constexpr LayoutRow PageMenu(int list, LayoutRect rect, int param) {
  return {Role::kMenu, kStyleSmallValueBox, rect, param, {}, nullptr, list};
}
constexpr LayoutRow PageValueBox(int list, LayoutRect rect, int param) {
  return {Role::kValueBox, kStyleValueBox, rect, param, {}, nullptr, list};
}
constexpr LayoutRow PageSteppedBox(int list, LayoutRect rect, int param) {
  return {Role::kSteppedValueBox, kStyleValueBox, rect, param, {}, nullptr, list};
}
constexpr LayoutRow PageSwitch(int list, LayoutRect rect, int param) {
  return {Role::kSwitch, kStyleCheckBox, rect, param, {}, nullptr, list};
}
// A colour picker with its hex entry in text template `entry` and its caption in `caption`.
constexpr LayoutRow PagePicker(int list, LayoutRect rect, int param, const char* text, int entry,
                               int caption) {
  return {Role::kColorPicker, kStyleNone, rect, param, text, nullptr, list, nullptr, kNoImage,
          entry, caption};
}
// A colour-scheme file button: action 0 opens, 1 saves a file of the type; the command goes
// to the plug-in after the dialog, which finds the button through its selector slot.
constexpr LayoutRow PageFileButton(int list, StyleId style, LayoutRect rect, int command,
                                   int action, const char* type, IndexMember slot) {
  return {Role::kFileButton, style, rect, command, {}, nullptr, list, slot, kNoImage, 0, 1,
          action, type};
}
constexpr LayoutRow PageDefaultButton(int list, StyleId style, LayoutRect rect, int command) {
  return {Role::kPushButton, style, rect, command, {}, nullptr, list};
}

}  // namespace kveditor
