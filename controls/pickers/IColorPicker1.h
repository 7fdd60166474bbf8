#pragma once
// IColorPicker1: a rounded swatch showing a colour parameter (a packed 0xRRGGBB) with a short
// caption in the inverse colour. A click opens the system colour dialog, a right click a text
// entry for "#RRGGBB", a shift-click inverts the colour. The colour shown is always the bound
// parameter's own value; a new colour goes to the plug-in as a change by the user.
#include <string>

#include "framework/graphics/IControl.h"

class IColorPicker1 : public IControl {
 public:
  // The text entry takes "#" and six hexadecimal digits.
  static constexpr int kEntryLength = 7;

  // unused: kept for the callers' argument list; it changes nothing.
  IColorPicker1(IPlugBase* plug, IRECT rect, int paramIdx, IText entryStyle, IText captionStyle,
                const char* caption, int unused, int cornerRadius);

  void Rescale(double scaleX, double scaleY) override;
  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  // A double click does not restore the default: it would throw a chosen colour away.
  void HandleDoubleClick(int /*x*/, int /*y*/, IMouseMod* /*mod*/) override {}
  bool Draw(IGraphics* graphics) override;
  IRECT PaintBounds(IGraphics* graphics) override;
  // The text entry's result: only "#" followed by exactly six hexadecimal digits changes the
  // colour; any other text leaves colour and control as they were.
  void ApplyEnteredText(const char* text) override;

  // The colour the bound parameter holds (0 without one), as 0xRRGGBB.
  int Color() const;
  // Hands a new colour (0xRRGGBB) to the parameter as a change by the user.
  void SetColor(int rgb);
  // "#RRGGBB" of the current colour, as the text entry starts with it.
  std::string HexText() const;

  int mColorParamIdx = -1;
  int mCornerRadius = 0;
  int mCornerRadiusBase = 0;
  bool mDrawFrame = true;
  std::string mCaption;
  IText mCaptionText;
  IText mEntryText;
  IText mCaptionTextBase;
  IText mEntryTextBase;
  IRECT mTextRect;

 private:
  void ApplyScale(double scaleX, double scaleY);
};

// Reads "#RRGGBB" (exactly: "#" and six hexadecimal digits, either case) into *rgb; false, with
// *rgb untouched, for any other text.
bool ParseHexColorEntry(const char* text, int* rgb);
