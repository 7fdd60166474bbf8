#pragma once
// IRadioButtonsControl7_SVG1: a row (or column) of vector-drawn buttons for one enum-like
// parameter: the editor's set-up page tabs. Button i of N holds the value i / (N - 1); the
// button that holds the current value is drawn selected. The plug-in only shows and hides it.
#include <vector>

#include "framework/graphics/IControl.h"

struct IStyleSet;

class IRadioButtonsControl7_SVG1 : public IControl {
 public:
  static constexpr int kNumStyles = 7;

  // buttonStyles: seven style sets, button i uses entry i (null: none at all). textSizes: the
  // size of each button's caption at GUI scale 1.0, 0 for its style's (null: every style's).
  IRadioButtonsControl7_SVG1(IPlugBase* plug, IRECT rect, int paramIdx,
                             IStyleSet* const buttonStyles[kNumStyles],
                             IChannelBlend blend = IChannelBlend(),
                             const int textSizes[kNumStyles] = nullptr);

  // Takes the resized rectangle and lays the buttons out again.
  void Rescale(double scaleX, double scaleY) override;
  // Option-click: the default value (when known) to the plug-in. Otherwise the first button
  // under the point takes the value; the value goes to the plug-in in every case, also when
  // no button was hit.
  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  void HandleDoubleClick(int /*x*/, int /*y*/, IMouseMod* /*mod*/) override {}
  // Each button its own style set and caption size (a button beyond the seventh the
  // seventh's): the selected one in its second state, the others in their first.
  bool Draw(IGraphics* graphics) override;
  IRECT PaintBounds(IGraphics* graphics) override;

  // mNumButtons buttons of equal size over the width (row) or height (column) of mRECT, the
  // left-over pixels spread between them.
  void LayoutButtons();
  // The button that holds the current value.
  int SelectedButton() const;
  // The style set of button i, and the size of its caption (0: its style's).
  IStyleSet* ButtonStyle(std::size_t i) const;
  int ButtonTextSize(std::size_t i) const;

  IStyleSet* mButtonStyles[kNumStyles] = {};
  int mButtonTextSizes[kNumStyles] = {};
  std::vector<IRECT> mButtonRects;
  int mRow = 1;  // 1: a row; anything else: a column
  int mNumButtons = kNumStyles;
};
