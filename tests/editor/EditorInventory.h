#pragma once
// The editor's controls as the layout tables name them: for every control its number (its
// index in the editor's list; the white background panel is index 0), its class, its
// rectangle at GUI scale 1.0, its parameter or command, its style set and its tooltip.
#include <span>

#include "editor/styles/StyleIds.h"
#include "plugin/Korvanelle.h"

namespace inventory {

// A rectangle at scale 1.0 (left, top, width, height); width kFrame: a bitmap control at
// (left, top) with the size of one frame of its image.
struct Rect {
  int left, top, width, height;
};
inline constexpr int kFrame = -1;

enum class Binding { kNone, kParam, kCommand };

struct Item {
  int number;
  const char* cls;  // the class name
  Rect rect;
  Binding binding;
  int id;     // the parameter or the command
  int style;  // style set id; kStyleNone for a control without one
  const char* tooltip;  // nullptr: none
};

constexpr Item P(int n, const char* cls, Rect r, int param, int style, const char* tip = nullptr) {
  return {n, cls, r, Binding::kParam, param, style, tip};
}
constexpr Item C(int n, const char* cls, Rect r, int command, int style, const char* tip = nullptr) {
  return {n, cls, r, Binding::kCommand, command, style, tip};
}
constexpr Item N(int n, const char* cls, Rect r, int style, const char* tip = nullptr) {
  return {n, cls, r, Binding::kNone, -1, style, tip};
}

// One section of the build: its first and last control numbers and its items in order.
struct Section {
  const char* name;
  int first;
  int last;
  std::span<const Item> items;
};

std::span<const Section> Sections();

// What a text control or a picker of the set-up pages says.
struct NumberedText {
  int number;
  const char* text;
};
std::span<const NumberedText> PageTexts();

}  // namespace inventory
