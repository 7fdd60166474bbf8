/*
 * Lays out a strip of buttons and maps between a button's index and the normalised value.
 * LayoutButtons fills mButtonRects, and hit testing, selection and drawing all take the button
 * count from that list. A click turns an index into a value, and SelectedButton turns the value
 * back into an index for painting.
 */
#include "controls/buttons/IRadioButtonsControl7_SVG1.h"

#include <algorithm>
#include <cmath>

#include "controls/kit/ControlRect.h"
#include "controls/kit/StyleSetDrawing.h"
#include "framework/graphics/IGraphics.h"

IRadioButtonsControl7_SVG1::IRadioButtonsControl7_SVG1(IPlugBase* plug, IRECT rect, int paramIdx,
                                                       IStyleSet* const buttonStyles[kNumStyles],
                                                       IChannelBlend blend,
                                                       const int textSizes[kNumStyles])
    : IControl(plug, kvctl::ResizeRuleOf(rect), paramIdx, blend) {
  // A null array leaves the member's initial nulls in place; a given one must hold kNumStyles
  // entries, since that many are copied.
  if (buttonStyles) std::copy(buttonStyles, buttonStyles + kNumStyles, mButtonStyles);
  if (textSizes) std::copy(textSizes, textSizes + kNumStyles, mButtonTextSizes);
  // Runs with the default mRow and mNumButtons, so whoever changes either one later must call
  // LayoutButtons again.
  LayoutButtons();
}

void IRadioButtonsControl7_SVG1::LayoutButtons() {
  mButtonRects.clear();
  const int n = mNumButtons;
  // The list is already cleared, so a count of zero or less leaves no buttons and the division
  // below is never reached.
  if (n <= 0) return;
  const IRECT& r = mRECT;
  const int extent = mRow == 1 ? r.W() : r.H();
  // Rounds down, and the remainder goes into the pitch: a width of 111 with 7 buttons gives size
  // 15 and 6 pixels over, one for each gap, so the pitch is 16 and the last button spans 96 to
  // 111.
  const int size = static_cast<int>(static_cast<double>(extent) / n);
  // One button has no gap to spread.
  const int pitch =
      n > 1 ? size + static_cast<int>(static_cast<double>(extent - size * n) / (n - 1)) : size;
  mButtonRects.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int start = i * pitch;
    if (mRow == 1)
      mButtonRects.emplace_back(r.left + start, r.top, r.left + start + size, r.bottom);
    else
      mButtonRects.emplace_back(r.left, r.top + start, r.right, r.top + start + size);
  }
}

void IRadioButtonsControl7_SVG1::Rescale(double scaleX, double scaleY) {
  IControl::Rescale(scaleX, scaleY);
  SetAllRects(GetResizedRECT(this));
  // Must follow the new rectangle, because the layout reads mRECT; otherwise clicks and drawing
  // would keep the old scale's buttons.
  LayoutButtons();
}

void IRadioButtonsControl7_SVG1::HandleMouseDown(int x, int y, IMouseMod* mod) {
  if (mod && mod->option) {
    if (mDefaultValue >= 0.0) {
      mValue = mDefaultValue;
      MarkDirty(true);
    }
    return;
  }
  const int count = static_cast<int>(mButtonRects.size());
  for (int i = 0; i < count; ++i) {
    if (mButtonRects[static_cast<std::size_t>(i)].Contains(x, y)) {
      // Of 7 buttons, index 2 stores 2 / 6 = 0.333, which SelectedButton turns back into 2 (6 x
      // 0.333 + 0.5 = 2.5, cut to 2). A lone button stores 0, avoiding a division by zero.
      mValue = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
      break;
    }
  }
  MarkDirty(true);
}

int IRadioButtonsControl7_SVG1::SelectedButton() const {
  const int n = static_cast<int>(mButtonRects.size());
  if (n <= 1) return 0;
  // NaN is replaced before clamping, since std::clamp would let it through and converting it to
  // int is undefined.
  const double v = std::isnan(mValue) ? 0.0 : std::clamp(mValue, 0.0, 1.0);
  return std::clamp(static_cast<int>((n - 1) * v + 0.5), 0, n - 1);
}

IStyleSet* IRadioButtonsControl7_SVG1::ButtonStyle(std::size_t i) const {
  return mButtonStyles[i < static_cast<std::size_t>(kNumStyles) ? i : kNumStyles - 1];
}

int IRadioButtonsControl7_SVG1::ButtonTextSize(std::size_t i) const {
  return mButtonTextSizes[i < static_cast<std::size_t>(kNumStyles) ? i : kNumStyles - 1];
}

bool IRadioButtonsControl7_SVG1::Draw(IGraphics* graphics) {
  const std::size_t selected = static_cast<std::size_t>(SelectedButton());
  // The selected button shows each layer's second entry (its only one when it has one).
  for (std::size_t i = 0; i < mButtonRects.size(); ++i)
    DrawStyleLayers(ButtonStyle(i), i == selected ? 1 : 0, graphics, mButtonRects[i], &mBlend,
                    ButtonTextSize(i));
  return true;
}

IRECT IRadioButtonsControl7_SVG1::PaintBounds(IGraphics* graphics) {
  const std::size_t selected = static_cast<std::size_t>(SelectedButton());
  // Starts from the whole rectangle, so gaps between buttons are covered too, and grows where a
  // button's drawing reaches outside.
  IRECT bounds = mRECT;
  for (std::size_t i = 0; i < mButtonRects.size(); ++i)
    bounds = bounds.Union(
        StyleLayersPaintBounds(ButtonStyle(i), i == selected ? 1 : 0, graphics, mButtonRects[i],
                               ButtonTextSize(i)));
  return bounds;
}
