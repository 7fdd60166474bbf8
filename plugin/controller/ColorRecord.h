// A colour setting as the plug-in keeps it: the packed parameter value (red << 16) +
// (green << 8) + blue beside the same colour as an opaque IColor.
#pragma once

#include "controls/kit/ColorFromHexString.h"

// The packed value of a colour; each channel is taken as 0..255.
inline int PackColor(const IColor& c) {
  auto channel = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
  return (channel(c.R) << 16) + (channel(c.G) << 8) + channel(c.B);
}

// The opaque colour of a packed value; values outside 0..0xFFFFFF keep their low 24 bits.
inline IColor UnpackColor(int packed) {
  return IColor(255, (packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF);
}

struct ColorRecord {
  int packed = 0;
  IColor color = IColor(255, 0, 0, 0);

  static ColorRecord FromText(const char* text) {
    ColorRecord r;
    r.color = ColorFromHexString(text);
    r.packed = PackColor(r.color);
    return r;
  }
  static ColorRecord FromPacked(int packed) {
    ColorRecord r;
    r.color = UnpackColor(packed);
    r.packed = PackColor(r.color);
    return r;
  }
};
