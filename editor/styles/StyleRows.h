#pragma once
// The rows the style-set tables are written in. A shape row describes one entry of a layer (an
// empty slot, a rounded rectangle or a text); colours are literal or one of the readout colours
// the sets take when they are built. The tables themselves are in StyleTables.cpp.
#include <cstddef>

#include "editor/styles/StyleIds.h"

namespace kvstyles {

// A colour as (alpha, red, green, blue), each 0..255.
struct Argb {
  int a = 255, r = 0, g = 0, b = 0;
};

// Where a shape takes its colour from.
enum class ColourFrom {
  kFixed,
  kTab,                // the tab colour, from its colour text
  kReadoutLabel,       // the readouts' label colour at build time (kColor_RVC11)
  kReadoutSpare,       // the spare readout panel colour (kColor_RVC13)
  kValueBackgroundIL,  // the inner panel colours of the six readouts (kColor_BGI_ILc ...)
  kValueBackgroundSL,
  kValueBackgroundML,
  kValueBackgroundTime,
  kValueBackgroundRange,
  kValueBackgroundPeak,
};

struct ColourSpec {
  ColourFrom from = ColourFrom::kFixed;
  Argb fixed;
};

constexpr ColourSpec Fixed(int a, int r, int g, int b) {
  return {ColourFrom::kFixed, {a, r, g, b}};
}
constexpr ColourSpec From(ColourFrom from) { return {from, {}}; }

enum class ShapeKind { kEmpty, kRoundRect, kText };

enum { kNormal = 0, kBold = 1 };
enum { kLeft = 0, kCentre = 1, kRight = 2 };

struct ShapeRow {
  ShapeKind kind = ShapeKind::kEmpty;
  ColourSpec fill;  // the text colour of a text
  int radius = 0;
  bool frameOn = false;
  ColourSpec frame;
  int frameWidth = 0;
  bool shadowOn = false;
  ColourSpec shadow;
  int shadowDx = 0, shadowDy = 0;
  const char* text = nullptr;  // a text's caption; null: none
  int textSize = 0;
  int fontStyle = kNormal;
  int align = kCentre;
};

constexpr ShapeRow Empty() { return {}; }

constexpr ShapeRow RR(ColourSpec fill, int radius) {
  ShapeRow s;
  s.kind = ShapeKind::kRoundRect;
  s.fill = fill;
  s.radius = radius;
  return s;
}

constexpr ShapeRow Framed(ShapeRow s, ColourSpec frame, int width) {
  s.frameOn = true;
  s.frame = frame;
  s.frameWidth = width;
  return s;
}

constexpr ShapeRow Shadowed(ShapeRow s, ColourSpec shadow, int dx, int dy) {
  s.shadowOn = true;
  s.shadow = shadow;
  s.shadowDx = dx;
  s.shadowDy = dy;
  return s;
}

constexpr ShapeRow Text(ColourSpec colour, int size, int fontStyle, int align,
                        const char* caption = nullptr) {
  ShapeRow s;
  s.kind = ShapeKind::kText;
  s.fill = colour;
  s.textSize = size;
  s.fontStyle = fontStyle;
  s.align = align;
  s.text = caption;
  return s;
}

// One layer of one set: its entries in state order.
struct LayerRow {
  StyleId set = kStyleNone;
  int count = 0;
  ShapeRow entries[2];
};

constexpr LayerRow Layer(StyleId set, ShapeRow only) { return {set, 1, {only, {}}}; }
constexpr LayerRow Layer(StyleId set, ShapeRow state0, ShapeRow state1) {
  return {set, 2, {state0, state1}};
}

// The families of two-state buttons with a caption: a box layer and a caption layer, each with
// its look at rest (state 0) and on or pressed (state 1). The caption rows give the text and its
// size.
enum class ButtonFamily { kTab, kToggle, kRaisedKey, kPushKey };

struct ButtonFamilyRow {
  ButtonFamily family;
  ShapeRow box[2];
  ShapeRow caption[2];  // colour and font style; text and size come from the button's row
};

struct CaptionButtonRow {
  StyleId set;
  ButtonFamily family;
  const char* caption;
  int textSize;
};

template <class T>
struct Table {
  const T* rows;
  std::size_t count;
  const T* begin() const { return rows; }
  const T* end() const { return rows + count; }
};

Table<ButtonFamilyRow> ButtonFamilies();
Table<CaptionButtonRow> CaptionButtons();
// Every other set with layers, one row per set and layer, the layers of a set in drawing order.
Table<LayerRow> LayerRows();

}  // namespace kvstyles
