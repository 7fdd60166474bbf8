#pragma once
// IMyPopupMenu_SVG1: a vector-drawn box showing an enumerated parameter's current display text,
// opening a menu of all of them on a click (item i stands for the value i / (N - 1)); the wheel
// steps through them, a notch up to the lower values. The text comes from the parameter itself,
// so the box shows the plug-in's setting even before the control has been refreshed.
#include "framework/graphics/IControl.h"
#include "framework/plug/IPopupMenu.h"

class IParam;
struct IStyleSet;

class IMyPopupMenu_SVG1 : public IControl {
 public:
  // The box shows at most this many bytes of a display text (never part of a character).
  static constexpr int kMaxShownText = 20;

  // The menu gets one item per display text of the parameter, the current one checked.
  // textSize: the shown text's size at GUI scale 1.0 (scaled as its style's size is), 0 for its
  // style's.
  IMyPopupMenu_SVG1(IPlugBase* plug, IRECT rect, int paramIdx, IStyleSet* styleSet,
                    int textSize = 0);

  // Opens the menu below the box; a chosen item becomes the value, and the value goes to the
  // plug-in in every case (also when the menu was dismissed).
  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  void HandleMouseWheel(int x, int y, IMouseMod* mod, int d) override;
  bool Draw(IGraphics* graphics) override;
  IRECT PaintBounds(IGraphics* graphics) override;

  // The display text the box shows.
  std::string ShownText() const;

  IStyleSet* mStyleSet = nullptr;  // owned by the plug-in
  IParam* mParam = nullptr;        // the bound parameter, looked up once
  int mNumItems = 0;
  int mTextSize = 0;  // at GUI scale 1.0; 0: the style's size
  IPopupMenu mMenu;

 protected:
  // The check mark follows the parameter, then the menu opens; true when an item was chosen
  // (the value is then set).
  bool ChooseFromMenu();
  // The parameter's current value as an item index.
  int CurrentItem() const;
};

// IMyPopupMenuGUIScale_SVG1: the GUI-scale box. The choice is handed to the plug-in directly
// (its change resizes the editor), and the wheel does nothing.
class IMyPopupMenuGUIScale_SVG1 : public IMyPopupMenu_SVG1 {
 public:
  using IMyPopupMenu_SVG1::IMyPopupMenu_SVG1;

  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  void HandleMouseWheel(int /*x*/, int /*y*/, IMouseMod* /*mod*/, int /*d*/) override {}
};
